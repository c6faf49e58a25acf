# Cross-compiling for 32-bit Windows with MinGW-w64 (Debian packages
# gcc-mingw-w64-i686 and g++-mingw-w64-i686).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KIVBCD_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
