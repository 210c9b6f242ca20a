# 32-bit Windows programs built with Debian's mingw-w64 cross compilers.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(QUELVANO_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
