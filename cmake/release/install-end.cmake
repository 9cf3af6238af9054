# The install's last rule (install(SCRIPT)), given transakcje_record, the
# record's path, and transakcje_new_folders (cmake/release/install-begin.cmake):
# makes the folders that the install made readable by all, as a package's
# are, and adds to the record (cmake/release/install-record.cmake) the files that
# the install wrote and those folders.  CPack's installs into its staging
# folders are not recorded.
set(files "")
set(folders "")
string(REGEX REPLACE "^\n" "" rest "${transakcje_new_folders}")
while(rest MATCHES "^([^\n]*)\n(.*)$")
  set(folder "${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    file(CHMOD "${folder}" PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    string(APPEND folders "D ${folder}\n")
  endif()
endwhile()
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  return()
endif()
# The manifest names the files without DESTDIR.  Split by hand: a list would
# join the entries of a path with an unmatched bracket.
string(REPLACE ";" "\n" rest "${CMAKE_INSTALL_MANIFEST_FILES}\n")
while(rest MATCHES "^([^\n]*)\n(.*)$")
  set(f "${transakcje_destdir}${CMAKE_MATCH_1}")
  set(rest "${CMAKE_MATCH_2}")
  if(NOT f STREQUAL transakcje_destdir)
    file(SHA256 "${f}" sum)
    string(APPEND files "F ${sum} ${f}\n")
  endif()
endwhile()
include(${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)
transakcje_record_add("${transakcje_record}" "${transakcje_destdir}${CMAKE_INSTALL_PREFIX}"
  "${files}${folders}" others)
if(others)
  message(STATUS "transakcje: the record also holds earlier installs from this build folder, "
    "which the uninstall target removes too:\n${others}")
endif()
# CMake's own manifest, written next, is replaced too.
get_filename_component(folder "${transakcje_record}" DIRECTORY)
if(CMAKE_INSTALL_COMPONENT)
  file(REMOVE "${folder}/install_manifest_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  file(REMOVE "${folder}/install_manifest.txt")
endif()
