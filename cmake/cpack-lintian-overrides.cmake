# Run by CPack once the files are staged: the Debian package also gets the
# lintian overrides that the build names, in Debian's place for them.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TRANSAKCJE_LINTIAN_OVERRIDES)
  set(dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${CPACK_TRANSAKCJE_LINTIAN_OVERRIDES}" "${dir}/${CPACK_PACKAGE_NAME}")
endif()
