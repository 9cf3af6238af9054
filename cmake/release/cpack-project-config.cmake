# Run by CPack before each package, ahead of staging: the time that
# dpkg-deb and rpmbuild write is SOURCE_DATE_EPOCH, the build's source date;
# the tools that CPack and its scripts run speak the C locale.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TRANSAKCJE_SOURCE_DATE}")
set(ENV{LC_ALL} C)
# package_source packs the source folder as it is, and nothing of the build.
if(CPACK_SOURCE_INSTALLED_DIRECTORIES AND NOT CPACK_INSTALL_CMAKE_PROJECTS)
  set(CPACK_PRE_BUILD_SCRIPTS "")
  return()
endif()
# The packages name the commit that the build was made from: a work tree
# that has moved on since, or has changes of its own, is refused.  The
# optional lock of git status would rewrite the index of someone else's clone.
if(CPACK_TRANSAKCJE_GIT_WORK_TREE)
  set(git "${CPACK_TRANSAKCJE_GIT}" --no-optional-locks -c "safe.directory=${CPACK_TRANSAKCJE_GIT_WORK_TREE}"
    -C "${CPACK_TRANSAKCJE_GIT_WORK_TREE}")
  execute_process(COMMAND ${git} rev-parse HEAD
    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${git} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changed COMMAND_ERROR_IS_FATAL ANY)
  if(NOT head STREQUAL CPACK_TRANSAKCJE_COMMIT)
    message(FATAL_ERROR "transakcje: the build is of commit ${CPACK_TRANSAKCJE_COMMIT}, but "
      "${CPACK_TRANSAKCJE_GIT_WORK_TREE} is now at ${head}: build again before packing")
  elseif(changed)
    message(FATAL_ERROR "transakcje: ${CPACK_TRANSAKCJE_GIT_WORK_TREE} has changes that commit "
      "${head}, which the packages would name, does not hold; commit or stash them before "
      "packing:\n${changed}")
  endif()
endif()
set(files "${CPACK_TRANSAKCJE_FILES_${CPACK_GENERATOR}}")
while(files)
  list(POP_FRONT files file path)
  # An unmatched bracket in a path keeps the list whole.
  if(file MATCHES ";")
    message(FATAL_ERROR "transakcje: packages are not made from a folder whose path holds an "
      "unmatched bracket ([ or ]), as CMake's lists do not split there: clone the source into a "
      "folder without one, and pack there")
  endif()
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "transakcje: ${file} is not made: the release files are made by "
      "`cmake --build BUILD --target release_files` (the package and platform workflows do it)")
  endif()
endwhile()
# Release files made before the program was last linked do not hold it.
file(TIMESTAMP "${CPACK_TRANSAKCJE_PROGRAM}" linked "%s" UTC)
foreach(file IN LISTS CPACK_TRANSAKCJE_RELEASE_FILES)
  file(TIMESTAMP "${file}" made "%s" UTC)
  if(made LESS linked)
    message(FATAL_ERROR "transakcje: ${file} is older than ${CPACK_TRANSAKCJE_PROGRAM}: make the "
      "release files again (`cmake --build BUILD --target release_files`) before packing")
  endif()
endforeach()
# The libraries linked into the program, as the build read them from its
# link (cmake/release/third-party.py): for the RPM, as Fedora asks of bundled libraries,
# and its licence field, which covers all that the package holds; for the
# .deb of a program that links the C++ runtime in, the C library it needs
# (dpkg-shlibdeps finds what one linked wholly dynamically needs).
if(EXISTS "${CPACK_TRANSAKCJE_BUNDLED}")
  include("${CPACK_TRANSAKCJE_BUNDLED}")
  # Changes since undone leave the tree as the commit has it, but the
  # release files still hold their program and say so.
  if(TRANSAKCJE_RELEASE_FILES_OF_CHANGES)
    message(FATAL_ERROR "transakcje: the release files were made from changes that commit "
      "${CPACK_TRANSAKCJE_COMMIT} does not hold; make them again "
      "(`cmake --build BUILD --target release_files`) before packing")
  endif()
  if(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_RPM_PACKAGE_PROVIDES "${TRANSAKCJE_BUNDLED_PROVIDES}")
    set(CPACK_RPM_PACKAGE_LICENSE "${TRANSAKCJE_BUNDLED_LICENCE}")
  elseif(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TRANSAKCJE_STATIC AND TRANSAKCJE_LIBC_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TRANSAKCJE_LIBC_DEPENDS}")
  endif()
endif()
# rpmbuild takes a space for the end of a path, and CPack's RPM generator a
# bracket for a glob's: from a build folder whose path holds either, CPack
# packs through a link to it, in a private temporary folder of plain name,
# removed once CPack has ended.  The build folder names the link it made,
# and the CPack that made it, whose next packages take it again; another
# CPack's would be removed under it.
if(NOT CPACK_PACKAGE_DIRECTORY MATCHES "^[A-Za-z0-9/._+-]+$")
  set(record "${CPACK_PACKAGE_DIRECTORY}/cpack-link.txt")
  execute_process(COMMAND sh -c [[echo "$PPID"]] OUTPUT_VARIABLE cpack OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
  set(link "")
  if(EXISTS "${record}")
    file(READ "${record}" made)
    if(made MATCHES "^${cpack}\n(.+)$" AND IS_SYMLINK "${CMAKE_MATCH_1}")
      set(link "${CMAKE_MATCH_1}")
      file(READ_SYMLINK "${link}" target)
      if(NOT target STREQUAL CPACK_PACKAGE_DIRECTORY)
        set(link "")
      endif()
    endif()
  endif()
  if(NOT link)
    set(temporary "$ENV{TMPDIR}")
    if(NOT temporary MATCHES "^/[A-Za-z0-9/._+-]*$")
      set(temporary /tmp)
    endif()
    execute_process(COMMAND mktemp -d "${temporary}/transakcje-cpack.XXXXXX"
      OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(link "${folder}/build")
    file(CREATE_LINK "${CPACK_PACKAGE_DIRECTORY}" "${link}" SYMBOLIC)
    file(WRITE "${record}" "${cpack}\n${link}")
    # CPack copies the packages out through the link after its last script:
    # a process of its own waits for CPack, the shell's parent, to end.
    execute_process(COMMAND sh -c [[(tail --pid="$PPID" -f /dev/null; rm -rf -- "$1") </dev/null >/dev/null 2>&1 &]]
        sh "${folder}"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
  set(CPACK_PACKAGE_DIRECTORY "${link}")
endif()
