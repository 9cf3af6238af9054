# Run by CPack once the files are staged, before it packs them: the staged
# install made into what this kind of package holds (cmake/what-ships.cmake),
# and nothing else.  Its files copied where this kind keeps them, with the
# stripped program in place of the one `cmake --install` installs as linked
# and what only the release files carry; the install's files that it does
# not hold removed.  Then modes that do not depend on the umask of whoever
# builds; for the RPM, every time the source date, as rpm only lowers later
# ones to it.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(files "${CPACK_TRANSAKCJE_FILES_${CPACK_GENERATOR}}")
set(listed "")
while(files)
  list(POP_FRONT files source path)
  get_filename_component(folder "${root}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${source}" "${root}/${path}" ONLY_IF_DIFFERENT)
  list(APPEND listed "${path}")
endwhile()
foreach(path IN LISTS CPACK_TRANSAKCJE_INSTALLED)
  list(FIND listed "${path}" at)
  if(at EQUAL -1)
    file(REMOVE "${root}/${path}")
  endif()
endforeach()
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)
if(CPACK_GENERATOR STREQUAL "RPM")
  execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${CPACK_TRANSAKCJE_SOURCE_DATE}" {} +
    COMMAND_ERROR_IS_FATAL ANY)
endif()
