# Run by CPack once it has made the packages, before it sums them: each
# package is made again from its own contents, the same bytes from any
# checkout, user, umask, folder, time zone or time of one commit.
#   tarball, zip   members in name order, every time the source date, owner
#                  root, modes u=rwX,go=rX; gzip and zip store no name, time
#                  or owner of their own
#   Debian         CPack makes what is inside the same itself; its control
#                  gains the Static-Built-Using field, which CPack does not
#                  know, as the build read it from the link; the outer ar
#                  archive takes modes from the umask, so it is made again
#                  by ar in its deterministic mode (owner 0, time 0, mode 644)
set(date "${CPACK_TRANSAKCJE_SOURCE_DATE}")
# A package half made again is no package: on any failure, none is left,
# nor a sum of one.
macro(abandon why)
  file(REMOVE ${CPACK_PACKAGE_FILES})
  message(FATAL_ERROR "${why}: the packages are removed")
endmacro()
macro(run)
  execute_process(${ARGN} RESULTS_VARIABLE results)
  set(command ${ARGN})
  list(GET command 1 program)
  foreach(result IN LISTS results)
    if(NOT result EQUAL 0)
      abandon("${program} failed (${results})")
    endif()
  endforeach()
endmacro()
# The names below `folder`, sorted, without a glob, which would read the
# brackets a folder's name may hold.
macro(members_of folder out)
  run(COMMAND find . -mindepth 1 -printf "%P\\n" WORKING_DIRECTORY "${folder}"
    OUTPUT_VARIABLE ${out} OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" ${out} "${${out}}")
  list(SORT ${out})
endmacro()
if(EXISTS "${CPACK_TRANSAKCJE_BUNDLED}")
  include("${CPACK_TRANSAKCJE_BUNDLED}")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.(tar\\.gz|zip|deb)$")
    continue()
  endif()
  set(kind ${CMAKE_MATCH_1})
  set(work "${package}.d")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  if(kind STREQUAL "deb")
    run(COMMAND ${CPACK_TRANSAKCJE_AR} t "${package}"
      OUTPUT_VARIABLE members OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" members "${members}")
    run(COMMAND ${CPACK_TRANSAKCJE_AR} x "${package}"
      WORKING_DIRECTORY "${work}")
    if(CPACK_TRANSAKCJE_STATIC AND TRANSAKCJE_STATIC_BUILT_USING)
      if(NOT members MATCHES "(^|;)control\\.tar\\.gz(;|$)")
        abandon("${package}: no control.tar.gz among ${members}")
      endif()
      set(control "${work}/control")
      file(MAKE_DIRECTORY "${control}")
      run(COMMAND ${CMAKE_COMMAND} -E tar xf ../control.tar.gz
        WORKING_DIRECTORY "${control}")
      members_of("${control}" control_files)
      list(TRANSFORM control_files PREPEND ./)
      file(READ "${control}/control" fields)
      string(REGEX REPLACE "\n+$" "" fields "${fields}")
      file(WRITE "${control}/control" "${fields}\nStatic-Built-Using: ${TRANSAKCJE_STATIC_BUILT_USING}\n")
      run(COMMAND chmod -R u=rwX,go=rX . WORKING_DIRECTORY "${control}")
      run(
        COMMAND ${CPACK_TRANSAKCJE_TAR} --format=gnu --owner=0 --group=0 --numeric-owner
          --mtime=@${date} --no-recursion -cf - . ${control_files}
        COMMAND ${CPACK_TRANSAKCJE_GZIP} -9n
        WORKING_DIRECTORY "${control}" OUTPUT_FILE "${work}/control.tar.gz")
    endif()
    file(REMOVE "${package}")
    # In the order they were in: debian-binary must come first.
    run(COMMAND ${CPACK_TRANSAKCJE_AR} rcD "${package}" ${members}
      WORKING_DIRECTORY "${work}")
  else()
    run(COMMAND ${CMAKE_COMMAND} -E tar xf "${package}"
      WORKING_DIRECTORY "${work}")
    members_of("${work}" members)
    # Again: unpacking applied the umask.
    run(COMMAND chmod -R u=rwX,go=rX . WORKING_DIRECTORY "${work}")
    run(COMMAND touch -h -d @${date} ${members}
      WORKING_DIRECTORY "${work}")
    file(REMOVE "${package}")
    if(kind STREQUAL "zip")
      if(NOT CPACK_TRANSAKCJE_ZIP)
        abandon("zip (Info-ZIP) is needed to make ${package} reproducibly")
      endif()
      # -X: no owner or extra times; TZ: the DOS times in UTC.
      run(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0
          ${CPACK_TRANSAKCJE_ZIP} -X -9 -q "${package}" ${members}
        WORKING_DIRECTORY "${work}")
    else()
      run(
        COMMAND ${CPACK_TRANSAKCJE_TAR} --format=gnu --sort=name --owner=0 --group=0
          --numeric-owner --mtime=@${date} --no-recursion -cf - ${members}
        COMMAND ${CPACK_TRANSAKCJE_GZIP} -9n
        WORKING_DIRECTORY "${work}" OUTPUT_FILE "${package}")
    endif()
  endif()
  file(REMOVE_RECURSE "${work}")
  message(STATUS "${package}: made again, reproducibly")
endforeach()
