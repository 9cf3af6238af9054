# The end-to-end tests for a cross build, from a Linux host: built with the
# host's compiler as a project of their own (tests/), and run against the
# cross-built program through the command that starts it there (Wine, qemu).
# CTest in this build runs them too.
#
#   transakcje_host_tests(PLATFORM posix|windows [PROGRAM_DIR dir] LAUNCHER word...
#                         [CMAKE_ARGS arg...])
# PROGRAM_DIR: the build folder as the launcher is to be given it.
# A list in CMAKE_ARGS is joined with |.  Configured and built by two
# commands of a target, not by ExternalProject, which reads a ':' in the
# build folder's path as a list's separator.
function(transakcje_host_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "PLATFORM;PROGRAM_DIR" "LAUNCHER;CMAKE_ARGS")
  set(program $<TARGET_FILE:transakcje>)
  set(faults $<TARGET_FILE:transakcje_faults>)
  if(arg_PROGRAM_DIR)
    set(program ${arg_PROGRAM_DIR}/$<TARGET_FILE_NAME:transakcje>)
    set(faults ${arg_PROGRAM_DIR}/$<TARGET_FILE_NAME:transakcje_faults>)
  endif()
  list(JOIN arg_LAUNCHER | launcher)
  math(EXPR transakcje_bits "${CMAKE_SIZEOF_VOID_P} * 8")
  # -O1: the tests start programs and compare what they write, and at -O3
  # took half as long again to compile, once for each platform.
  set(args
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_FLAGS_RELEASE=-O1\ -DNDEBUG
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DTRANSAKCJE_PROGRAM=${program}
    -DTRANSAKCJE_FAULTS_PROGRAM=${faults}
    -DTRANSAKCJE_PLATFORM=${arg_PLATFORM}
    -DTRANSAKCJE_PROGRAM_BITS=${transakcje_bits}
    "-DTRANSAKCJE_LAUNCHER=${launcher}"
    ${arg_CMAKE_ARGS})
  string(REPLACE "|" "$<SEMICOLON>" args "${args}")
  set(dir ${CMAKE_BINARY_DIR}/host-tests)
  add_custom_target(host_tests ALL
    COMMAND ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR}/tests -B ${dir} -G ${CMAKE_GENERATOR} ${args}
    COMMAND ${CMAKE_COMMAND} --build ${dir}
    VERBATIM)
  add_dependencies(host_tests transakcje transakcje_faults)
  file(WRITE ${CMAKE_BINARY_DIR}/host-tests.cmake "subdirs(\"${dir}\")\n")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
    ${CMAKE_BINARY_DIR}/host-tests.cmake)
endfunction()
