# Run first by `cmake --install`: the folders below the prefix that do not
# exist yet and that the install will make, for the uninstall to take away
# again (install_record.cmake writes them down).
set(QUENTHAL_MADE_FOLDERS)
foreach(folder IN LISTS QUENTHAL_INSTALL_FOLDERS)
  while(NOT folder STREQUAL "" AND NOT folder STREQUAL ".")
    if(NOT EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}")
      list(APPEND QUENTHAL_MADE_FOLDERS "${CMAKE_INSTALL_PREFIX}/${folder}")
    endif()
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
if(NOT EXISTS "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  list(APPEND QUENTHAL_MADE_FOLDERS "${CMAKE_INSTALL_PREFIX}")
endif()
