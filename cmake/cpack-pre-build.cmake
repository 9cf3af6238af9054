# Run by CPack once the files are staged, before it packs them: the install
# as the release files hold it.  The stripped program in place of the one
# `cmake --install` installs as linked, and what only they carry: the
# changelog, notices and SBOM.  For the Debian package, the machine-readable
# copyright in place of the licence and the lintian overrides that the build
# names, in Debian's place for them; in the tarball, the licence under that
# name; for the RPM, the licence and notices where rpm-based systems keep
# licences.  Then modes that do not depend on the umask of whoever builds;
# for the RPM, every time the source date, as rpm only lowers later ones to
# it.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_TRANSAKCJE_DOCDIR}")
file(COPY_FILE "${CPACK_TRANSAKCJE_SHIPPED}" "${root}/${CPACK_TRANSAKCJE_PROGRAM}")
foreach(file as IN ZIP_LISTS CPACK_TRANSAKCJE_ADDED CPACK_TRANSAKCJE_ADDED_AS)
  file(COPY_FILE "${file}" "${root}/${as}")
endforeach()
if(CPACK_GENERATOR STREQUAL "DEB")
  file(REMOVE "${doc}/LICENSE")
  file(COPY_FILE "${CPACK_TRANSAKCJE_DEBIAN_COPYRIGHT}" "${doc}/copyright")
  if(CPACK_TRANSAKCJE_LINTIAN_OVERRIDES)
    file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
    file(COPY_FILE "${CPACK_TRANSAKCJE_LINTIAN_OVERRIDES}" "${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
  endif()
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  file(RENAME "${doc}/LICENSE" "${doc}/copyright")
elseif(CPACK_GENERATOR STREQUAL "RPM")
  # Marked %license, they are installed even where documentation is not.
  file(MAKE_DIRECTORY "${root}/share/licenses/${CPACK_PACKAGE_NAME}")
  file(RENAME "${doc}/LICENSE" "${root}/share/licenses/${CPACK_PACKAGE_NAME}/LICENSE")
  if(EXISTS "${doc}/NOTICES.txt")
    file(RENAME "${doc}/NOTICES.txt" "${root}/share/licenses/${CPACK_PACKAGE_NAME}/NOTICES.txt")
  endif()
endif()
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
if(CPACK_GENERATOR STREQUAL "RPM")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${CPACK_TRANSAKCJE_SOURCE_DATE}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
