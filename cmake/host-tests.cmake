# The end-to-end tests for a cross build, from a Linux host: built with the
# host's compiler as a project of their own (tests/), and run against the
# cross-built program through the command that starts it there (Wine, qemu).
# CTest in this build runs them too.
#
#   transakcje_host_tests(PLATFORM posix|windows LAUNCHER word... [CMAKE_ARGS arg...])
include(ExternalProject)

function(transakcje_host_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PLATFORM" "LAUNCHER;CMAKE_ARGS")
  list(JOIN arg_LAUNCHER | launcher)
  math(EXPR transakcje_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  ExternalProject_Add(host_tests
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests
    # Nothing to fetch.  Said outright, as the check for a source folder
    # that is not empty reads brackets in its path as a glob's.
    DOWNLOAD_COMMAND ""
    BINARY_DIR ${CMAKE_BINARY_DIR}/host-tests
    LIST_SEPARATOR |
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
      -DTRANSAKCJE_PROGRAM=$<TARGET_FILE:transakcje>
      -DTRANSAKCJE_FAULTS_PROGRAM=$<TARGET_FILE:transakcje_faults>
      -DTRANSAKCJE_PLATFORM=${arg_PLATFORM}
      -DTRANSAKCJE_PROGRAM_BITS=${transakcje_bits}
      "-DTRANSAKCJE_LAUNCHER=${launcher}"
      ${arg_CMAKE_ARGS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    DEPENDS transakcje transakcje_faults)
  file(WRITE ${CMAKE_BINARY_DIR}/host-tests.cmake "subdirs(\"${CMAKE_BINARY_DIR}/host-tests\")\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/host-tests.cmake)
endfunction()
