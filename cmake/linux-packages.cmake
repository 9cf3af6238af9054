# The Linux packages CPack makes, the tarball, the .deb and the .rpm: their
# names, fields, lintian's overrides and rpmlint's filters.  Included by
# cmake/package.cmake for a Linux build.
set(CPACK_GENERATOR TGZ DEB RPM)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${platform})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's and rpm's names for the architecture built for, from its row of
# cmake/platforms.cmake; CPack would take those of the machine it runs on,
# which a cross build is not.
if(TRANSAKCJE_LINUX_DEB)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TRANSAKCJE_LINUX_DEB})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRANSAKCJE_MAINTAINER}")
# A static program needs no other package; a dynamic one, those that
# dpkg-shlibdeps finds.
if(TRANSAKCJE_STATIC)
  # What lintian says of a static program that is intended, or wrong
  # about it: cmake/lintian-overrides, and one line for the kind of link.
  if(TRANSAKCJE_STATIC_PIE)
    set(kind "# lintian takes a static PIE, whose ELF type is that of a shared library, for
# a shared library that names no C library it needs; it is a program, and
# needs none.
transakcje: shared-library-lacks-prerequisites [usr/bin/transakcje]
")
  else()
    set(kind "# Linked statically on purpose, so that it runs wherever it is copied; this
# target's C library has no static PIE.
transakcje: statically-linked-binary [usr/bin/transakcje]
")
  endif()
  file(READ ${PROJECT_SOURCE_DIR}/cmake/lintian-overrides common)
  set(lintian_overrides ${PROJECT_BINARY_DIR}/lintian-overrides)
  transakcje_write_if_changed(${lintian_overrides} "${kind}${common}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian's machine-readable copyright, made from the licence; the other
# packages keep the licence as it is.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.*)$")
  message(FATAL_ERROR "LICENSE has no copyright line")
endif()
set(holder "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
transakcje_write_if_changed(${debian_copyright_base} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${licence_text}
")

# rpmlint's filters for this build (cmake/rpmlintrc): an unused one is an
# error to rpmlint, so the lines for a static program only for one.
file(READ ${PROJECT_SOURCE_DIR}/cmake/rpmlintrc rpmlint_filters)
if(TRANSAKCJE_STATIC)
  string(APPEND rpmlint_filters "# The release program is linked statically on purpose: it then runs wherever
# it is copied, and needs no C++ runtime of the system's.
addFilter(r\"statically-linked-binary /usr/bin/transakcje\")
")
endif()
if(TRANSAKCJE_STATIC AND NOT TRANSAKCJE_STATIC_PIE)
  string(APPEND rpmlint_filters "# This target's C library has no static PIE: the static program cannot be
# position independent.
addFilter(r\"position-independent-executable-suggested /usr/bin/transakcje\")
")
endif()
transakcje_write_if_changed(${PROJECT_BINARY_DIR}/rpmlintrc "${rpmlint_filters}")

# The RPM: named by rpm itself, for the processor built for, owning only
# its own folders, with a changelog of the release on the source date.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
if(TRANSAKCJE_LINUX_RPM)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${TRANSAKCJE_LINUX_RPM})
else()
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${TRANSAKCJE_PROCESSOR})
endif()
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1 /usr/share/licenses)
# rpm takes a static PIE for a program that needs the dynamic loader.
if(TRANSAKCJE_STATIC)
  set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
endif()
string(TIMESTAMP rpm_date "%a %b %d %Y" UTC)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
transakcje_write_if_changed(${CPACK_RPM_CHANGELOG_FILE}
  "* ${rpm_date} ${TRANSAKCJE_MAINTAINER} - ${PROJECT_VERSION}-1\n- Release ${PROJECT_VERSION}.\n")
# The same bytes from any build: the build time and every file time the
# source date (cmake/cpack-pre-build.cmake sets the staged files' times,
# which the clamp only lowers), and no build host name.
set(CPACK_RPM_SPEC_MORE_DEFINE "\
%define packager ${TRANSAKCJE_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1")
