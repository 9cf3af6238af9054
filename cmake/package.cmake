# What the packages hold, and how CPack makes them the same bytes from any
# checkout of one commit (cmake/cpack-pre-build.cmake,
# cmake/reproducible-archives.cmake).  Each package comes with its SHA-256.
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

find_program(TRANSAKCJE_GZIP gzip REQUIRED)
find_program(TRANSAKCJE_PYTHON python3 HINTS /usr/bin)
find_program(TRANSAKCJE_DPKG_QUERY dpkg-query)

# Writes `file` with `content`, leaving it as it is when it already holds
# that, so that what is made from it is not made again.
function(transakcje_write_if_changed file content)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

# The long description; the summary is the project's DESCRIPTION, CPack's
# default for it.
set(CPACK_PACKAGE_DESCRIPTION "transakcje, started from the folder that holds Dane_PR2, reads ten
integer prices from Dane_PR2/cennik.txt and writes the first 2162 words of
Dane_PR2/cukier.txt to standard output, one a line, with empty lines where
the file has fewer words. Failures are reported on standard error, and the
exit status says whether anything failed.")

if(WIN32)
  set(platform windows-${TRANSAKCJE_PROCESSOR})
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${TRANSAKCJE_PROCESSOR}" platform)
endif()

# The program as the release files ship it: stripped, with the source date
# for the time that strip writes into an exe's header.  `cmake --install`
# installs it as linked, for a distribution to strip its own way.
set(shipped ${PROJECT_BINARY_DIR}/shipped/${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX})
add_custom_command(OUTPUT ${shipped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/shipped
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRANSAKCJE_SOURCE_DATE}
    ${CMAKE_STRIP} -o ${shipped} $<TARGET_FILE:transakcje>
  DEPENDS transakcje
  VERBATIM)
add_custom_target(shipped DEPENDS ${shipped})
# The release files are made on request, by the package and platform
# workflows (`release_files`), not by every build.
add_custom_target(release_files)
add_dependencies(release_files shipped)

# The source of the commit as git archive makes it, a release file of the
# native Linux build, where the notices send a user who relinks the program;
# only a build from a git work tree can make it.
set(TRANSAKCJE_SOURCE_ARCHIVE ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
if(TRANSAKCJE_GIT_WORK_TREE AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_custom_command(OUTPUT ${TRANSAKCJE_SOURCE_ARCHIVE} ${TRANSAKCJE_SOURCE_ARCHIVE}.sha256
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0
      ${GIT_EXECUTABLE} -c safe.directory=${TRANSAKCJE_GIT_WORK_TREE} -c core.autocrlf=false
      -C ${TRANSAKCJE_GIT_WORK_TREE} archive --format=tar
      --prefix=${PROJECT_NAME}-${PROJECT_VERSION}/ ${TRANSAKCJE_COMMIT}
      | ${TRANSAKCJE_GZIP} -9n > ${TRANSAKCJE_SOURCE_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${TRANSAKCJE_SOURCE_ARCHIVE} > ${TRANSAKCJE_SOURCE_ARCHIVE}.sha256
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/CMakeLists.txt
    COMMENT "The source of commit ${TRANSAKCJE_COMMIT}: ${TRANSAKCJE_SOURCE_ARCHIVE}"
    VERBATIM)
  add_custom_target(source_archive DEPENDS ${TRANSAKCJE_SOURCE_ARCHIVE})
  add_dependencies(release_files source_archive)
endif()

# What the program carries of others' code, read from its link: the notices
# (NOTICES.txt), the SBOM beside the release files and in them, and the
# packages' fields for it (cmake/bundled.py).  Needs dpkg and Python 3; not
# for the sanitizer builds, which ship nowhere.
set(sbom_name ${PROJECT_NAME}-${PROJECT_VERSION}-${platform}.cdx.json)
set(TRANSAKCJE_SBOM ${PROJECT_BINARY_DIR}/${sbom_name})
set(notices ${PROJECT_BINARY_DIR}/NOTICES.txt)
set(CPACK_TRANSAKCJE_BUNDLED ${PROJECT_BINARY_DIR}/bundled.cmake)
# The Debian package's copyright file: the program's own, below, and what the
# program holds of others', from its link.
set(debian_copyright_base ${PROJECT_BINARY_DIR}/debian-copyright-base)
set(CPACK_TRANSAKCJE_DEBIAN_COPYRIGHT ${debian_copyright_base})
if(NOT TRANSAKCJE_SANITIZE AND TRANSAKCJE_PYTHON AND TRANSAKCJE_DPKG_QUERY)
  if(TRANSAKCJE_STATIC)
    set(static_flag --static)
  else()
    set(static_flag --readelf ${CMAKE_READELF})
  endif()
  set(debian_copyright "")
  set(debian_copyright_input "")
  if(NOT WIN32)
    set(CPACK_TRANSAKCJE_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/debian-copyright)
    set(debian_copyright ${CPACK_TRANSAKCJE_DEBIAN_COPYRIGHT})
    set(debian_copyright_input ${debian_copyright_base})
    list(APPEND static_flag --deb-copyright ${debian_copyright}
      --deb-copyright-base ${debian_copyright_base})
  endif()
  add_custom_command(OUTPUT ${TRANSAKCJE_SBOM} ${TRANSAKCJE_SBOM}.sha256 ${notices}
      ${CPACK_TRANSAKCJE_BUNDLED} ${debian_copyright}
    COMMAND ${TRANSAKCJE_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/bundled.py
      --map $<TARGET_FILE:transakcje>.map ${static_flag} --program ${shipped}
      --name ${PROJECT_NAME} --version ${PROJECT_VERSION} --platform ${platform}
      --source-archive ${TRANSAKCJE_SOURCE_ARCHIVE}
      --commit=${TRANSAKCJE_COMMIT} --date ${TRANSAKCJE_SOURCE_DATE}
      --compiler ${CMAKE_CXX_COMPILER} --objdump ${CMAKE_OBJDUMP}
      --source ${PROJECT_SOURCE_DIR}/src/main.cpp
      --licence ${PROJECT_SOURCE_DIR}/LICENSE
      --notices ${notices} --sbom ${TRANSAKCJE_SBOM} --cmake ${CPACK_TRANSAKCJE_BUNDLED}
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${sbom_name} > ${sbom_name}.sha256
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${shipped} ${PROJECT_SOURCE_DIR}/cmake/bundled.py ${PROJECT_SOURCE_DIR}/LICENSE
      ${PROJECT_SOURCE_DIR}/src/main.cpp ${debian_copyright_input}
    VERBATIM)
  add_custom_target(bundled DEPENDS ${TRANSAKCJE_SBOM} ${notices})
  add_dependencies(release_files bundled)
  set(bundled_files ${notices} ${TRANSAKCJE_SBOM})
elseif(NOT TRANSAKCJE_SANITIZE)
  message(WARNING "transakcje: no dpkg-query or python3: the packages will not name the "
    "libraries linked into the program, nor carry their notices and an SBOM")
endif()

# The install's first rule, given the folders it installs into: it refuses
# a folder that the record cannot hold, and finds and records the folders
# that the install is about to make, for the last rule below.
set(TRANSAKCJE_INSTALLED ${PROJECT_BINARY_DIR}/installed-files.txt)
function(transakcje_install_folders)
  install(CODE "set(transakcje_destinations [[${ARGN}]])")
  install(CODE "set(transakcje_record [[${TRANSAKCJE_INSTALLED}]])")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install-begin.cmake)
endfunction()

if(WIN32)
  # What a Windows user unpacks: the program, its README, licence and
  # notices, its SBOM and the sample Dane_PR2 beside it, so that it runs from
  # the unpacked folder as it is.
  transakcje_install_folders(. Dane_PR2)
  install(TARGETS transakcje RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  set(CPACK_TRANSAKCJE_PROGRAM ${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX})
  # What the release files add (cmake/cpack-pre-build.cmake): the notices and
  # the SBOM of the program they ship.
  if(bundled_files)
    set(CPACK_TRANSAKCJE_ADDED ${bundled_files})
    set(CPACK_TRANSAKCJE_ADDED_AS NOTICES.txt ${PROJECT_NAME}-${PROJECT_VERSION}-${platform}.cdx.json)
  endif()
  install(DIRECTORY examples/Dane_PR2 DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${platform})
  # The installer, beside the zip; for the tests, one of an earlier version
  # that it upgrades.
  include(${PROJECT_SOURCE_DIR}/cmake/installer.cmake)
  if(TRANSAKCJE_WIXL AND TRANSAKCJE_MSIBUILD AND TRANSAKCJE_FAKETIME AND bundled_files)
    set(TRANSAKCJE_MSI ${PROJECT_BINARY_DIR}/${CPACK_PACKAGE_FILE_NAME}.msi)
    transakcje_msi(VERSION ${PROJECT_VERSION} OUTPUT ${TRANSAKCJE_MSI})
    add_custom_target(installer DEPENDS ${TRANSAKCJE_MSI})
    add_dependencies(release_files installer)
    if(BUILD_TESTING)
      set(TRANSAKCJE_MSI_EARLIER ${PROJECT_BINARY_DIR}/installer/${PROJECT_NAME}-0.9.0.msi)
      transakcje_msi(VERSION 0.9.0 OUTPUT ${TRANSAKCJE_MSI_EARLIER} EARLIER)
      # For the installer's test, which makes it (cmake/windows-tests.cmake).
      add_custom_target(installer_earlier DEPENDS ${TRANSAKCJE_MSI_EARLIER})
    endif()
  else()
    message(WARNING "transakcje: no wixl, msibuild or faketime (Debian: wixl, msitools, "
      "faketime), or no notices: the Windows installer is not made")
  endif()
else()
  include(GNUInstallDirs)
  # The manual page names the version and the source date, as the build
  # knows them.
  string(TIMESTAMP TRANSAKCJE_MAN_DATE "%Y-%m-%d" UTC)
  set(man_page ${PROJECT_BINARY_DIR}/transakcje.1)
  configure_file(${PROJECT_SOURCE_DIR}/transakcje.1 ${man_page} @ONLY)
  set(changelog ${PROJECT_BINARY_DIR}/changelog)
  # Debian's changelog format, for the version as released on the source date.
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  transakcje_write_if_changed(${changelog} "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium

  * Release ${PROJECT_VERSION}.

 -- ${TRANSAKCJE_MAINTAINER}  ${changelog_date}
")
  # gzip -n: no name or time in the header.
  foreach(file IN ITEMS ${man_page} ${changelog})
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}.gz
      COMMAND ${TRANSAKCJE_GZIP} -9n -c ${file} > ${PROJECT_BINARY_DIR}/${name}.gz
      DEPENDS ${file}
      VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed})
  set(man_page ${PROJECT_BINARY_DIR}/transakcje.1.gz)
  set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  transakcje_install_folders(${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DOCDIR}/examples/Dane_PR2)
  install(TARGETS transakcje RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # How to use it, its licence, and data to try it on.
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # What the release files add (cmake/cpack-pre-build.cmake): the changelog,
  # the notices and the SBOM of the program they ship, the SBOM under a name
  # without the version, which an install of the next one replaces.
  set(CPACK_TRANSAKCJE_PROGRAM ${CMAKE_INSTALL_BINDIR}/${PROJECT_NAME})
  set(CPACK_TRANSAKCJE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_TRANSAKCJE_ADDED ${changelog} ${bundled_files})
  set(CPACK_TRANSAKCJE_ADDED_AS ${CMAKE_INSTALL_DOCDIR}/changelog.gz)
  if(bundled_files)
    list(APPEND CPACK_TRANSAKCJE_ADDED_AS ${CMAKE_INSTALL_DOCDIR}/NOTICES.txt
      ${CMAKE_INSTALL_DOCDIR}/${PROJECT_NAME}.cdx.json)
    # Earlier builds of 1.0.0 installed the SBOM under the release file's name.
    install(CODE "set(transakcje_docdir [[${CMAKE_INSTALL_DOCDIR}]])")
    install(CODE [[
      if(NOT IS_ABSOLUTE "${transakcje_docdir}")
        set(transakcje_docdir "${CMAKE_INSTALL_PREFIX}/${transakcje_docdir}")
      endif()
      string(REPLACE "[" "[[]" folder "$ENV{DESTDIR}${transakcje_docdir}")
      string(REPLACE "*" "[*]" folder "${folder}")
      string(REPLACE "?" "[?]" folder "${folder}")
      file(GLOB earlier "${folder}/transakcje-*-linux-*.cdx.json")
      foreach(f IN LISTS earlier)
        file(REMOVE "${f}")
        message(STATUS "Removed an earlier version's: ${f}")
      endforeach()
    ]])
  endif()
  install(DIRECTORY examples/Dane_PR2 DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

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
    set(CPACK_TRANSAKCJE_LINTIAN_OVERRIDES ${PROJECT_BINARY_DIR}/lintian-overrides)
    transakcje_write_if_changed(${CPACK_TRANSAKCJE_LINTIAN_OVERRIDES} "${kind}${common}")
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
  set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/LICENSE")
  if(bundled_files)
    list(APPEND CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${PROJECT_NAME}/NOTICES.txt")
  endif()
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
endif()
# What `cmake --install` put where, for the uninstall target, is added to
# BUILD/installed-files.txt by the last install rule: CMake's own
# install_manifest.txt holds only the last install, and CPack's installs
# into its staging folders overwrite it.  The folders the install made are
# made readable by all there, as mkdir applies the umask of whoever installs.
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install-end.cmake)
# `cmake --build BUILD --target uninstall` removes what the last install from
# this build folder put there, and no file that a package owns.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DINSTALLED=${TRANSAKCJE_INSTALLED}
    -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  VERBATIM)

set(CPACK_PACKAGE_VENDOR "${TRANSAKCJE_AUTHORS}")
set(CPACK_PACKAGE_CHECKSUM SHA256)
# `cpack --config CPackSourceConfig.cmake` packs the sources alone, without
# the build folders and git's own; the patterns are anchored to the source
# folder, which may lie under a folder of any name.
# Each special character as a class of its own: CPack writes the patterns
# into its configuration unescaped, where a backslash would be read again.
string(REGEX REPLACE "([.*+?^$()|[]|])" "[\\1]" source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "^${source_regex}/[.]git/" "^${source_regex}/build/")

# For the scripts below, which CPack runs.
set(CPACK_TRANSAKCJE_SOURCE_DATE ${TRANSAKCJE_SOURCE_DATE})
set(CPACK_TRANSAKCJE_COMMIT ${TRANSAKCJE_COMMIT})
set(CPACK_TRANSAKCJE_GIT_WORK_TREE ${TRANSAKCJE_GIT_WORK_TREE})
set(CPACK_TRANSAKCJE_GIT ${GIT_EXECUTABLE})
set(CPACK_TRANSAKCJE_STATIC ${TRANSAKCJE_STATIC})
set(CPACK_TRANSAKCJE_SHIPPED ${shipped})
find_program(CPACK_TRANSAKCJE_TAR NAMES gtar tar)
set(CPACK_TRANSAKCJE_GZIP ${TRANSAKCJE_GZIP})
find_program(CPACK_TRANSAKCJE_ZIP zip)
set(CPACK_TRANSAKCJE_AR ${CMAKE_AR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/reproducible-archives.cmake)
include(CPack)
