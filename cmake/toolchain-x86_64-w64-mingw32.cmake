# Cross-compiling for 64-bit Windows with MinGW-w64 (Debian packages
# gcc-mingw-w64-x86-64 and g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(KIVBCD_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
