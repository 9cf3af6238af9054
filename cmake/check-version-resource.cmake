# cmake -DWINDRES=... -DPROGRAM=transakcje.exe -DVERSION=1.2.3 -DAUTHORS=... -P check-version-resource.cmake
# Fails unless the exe carries a version resource that names it, its version
# and its copyright.
cmake_minimum_required(VERSION 3.25)
set(ENV{LC_ALL} C)
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc
  OUTPUT_VARIABLE rc RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${WINDRES} cannot read the resources of ${PROGRAM}: ${error}")
endif()
string(REPLACE "." "\\." version_regex "${VERSION}")
foreach(expected
    "FileDescription\", \"[^\"]+\""
    "FileVersion\", \"${version_regex}\""
    "ProductName\", \"transakcje\""
    "ProductVersion\", \"${version_regex}\""
    "CompanyName\", \"${AUTHORS}\""
    "LegalCopyright\", \"Copyright \\(c\\) [0-9]+ ${AUTHORS}")
  if(NOT rc MATCHES "VALUE \"${expected}")
    message(FATAL_ERROR "${PROGRAM}: no VALUE \"${expected} in its version resource:\n${rc}")
  endif()
endforeach()
message(STATUS "${PROGRAM}: version resource for ${VERSION}")
