# Run by CTest once it has found the tests: asks the test program for the
# tests' labels, the reason of each test that cannot run against this target
# and `slow`, and gives each test all of its own, which CTest's summary then
# shows.  `command` is the test program and its options.
execute_process(COMMAND ${command} --list-labels
  OUTPUT_VARIABLE lines RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "cannot label the tests: ${command} --list-labels failed")
  return()
endif()
string(REPLACE "\n" ";" lines "${lines}")
set(labelled "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^\t]+)\t(.+)$")
    list(APPEND labelled "${CMAKE_MATCH_1}")
    list(APPEND "labels_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
  endif()
endforeach()
list(REMOVE_DUPLICATES labelled)
foreach(test IN LISTS labelled)
  set_tests_properties("${test}" PROPERTIES LABELS "${labels_${test}}")
endforeach()
