# What the MinGW-w64 tool chain files share; they set CMAKE_SYSTEM_PROCESSOR
# and CV1_MINGW_TRIPLET first.

set(CMAKE_SYSTEM_NAME Windows)

# The "-posix" flavour of the compiler: the code uses std::mutex, std::thread
# and std::call_once, which GCC 12's "-win32" thread model does not provide.
find_program(CMAKE_C_COMPILER NAMES ${CV1_MINGW_TRIPLET}-gcc-posix ${CV1_MINGW_TRIPLET}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${CV1_MINGW_TRIPLET}-g++-posix ${CV1_MINGW_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${CV1_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CV1_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the compiler's runtime (libgcc, libstdc++, winpthread) into every .exe
# and .dll, so they run on a bare Windows or under Wine without MinGW's DLLs
# beside them. Each DLL then carries its own copy of the C++ runtime, which is
# fine here: no C++ object crosses the bridge library's C entry points.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Tests and test discovery run the Windows programs through Wine; the wrapper
# gives Wine a private prefix in the build folder and keeps it quiet.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CMAKE_BINARY_DIR}/wineprefix)
