# The install's first rule (install(SCRIPT)), given transakcje_destinations
# and transakcje_record: refuses a folder whose path the record cannot hold,
# before anything is copied, and sets transakcje_new_folders to the real
# paths of the folders that the install is about to make, one a line, for
# its last rule (cmake/release/install-end.cmake).  They are recorded at once, so
# that an install that fails part way leaves no folder that the uninstall
# does not know of.
if("$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "[\n;]")
  message(FATAL_ERROR "transakcje: refused, nothing installed: the install's folder, "
    "\"$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}\", holds a newline or a ';', which the record of "
    "what is installed, one path a line, cannot hold")
endif()
set(transakcje_destdir "")
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  get_filename_component(transakcje_destdir "$ENV{DESTDIR}" ABSOLUTE)
endif()
# Each folder on the way that does not exist yet, as mkdir -p meets them,
# component by component: a link is followed, and `..` goes back up from
# where the path really is, so that a folder that exists is never taken for
# one the install makes.
set(transakcje_new_folders "\n")
foreach(folder IN LISTS transakcje_destinations)
  if(NOT IS_ABSOLUTE "${folder}")
    set(folder "${CMAKE_INSTALL_PREFIX}/${folder}")
  endif()
  set(rest "${transakcje_destdir}${folder}")
  set(resolved "")
  while(rest MATCHES "^/+([^/]+)(.*)$")
    set(part "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(part STREQUAL "..")
      string(REGEX REPLACE "/[^/]*$" "" resolved "${resolved}")
    elseif(NOT part STREQUAL ".")
      set(next "${resolved}/${part}")
      if(EXISTS "${next}")
        file(REAL_PATH "${next}" resolved)
        if(resolved STREQUAL "/")
          set(resolved "")
        endif()
      else()
        string(FIND "${transakcje_new_folders}" "\n${next}\n" at)
        if(at EQUAL -1)
          string(APPEND transakcje_new_folders "${next}\n")
        endif()
        set(resolved "${next}")
      endif()
    endif()
  endwhile()
endforeach()
if(NOT "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" MATCHES "/_CPack_Packages/")
  string(REGEX REPLACE "\n([^\n]+)" "\nD \\1" entries "${transakcje_new_folders}")
  string(REGEX REPLACE "^\n" "" entries "${entries}")
  include(${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)
  transakcje_record_add("${transakcje_record}" "${transakcje_destdir}${CMAKE_INSTALL_PREFIX}"
    "${entries}" others)
endif()
