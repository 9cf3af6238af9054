# The one time that the release files carry, as the reproducible-builds
# practice has it: SOURCE_DATE_EPOCH from the environment, or else the date of
# the last commit when the source folder is a git checkout of its own (a
# tarball unpacked inside some other repository is not), or else the date of
# CMakeLists.txt.  Taken when the build is configured; string(TIMESTAMP) and
# CPack's Debian packages honour it from then on.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TRANSAKCJE_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_QUIET)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
    if(git_result EQUAL 0 AND top)
      file(REAL_PATH "${top}" top)
    endif()
    if(git_result EQUAL 0 AND top STREQUAL source_dir)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE TRANSAKCJE_SOURCE_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE git_result ERROR_QUIET)
    endif()
  endif()
  if(NOT TRANSAKCJE_SOURCE_DATE MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt TRANSAKCJE_SOURCE_DATE "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${TRANSAKCJE_SOURCE_DATE}")
endif()
if(NOT TRANSAKCJE_SOURCE_DATE MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TRANSAKCJE_SOURCE_DATE}")
endif()
