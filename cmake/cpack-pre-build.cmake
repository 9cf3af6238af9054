# Run by CPack once the files are staged, before it packs them: for the
# Debian package, the machine-readable copyright in place of the licence and
# the lintian overrides that the build names, in Debian's place for them;
# for the RPM, the licence where rpm-based systems keep it; then modes that
# do not depend on the umask of whoever builds; for the RPM, every time the
# source date, as rpm only lowers later ones to it.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(CPACK_GENERATOR STREQUAL "DEB")
  file(COPY_FILE "${CPACK_TRANSAKCJE_DEBIAN_COPYRIGHT}" "${root}/share/doc/${CPACK_PACKAGE_NAME}/copyright")
  if(CPACK_TRANSAKCJE_LINTIAN_OVERRIDES)
    file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
    file(COPY_FILE "${CPACK_TRANSAKCJE_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
  endif()
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  # Where Fedora and openSUSE keep licences: marked %license, they are
  # installed even where documentation is not.
  file(MAKE_DIRECTORY "${root}/share/licenses/${CPACK_PACKAGE_NAME}")
  file(RENAME "${root}/share/doc/${CPACK_PACKAGE_NAME}/copyright"
    "${root}/share/licenses/${CPACK_PACKAGE_NAME}/LICENSE")
  if(EXISTS "${root}/share/doc/${CPACK_PACKAGE_NAME}/NOTICES.txt")
    file(RENAME "${root}/share/doc/${CPACK_PACKAGE_NAME}/NOTICES.txt"
      "${root}/share/licenses/${CPACK_PACKAGE_NAME}/NOTICES.txt")
  endif()
endif()
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
if(CPACK_GENERATOR STREQUAL "RPM")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${CPACK_TRANSAKCJE_SOURCE_DATE}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
