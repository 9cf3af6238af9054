# The release yard, where a release preset asks for it (TRANSAKCJE_RELEASE):
# what the release files hold besides the install, made before the install's
# rules (cmake/what-ships.cmake), which name them.  Included by
# cmake/install.cmake; cmake/release/packages.cmake follows those rules.
# See cmake/release/README.md.
#
#   TRANSAKCJE_MAINTAINER  who the Debian package and its changelog name as
#                          maintainer, as Name <address>; the project's own
#                          by default.  Nothing of the builder's environment
#                          (DEBFULLNAME, DEBEMAIL) is read.
set(TRANSAKCJE_MAINTAINER "${TRANSAKCJE_DEFAULT_MAINTAINER}" CACHE STRING
  "Maintainer of the packages, as Name <address>")
if(NOT TRANSAKCJE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<> ]+>$")
  message(FATAL_ERROR "TRANSAKCJE_MAINTAINER is not Name <address>: ${TRANSAKCJE_MAINTAINER}")
endif()

find_program(TRANSAKCJE_PYTHON python3 HINTS /usr/bin)
find_program(TRANSAKCJE_DPKG_QUERY dpkg-query)

# The summary is the project's DESCRIPTION, CPack's default for it.
set(CPACK_PACKAGE_DESCRIPTION "${TRANSAKCJE_DESCRIPTION}")

if(WIN32)
  set(platform windows-${TRANSAKCJE_PROCESSOR})
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${TRANSAKCJE_PROCESSOR}" platform)
endif()

include(${PROJECT_SOURCE_DIR}/cmake/release/release-files.cmake)

# The install's first rule, given what it copies (a path under the prefix
# and its source, a line each) and the folder that is ours alone: it
# refuses a folder that the install cannot take whole, makes the folders,
# and records the files, for the last rule, before any is copied.
set(TRANSAKCJE_INSTALLED ${PROJECT_BINARY_DIR}/installed-files.txt)
function(transakcje_install_files copies own)
  # A bracket argument long enough for any path, and for the build folder
  # that $<TARGET_FILE> names.
  set(eq "")
  string(FIND "${copies}${own}${TRANSAKCJE_INSTALLED}]" "]]" at)
  while(NOT at EQUAL -1)
    string(APPEND eq "=")
    string(FIND "${copies}${own}${TRANSAKCJE_INSTALLED}]" "]${eq}]" at)
  endwhile()
  install(CODE "set(transakcje_copies [${eq}[${copies}]${eq}])
set(transakcje_own [${eq}[${own}]${eq}])
set(transakcje_record [${eq}[${TRANSAKCJE_INSTALLED}]${eq}])")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release/install-begin.cmake)
endfunction()

if(NOT WIN32)
  set(changelog ${PROJECT_BINARY_DIR}/changelog)
  # Debian's changelog format, for the version as released on the source date.
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  transakcje_write_if_changed(${changelog} "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${TRANSAKCJE_MAINTAINER}  ${changelog_date}
")
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${TRANSAKCJE_GZIP} -9n -c ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(compressed_changelog ALL SOURCES ${changelog}.gz)
  set(changelog ${changelog}.gz)
  include(${PROJECT_SOURCE_DIR}/cmake/release/linux-packages.cmake)
endif()
