# Fails when a file of the source tree includes a header of its own layer's
# other folders or of a layer above its own (docs/development.md, "Layers").
#
#   cmake -DSOURCE_DIR=<the project's root> -P tests/include_layers.cmake
#
# The layers, lowest first; the folders of one layer do not include each
# other. A folder under src/ that no layer names fails the check too, so a new
# folder is given its place before it is used.
set(layers
  "vocabulary"
  "platform resources"
  "ch341"
  "bridge"
  "converter"
  "edid"
  "records"
  "usb operator"
  "firmware transfer hubtool"
  "sim"
  "backends"
  "cli gui")

set(rank 0)
foreach(layer IN LISTS layers)
  separate_arguments(folders UNIX_COMMAND "${layer}")
  foreach(folder IN LISTS folders)
    set(rank_of_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/sim/*.h" "${SOURCE_DIR}/sim/*.cpp")
foreach(source IN LISTS sources)
  if(source MATCHES "^sim/")
    set(folder sim)
  else()
    string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${source}")
  endif()
  if(NOT DEFINED rank_of_${folder})
    string(APPEND faults "  ${source}: src/${folder}/ has no layer in tests/include_layers.cmake\n")
    continue()
  endif()
  get_filename_component(source_dir "${SOURCE_DIR}/${source}" DIRECTORY)
  file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # A header beside the file is its own folder's; a bare name from
    # elsewhere is one of the simulator's, the other include folder.
    string(REGEX MATCH "^[^/]+/" first_folder "${header}")
    string(REPLACE "/" "" first_folder "${first_folder}")
    if(EXISTS "${source_dir}/${header}")
      continue()
    elseif(first_folder AND DEFINED rank_of_${first_folder})
      set(target ${first_folder})
    elseif(NOT first_folder AND EXISTS "${SOURCE_DIR}/sim/${header}")
      set(target sim)
    else()
      continue()
    endif()
    if(target STREQUAL folder)
      continue()
    endif()
    if(NOT rank_of_${target} LESS rank_of_${folder})
      string(APPEND faults "  ${source} includes \"${header}\": ${folder}/ may not include ${target}/\n")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes that run up the layers or across one:\n${faults}"
                      "Move the word both need into a header of a lower layer (src/vocabulary/ for words "
                      "without dependencies), or give the folder its place in the layers.")
endif()
