# The one time that the release files carry, as the reproducible-builds
# practice has it, and the commit they are built from (TRANSAKCJE_COMMIT,
# empty when not known).  The date is, in this order:
#   SOURCE_DATE_EPOCH from the environment;
#   the date of the last commit, when the source folder is the top of a git
#     work tree of its own (not a folder unpacked inside some other one),
#     whoever owns it: git's ownership check is waived for this folder alone;
#   the commit's date that `git archive` wrote into cmake/commit;
#   else the time of CMakeLists.txt, and the configure says so.
# Taken when the build is configured, for string(TIMESTAMP) in this run;
# CPack, a process of its own, is given it in cpack-project-config.cmake.
set(TRANSAKCJE_COMMIT "")
set(TRANSAKCJE_GIT_WORK_TREE "")
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/commit archived LIMIT_COUNT 1)
file(REAL_PATH "${PROJECT_SOURCE_DIR}" source_dir)
find_package(Git QUIET)
set(why "")
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${source_dir} rev-parse --show-toplevel
    WORKING_DIRECTORY ${source_dir}
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE git_result ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
  if(git_result EQUAL 0)
    file(REAL_PATH "${top}" top)
  endif()
  if(git_result EQUAL 0 AND top STREQUAL source_dir)
    execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${source_dir} log -1 --format=%H\ %ct
      WORKING_DIRECTORY ${source_dir}
      OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE git_result ERROR_VARIABLE git_error ERROR_STRIP_TRAILING_WHITESPACE)
    if(git_result EQUAL 0 AND commit MATCHES "^([0-9a-f]+) ([0-9]+)$")
      set(TRANSAKCJE_COMMIT ${CMAKE_MATCH_1})
      set(commit_date ${CMAKE_MATCH_2})
      set(TRANSAKCJE_GIT_WORK_TREE ${source_dir})
      # A commit, a checkout or a reset moves HEAD: the next build configures
      # again, and its release files name the commit that it builds.
      execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${source_dir}
          rev-parse --path-format=absolute --git-path HEAD --git-path logs/HEAD --git-path packed-refs
        COMMAND_ERROR_IS_FATAL ANY
        WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE git_files OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${source_dir} symbolic-ref -q HEAD
        WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(branch)
        execute_process(COMMAND ${GIT_EXECUTABLE} -c safe.directory=${source_dir}
            rev-parse --path-format=absolute --git-path ${branch}
          COMMAND_ERROR_IS_FATAL ANY
          WORKING_DIRECTORY ${source_dir} OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE)
      endif()
      string(REPLACE "\n" ";" git_files "${git_files}")
      foreach(file IN LISTS git_files branch)
        if(EXISTS "${file}")
          set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
        endif()
      endforeach()
    else()
      set(why "git log failed: ${git_error}")
    endif()
  elseif(git_result EQUAL 0)
    set(why "the source folder is not the top of its git work tree (${top} is)")
  else()
    set(why "the source folder is not a git work tree git can read: ${git_error}")
  endif()
else()
  set(why "no git was found")
endif()
if(NOT TRANSAKCJE_COMMIT AND archived MATCHES "^([0-9a-f]+) ([0-9]+)$")
  set(TRANSAKCJE_COMMIT ${CMAKE_MATCH_1})
  set(commit_date ${CMAKE_MATCH_2})
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(TRANSAKCJE_SOURCE_DATE "$ENV{SOURCE_DATE_EPOCH}")
  if(NOT TRANSAKCJE_SOURCE_DATE MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${TRANSAKCJE_SOURCE_DATE}")
  endif()
elseif(TRANSAKCJE_COMMIT)
  set(TRANSAKCJE_SOURCE_DATE ${commit_date})
else()
  file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CMakeLists.txt TRANSAKCJE_SOURCE_DATE "%s" UTC)
  message(WARNING "transakcje: the release files take their date, ${TRANSAKCJE_SOURCE_DATE}, "
    "from the time of CMakeLists.txt, as ${why}, and this is no archive made by git archive. "
    "Set SOURCE_DATE_EPOCH to the commit's date to build the release files of that commit.")
endif()
set(ENV{SOURCE_DATE_EPOCH} "${TRANSAKCJE_SOURCE_DATE}")
