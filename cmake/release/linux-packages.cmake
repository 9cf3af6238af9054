# The Linux packages CPack makes, the tarball, the .deb and the .rpm: their
# names, fields, lintian's overrides and rpmlint's filters.  Included by
# cmake/install.cmake for a Linux build.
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
# A program that links the C++ runtime in needs the C library alone, from the
# version its symbols ask for on (cmake/release/third-party.py reads it from the program,
# for the machine's own build and a cross one alike); one linked wholly
# dynamically, the packages that dpkg-shlibdeps finds.
if(TRANSAKCJE_STATIC)
  # What lintian says of the package that is intended, or wrong about it.
  set(lintian_overrides ${PROJECT_BINARY_DIR}/lintian-overrides)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/release/lintian-overrides ${lintian_overrides} COPYONLY)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian's machine-readable copyright, made from the licence; the other
# packages keep the licence as it is.  Debian's copyright format calls the
# MIT licence Expat.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n+" "" licence_text "${licence}")
string(STRIP "${licence_text}" licence_text)
string(REGEX REPLACE "^MIT$" "Expat" deb_licence "${TRANSAKCJE_LICENCE}")
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " licence_text "${licence_text}")
transakcje_write_if_changed(${debian_copyright_base} "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${TRANSAKCJE_COPYRIGHT}
License: ${deb_licence}
 ${licence_text}
")

configure_file(${PROJECT_SOURCE_DIR}/cmake/release/rpmlintrc ${PROJECT_BINARY_DIR}/rpmlintrc COPYONLY)

# The RPM: named by rpm itself, for the processor built for, owning only
# its own folders, with a changelog of the release on the source date.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
if(TRANSAKCJE_LINUX_RPM)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${TRANSAKCJE_LINUX_RPM})
else()
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${TRANSAKCJE_PROCESSOR})
endif()
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE ${TRANSAKCJE_LICENCE})
set(CPACK_RPM_PACKAGE_GROUP "Applications/Text")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1 /usr/share/licenses)
string(TIMESTAMP rpm_date "%a %b %d %Y" UTC)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm-changelog)
transakcje_write_if_changed(${CPACK_RPM_CHANGELOG_FILE}
  "* ${rpm_date} ${TRANSAKCJE_MAINTAINER} - ${PROJECT_VERSION}-1\n- Release ${PROJECT_VERSION}.\n")
# The same bytes from any build: the build time and every file time the
# source date (cmake/release/cpack-pre-build.cmake sets the staged files' times,
# which the clamp only lowers), and no build host name.  rpmbuild opens a
# database of installed packages, which Debian's rpm keeps, and makes, in
# ~/.rpmdb: the build has one of its own, in CPack's folder.
set(CPACK_RPM_SPEC_MORE_DEFINE "\
%define packager ${TRANSAKCJE_MAINTAINER}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _dbpath %{_topdir}/rpmdb")
