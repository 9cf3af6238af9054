# Run by CPack before each package, ahead of staging: the time that
# dpkg-deb and rpmbuild write is SOURCE_DATE_EPOCH, the build's source date;
# the tools that CPack and its scripts run speak the C locale.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TRANSAKCJE_SOURCE_DATE}")
set(ENV{LC_ALL} C)
# The libraries linked into the program, as the build read them from its
# link (cmake/bundled.py): for the RPM, as Fedora asks of bundled libraries,
# and its licence field, which covers all that the package holds.
if(EXISTS "${CPACK_TRANSAKCJE_BUNDLED}")
  include("${CPACK_TRANSAKCJE_BUNDLED}")
  if(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_RPM_PACKAGE_PROVIDES "${TRANSAKCJE_BUNDLED_PROVIDES}")
    set(CPACK_RPM_PACKAGE_LICENSE "${TRANSAKCJE_BUNDLED_LICENCE}")
  endif()
endif()
# rpmbuild takes a space for the end of a path, and CPack's RPM generator a
# bracket for a glob's: from a build folder whose path holds either, CPack
# packs through a link to it, in a private temporary folder of plain name.
# The build folder names the link it made, which the next package takes
# again while it still leads there.
if(NOT CPACK_PACKAGE_DIRECTORY MATCHES "^[A-Za-z0-9/._+-]+$")
  set(record "${CPACK_PACKAGE_DIRECTORY}/cpack-link.txt")
  set(link "")
  if(EXISTS "${record}")
    file(READ "${record}" link)
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" target)
    endif()
    if(NOT target STREQUAL CPACK_PACKAGE_DIRECTORY)
      set(link "")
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
    file(WRITE "${record}" "${link}")
  endif()
  set(CPACK_PACKAGE_DIRECTORY "${link}")
endif()
