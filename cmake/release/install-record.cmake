# The record of what the installs from a build folder put where, which the
# uninstall target reads (cmake/release/uninstall.cmake), one entry a line:
#   P FOLDER        an install into FOLDER (DESTDIR and prefix)
#   F SHA256 PATH   a file it wrote, and what it held
#   D PATH          a folder it made, by its real path
#
#   transakcje_record_add(RECORD ROOT ENTRIES OTHERS): adds the lines
#   ENTRIES (P ROOT first) to RECORD, in place of those for the same paths;
#   of the others, keeps each but a D line for a folder that is gone.  Sets
#   OTHERS to the other folders installed into, a line each.  The record is
#   replaced, not written into, as an earlier install with sudo left it
#   root's.
function(transakcje_record_add record root entries others_var)
  set(paths "\n")
  set(rest "${entries}")
  while(rest MATCHES "^[FD] ([0-9a-f]+ )?([^\n]*)\n(.*)$")
    string(APPEND paths "${CMAKE_MATCH_2}\n")
    set(rest "${CMAKE_MATCH_3}")
  endwhile()
  set(lines "P ${root}\n${entries}")
  set(others "")
  if(EXISTS "${record}")
    file(READ "${record}" rest)
  else()
    set(rest "")
  endif()
  while(rest MATCHES "^([^\n]*)\n(.*)$")
    set(line "${CMAKE_MATCH_1}")
    set(rest "${CMAKE_MATCH_2}")
    if(line MATCHES "^P (.*)$")
      if(NOT CMAKE_MATCH_1 STREQUAL root)
        string(APPEND lines "${line}\n")
        string(APPEND others "  ${CMAKE_MATCH_1}\n")
      endif()
      continue()
    elseif(line MATCHES "^F [0-9a-f]+ (.*)$")
      set(path "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^D (.*)$")
      set(path "${CMAKE_MATCH_1}")
    else()
      continue()
    endif()
    if(line MATCHES "^D " AND NOT IS_DIRECTORY "${path}")
      continue()
    endif()
    string(FIND "${paths}" "\n${path}\n" at)
    if(at EQUAL -1)
      string(APPEND lines "${line}\n")
      string(APPEND paths "${path}\n")
    endif()
  endwhile()
  file(REMOVE "${record}.new")
  file(WRITE "${record}.new" "${lines}")
  file(CHMOD "${record}.new" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${record}.new" "${record}")
  set(${others_var} "${others}" PARENT_SCOPE)
endfunction()
