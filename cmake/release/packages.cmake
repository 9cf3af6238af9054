# The release yard's packages, after the install's rules: the zip and the
# installer on Windows, the record of what `cmake --install` wrote and the
# uninstall, and CPack.  Included by cmake/install.cmake where
# TRANSAKCJE_RELEASE is on.
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${platform})
  # The installer, beside the zip; for the tests, one of an earlier version
  # that it upgrades.
  include(${PROJECT_SOURCE_DIR}/cmake/release/installer.cmake)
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
endif()
# What `cmake --install` copied where, for the uninstall target, is in
# BUILD/installed-files.txt, written by its first rule and, once it ended,
# by its last: CMake's own install_manifest.txt holds only the last install,
# and CPack's installs into its staging folders overwrite it.
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/release/install-end.cmake)
# `cmake --build BUILD --target uninstall` removes what the installs from
# this build folder copied, and no file that a package owns.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DINSTALLED=${TRANSAKCJE_INSTALLED}
    -P ${PROJECT_SOURCE_DIR}/cmake/release/uninstall.cmake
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
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/release/cpack-project-config.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release/cpack-pre-build.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/release/reproducible-archives.cmake)
include(CPack)
