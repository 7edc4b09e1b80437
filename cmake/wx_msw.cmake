# wxWidgets for a MinGW-w64 cross build: the static MSW port that
# scripts/build-wx-msw.sh keeps in a cache folder outside the clone. The
# script itself says where the build for this compiler lives, so the two never
# disagree about the cache's layout. A wx-config given on the command line
# (-DwxWidgets_CONFIG_EXECUTABLE=...) wins.

if(NOT wxWidgets_CONFIG_EXECUTABLE)
  execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-wx-msw.sh --print-prefix ${CV1_MINGW_TRIPLET}
    OUTPUT_VARIABLE cv1_wx_prefix OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE cv1_wx_problem
    RESULT_VARIABLE cv1_wx_result)
  if(NOT cv1_wx_result EQUAL 0 OR NOT EXISTS ${cv1_wx_prefix}/bin/wx-config)
    message(FATAL_ERROR
      "wxWidgets for Windows (${CV1_MINGW_TRIPLET}) is not built yet. ${cv1_wx_problem}\n"
      "Build it once with:  bash scripts/build-wx-msw.sh ${CV1_MINGW_TRIPLET}\n"
      "or configure without the window program: -DCV1_BUILD_GUI=OFF")
  endif()
  set(wxWidgets_CONFIG_EXECUTABLE ${cv1_wx_prefix}/bin/wx-config CACHE FILEPATH "wx-config of the cross-built wxWidgets")
endif()
set(wxWidgets_USE_STATIC ON)

# The tool chain looks for headers and libraries below its own root folder
# only; wx's installation is one more root.
cmake_path(GET wxWidgets_CONFIG_EXECUTABLE PARENT_PATH cv1_wx_bin)
cmake_path(GET cv1_wx_bin PARENT_PATH cv1_wx_root)
list(APPEND CMAKE_FIND_ROOT_PATH ${cv1_wx_root})
