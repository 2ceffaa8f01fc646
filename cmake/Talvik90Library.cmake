# One library per folder of src/. A library's public include path holds only
# its own folder (through a link in the build tree named after the folder), so
# `#include "<folder>/x.h"` works only for the folders a library links: an
# include that runs against the layers fails to compile. scripts/check-layers
# states the allowed directions and checks them without a build.
function(talvik90_folder_include target scope)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(include_root ${CMAKE_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${include_root})
  if(NOT EXISTS ${include_root}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${include_root})
endfunction()

function(talvik90_library name)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  talvik90_folder_include(${name} PUBLIC)
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()
