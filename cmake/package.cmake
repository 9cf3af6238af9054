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

include(${PROJECT_SOURCE_DIR}/cmake/release-files.cmake)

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
  # What a Windows user unpacks (cmake/shipped.cmake): the program, its
  # README, licence and notices, its SBOM and the sample Dane_PR2 beside it,
  # so that it runs from the unpacked folder as it is.
  include(${PROJECT_SOURCE_DIR}/cmake/shipped.cmake)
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
  include(${PROJECT_SOURCE_DIR}/cmake/linux-packages.cmake)
  # The program, its manual page, how to use it, its licence, and data to
  # try it on; the release files add the changelog, the notices and the SBOM
  # of the program they ship, the SBOM under a name without the version,
  # which an install of the next one replaces (cmake/shipped.cmake).
  include(${PROJECT_SOURCE_DIR}/cmake/shipped.cmake)
  if(bundled_files)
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
set(CPACK_TRANSAKCJE_PROGRAM ${PROJECT_BINARY_DIR}/${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX})
find_program(CPACK_TRANSAKCJE_TAR NAMES gtar tar)
set(CPACK_TRANSAKCJE_GZIP ${TRANSAKCJE_GZIP})
find_program(CPACK_TRANSAKCJE_ZIP zip)
set(CPACK_TRANSAKCJE_AR ${CMAKE_AR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-project-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack-pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/reproducible-archives.cmake)
include(CPack)
