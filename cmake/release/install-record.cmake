# The record of what the installs from a build folder copied where, which
# the uninstall target reads (cmake/release/uninstall.cmake), one entry a
# line, each path as the copy reached it:
#   P FOLDER        an install into FOLDER (DESTDIR and prefix)
#   C SHA256 PATH   a file it is about to copy, from a source holding SHA256
#   F SHA256 PATH   a file it copied, and what it held once the install ended
#   O PATH          the folder that is ours alone
# Earlier records' D lines, of the folders an install made, are kept as
# they are, for the uninstall, which drops them.
#
#   transakcje_record_add(RECORD ROOT ENTRIES OTHERS): adds the lines
#   ENTRIES (P ROOT first) to RECORD, in place of those for the same paths.
#   Sets OTHERS to the other folders installed into, a line each.  The
#   record is replaced, not written into, as an earlier install with sudo
#   left it root's.
function(transakcje_record_add record root entries others_var)
  set(paths "\n")
  set(rest "${entries}")
  while(rest MATCHES "^([CF] [0-9a-f]+|O) ([^\n]*)\n(.*)$")
    string(APPEND paths "${CMAKE_MATCH_2}\n")
    set(rest "${CMAKE_MATCH_3}")
  endwhile()
  set(lines "P ${root}\n${entries}")
  set(others "")
  set(rest "")
  if(EXISTS "${record}")
    file(READ "${record}" rest)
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
    endif()
    string(REGEX REPLACE "^([CF] [0-9a-f]+|[OD]) " "" path "${line}")
    string(FIND "${paths}" "\n${path}\n" at)
    if(at EQUAL -1)
      string(APPEND lines "${line}\n")
    endif()
  endwhile()
  file(REMOVE "${record}.new")
  file(WRITE "${record}.new" "${lines}")
  file(CHMOD "${record}.new" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(RENAME "${record}.new" "${record}")
  set(${others_var} "${others}" PARENT_SCOPE)
endfunction()
