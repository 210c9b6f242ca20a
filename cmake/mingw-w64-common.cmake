# Shared part of the mingw-w64 toolchain files; QUELVANO_MINGW_TRIPLE names the target.
set(CMAKE_SYSTEM_NAME Windows)

# The -posix compilers have std::thread; -static keeps the C++ runtime and winpthread inside each
# program, since Wine has no mingw DLLs to load.
set(CMAKE_C_COMPILER ${QUELVANO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUELVANO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUELVANO_MINGW_TRIPLE}-windres)
# Each function in a section of its own lets the linker leave out what the program never calls: most of
# the C++ runtime that static linking brings.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--gc-sections")

set(CMAKE_FIND_ROOT_PATH /usr/${QUELVANO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs keep their text in the ANSI code page, one byte a character, as the system's own
# paths and dates come: string literals are compiled to Windows-1252, the code page of Portuguese Windows.
set(CMAKE_CXX_FLAGS_INIT "-fexec-charset=CP1252 -ffunction-sections -fdata-sections")
