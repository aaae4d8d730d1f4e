# tessaly_add_subfolders(<aggregate>)
# Adds every subfolder of the current folder that has a CMakeLists.txt, and makes
# <aggregate> an interface library over the static libraries named
# <aggregate>_<subfolder> that they define.
function(tessaly_add_subfolders aggregate)
  add_library(${aggregate} INTERFACE)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
      if(TARGET ${aggregate}_${child})
        target_link_libraries(${aggregate} INTERFACE ${aggregate}_${child})
      endif()
    endif()
  endforeach()
endfunction()
