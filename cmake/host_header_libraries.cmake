# CLI11 and nlohmann_json for a cross build. They are header-only, so when the
# target's own package folders (a sysroot, vcpkg) do not have them, the copies
# installed for the build machine serve as well. Their package files, though,
# put the whole of /usr/include on the include path, where the build machine's
# C library headers would shadow the target's. So each library's own header
# folder is linked into a private folder and offered as the usual target.

function(cv1_header_library package target probe_header)
  find_package(${package} CONFIG QUIET)
  if(${package}_FOUND)
    return()
  endif()
  cmake_path(GET probe_header PARENT_PATH folder)
  find_path(CV1_HOST_${package}_INCLUDE ${probe_header}
    PATHS /usr/include /usr/local/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(private_folder ${CMAKE_BINARY_DIR}/host-headers/${package})
  file(MAKE_DIRECTORY ${private_folder})
  file(CREATE_LINK ${CV1_HOST_${package}_INCLUDE}/${folder} ${private_folder}/${folder} SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${private_folder})
  message(STATUS "${package}: using the build machine's headers in ${CV1_HOST_${package}_INCLUDE}/${folder}")
endfunction()

cv1_header_library(CLI11 CLI11::CLI11 CLI/CLI.hpp)
cv1_header_library(nlohmann_json nlohmann_json::nlohmann_json nlohmann/json.hpp)
