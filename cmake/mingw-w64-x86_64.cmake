# 64-bit Windows programs built with Debian's mingw-w64 cross compilers.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QUELVANO_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Lets `ctest` run the test programs through 64-bit Wine.
find_program(QUELVANO_WINE wine)
if(QUELVANO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUELVANO_WINE})
endif()
