# Run by CPack once the files are staged, before it packs them: modes that do
# not depend on the umask of whoever builds, and, for the Debian package, the
# lintian overrides that the build names, in Debian's place for them.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_TRANSAKCJE_LINTIAN_OVERRIDES)
  set(dir "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${CPACK_TRANSAKCJE_LINTIAN_OVERRIDES}" "${dir}/${CPACK_PACKAGE_NAME}")
  file(CHMOD "${dir}/${CPACK_PACKAGE_NAME}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(CHMOD "${dir}" "${dir}/.." DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
