# The install's last rule (install(SCRIPT)), given transakcje_record and
# transakcje_copied (cmake/release/install-begin.cmake): the install ended,
# so each file it was to copy is in the record as copied, with what it holds
# (an F line of cmake/release/install-record.cmake).  CPack's installs into its
# staging folders are not recorded.
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  return()
endif()
set(entries "")
set(rest "${transakcje_copied}")
while(rest MATCHES "^([^\n]*)\n(.*)$")
  set(rest "${CMAKE_MATCH_2}")
  file(SHA256 "${CMAKE_MATCH_1}" sum)
  string(APPEND entries "F ${sum} ${CMAKE_MATCH_1}\n")
endwhile()
include(${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)
transakcje_record_add("${transakcje_record}" "${transakcje_root}" "${entries}" others)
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
