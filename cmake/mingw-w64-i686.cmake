# Cross build for 32-bit Windows with Debian's MinGW-w64 tool chain
# (g++-mingw-w64-i686). Used by the "windows-x86" preset.

set(CMAKE_SYSTEM_PROCESSOR x86)
set(CV1_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
