# Builds each probe of PROBES ("TARGET:compiles|fails:HEADER") in BUILD_DIR:
# a probe that may include its header must build, one that may not must fail
# on that very include.
foreach(probe IN LISTS PROBES)
  string(REPLACE ":" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 expect)
  list(GET parts 2 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(FIND "${out}" "${header}" named)
  if(expect STREQUAL "compiles" AND NOT status EQUAL 0)
    message(SEND_ERROR "${target}: ${header} should be reachable, but:\n${out}")
  elseif(expect STREQUAL "fails" AND status EQUAL 0)
    message(SEND_ERROR "${target}: ${header} is reachable against the layers")
  elseif(expect STREQUAL "fails" AND named EQUAL -1)
    message(SEND_ERROR "${target}: failed, but not on ${header}:\n${out}")
  else()
    message(STATUS "${target}: ${expect}")
  endif()
endforeach()
