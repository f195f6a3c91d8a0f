# qelm_library(<target> FOLDERS <folder>... [USES <target>...] [STATIC])
#
# A library of every source under its folders. It can include its own headers, as
# "<folder>/<path>", and those of the targets it uses, and no others: each library shows its
# folders through an include root of its own, so a wrong include fails to build. A shared library
# is installed with its headers; a static one serves this tree alone.
function(qelm_library target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "STATIC" "" "FOLDERS;USES")
  set(include_root ${PROJECT_BINARY_DIR}/include/${target})
  set(sources)
  foreach(folder IN LISTS ARG_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND sources ${found})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${include_root}/${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${include_root}/${folder} SYMBOLIC)
  endforeach()

  if(ARG_STATIC)
    add_library(${target} STATIC ${sources})
  else()
    add_library(${target} SHARED ${sources})
    qelm_install(${target})
    foreach(folder IN LISTS ARG_FOLDERS)
      install(DIRECTORY ${folder}/ DESTINATION ${QELM_INCLUDE_DIR}/${folder}
        FILES_MATCHING PATTERN *.h)
    endforeach()
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${include_root}>)
  target_link_libraries(${target} PUBLIC ${ARG_USES})
endfunction()
