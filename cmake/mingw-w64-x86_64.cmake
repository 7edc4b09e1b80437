# Cross build for 64-bit Windows with Debian's MinGW-w64 tool chain
# (g++-mingw-w64-x86-64). Used by the "windows" preset.

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CV1_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
