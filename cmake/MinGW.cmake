# The part of the two MinGW-w64 toolchain files that they share: the caller
# sets CMAKE_SYSTEM_PROCESSOR and KIVBCD_MINGW_TRIPLET first. The posix
# thread variant of the compilers is the one GoogleTest builds with.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${KIVBCD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KIVBCD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KIVBCD_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${KIVBCD_MINGW_TRIPLET}-dlltool)

# Link the compiler's runtime (libgcc, libstdc++, winpthread) into every
# program and DLL, so that nothing beyond the system's DLLs is needed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${KIVBCD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
