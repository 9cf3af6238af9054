# Run by CTest once it has found the tests: asks the test program which tests
# cannot run against this target and labels each with the reason, which
# CTest's summary then shows.  `command` is the test program and its options.
execute_process(COMMAND ${command} --list-skips
  OUTPUT_VARIABLE skips RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "cannot list the tests that skip here: ${command} --list-skips failed")
  return()
endif()
string(REPLACE "\n" ";" skips "${skips}")
foreach(skip IN LISTS skips)
  if(skip MATCHES "^([^\t]+)\t(.+)$")
    set_tests_properties("${CMAKE_MATCH_1}" PROPERTIES LABELS "skips here: ${CMAKE_MATCH_2}")
  endif()
endforeach()
