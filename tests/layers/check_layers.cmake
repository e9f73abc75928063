# Builds every probe of PROBES ("TARGET:compiles|fails:HEADER") in BUILD_DIR,
# all in one build of the target layer_probes that goes on past failures
# (KEEP_GOING is the build tool's flag for that): a probe that may include
# its header must build, one that may not must fail on that very include,
# of a header that is there in SOURCE_DIR: a probe of a file that is gone
# would fail for that alone, and hold nothing.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --parallel 4 --target layer_probes -- ${KEEP_GOING}
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
foreach(probe IN LISTS PROBES)
  string(REPLACE ":" ";" parts "${probe}")
  list(GET parts 0 target)
  list(GET parts 1 expect)
  list(GET parts 2 header)
  # The compiler names the probe's own source where it fails, and the header
  # on that line.
  string(REGEX MATCH "${target}\\.cpp:[0-9]+:[0-9]+: [^\n]*" failure "${out}")
  string(FIND "${failure}" "${header}" named)
  if(NOT EXISTS ${SOURCE_DIR}/${header})
    message(SEND_ERROR "${target}: ${header} is no header of the sources, so the probe proves nothing")
    continue()
  endif()
  if(expect STREQUAL "compiles" AND failure)
    message(SEND_ERROR "${target}: ${header} should be reachable, but:\n${failure}")
  elseif(expect STREQUAL "fails" AND NOT failure)
    message(SEND_ERROR "${target}: ${header} is reachable against the layers")
  elseif(expect STREQUAL "fails" AND named EQUAL -1)
    message(SEND_ERROR "${target}: failed, but not on ${header}:\n${failure}")
  else()
    message(STATUS "${target}: ${expect}")
  endif()
endforeach()
