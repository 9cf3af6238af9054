# The install's first rule (install(SCRIPT)), given transakcje_copies (a
# path under the prefix and its source, a line each), transakcje_own (the
# folder that is ours alone) and transakcje_record: refuses, before anything
# is made, a folder that the install cannot take whole; makes the folders,
# readable by all as a package's are, whatever the umask; and records each
# file that it is about to copy, by the path that the copy will reach, with
# the sum of its source (C lines of cmake/release/install-record.cmake), so
# that an install that stops part way is known to the uninstall.  Sets
# transakcje_copied to those paths, a line each, for the last rule
# (cmake/release/install-end.cmake).
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
# CMake reads a '\' as a '/' where it makes folders, not where it copies.
if(root MATCHES "[\n;\\]")
  message(FATAL_ERROR "transakcje: refused, nothing installed: the install's folder, \"${root}\", "
    "holds a newline, a ';' or a '\\', which the install cannot take whole")
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL "" AND NOT CMAKE_INSTALL_PREFIX MATCHES "^(/[^/].*)?$")
  message(FATAL_ERROR "transakcje: refused, nothing installed: with DESTDIR, the prefix "
    "\"${CMAKE_INSTALL_PREFIX}\" must be an absolute path")
endif()
# CMake takes a DESTDIR of ~ or ~user for a home folder.
if("$ENV{DESTDIR}" MATCHES "^~")
  message(FATAL_ERROR "transakcje: refused, nothing installed: DESTDIR, \"$ENV{DESTDIR}\", "
    "starts with a '~', which the shell has not expanded")
endif()
if(root MATCHES "/_CPack_Packages/")
  return()
endif()

# transakcje_path(PATH VAR): sets VAR to PATH, of the install's paths, as
# the install writes it.
function(transakcje_path path var)
  if(IS_ABSOLUTE "${path}")
    set(${var} "$ENV{DESTDIR}${path}" PARENT_SCOPE)
  else()
    set(${var} "${root}/${path}" PARENT_SCOPE)
  endif()
endfunction()

# The sources first, so that a build folder that was never built stops
# nothing part way; and no folder where a file goes, as CMake would copy the
# file into it and take its modes.
set(sums "")
set(rest "${transakcje_copies}")
while(rest MATCHES "^([^\n]*)\n([^\n]*)\n(.*)$")
  set(path "${CMAKE_MATCH_1}")
  set(source "${CMAKE_MATCH_2}")
  set(rest "${CMAKE_MATCH_3}")
  if(NOT EXISTS "${source}")
    message(FATAL_ERROR "transakcje: refused, nothing installed: ${source} is not there; build it first")
  endif()
  transakcje_path("${path}" target)
  if(IS_DIRECTORY "${target}")
    message(FATAL_ERROR "transakcje: refused, nothing installed: ${target} is a folder, "
      "where the install would put a file")
  endif()
  file(SHA256 "${source}" sum)
  string(APPEND sums "${sum} ${path}\n")
endwhile()

# transakcje_folder(FOLDER VAR): makes FOLDER, of the install's paths, as
# mkdir -p does, under umask 022, and sets VAR to where it is, as the copy
# reaches it: links followed, `..` taken from where the path really is, a
# relative path from the folder the install runs in.
function(transakcje_folder folder var)
  transakcje_path("${folder}" path)
  execute_process(COMMAND sh -c "umask 022 && mkdir -p -- \"$1\" && realpath -e -- \"$1\"" sh "${path}"
    OUTPUT_VARIABLE real RESULT_VARIABLE result ERROR_VARIABLE error)
  string(REGEX REPLACE "\n$" "" real "${real}")
  if(NOT result EQUAL 0 OR real MATCHES "[\n;]")
    message(FATAL_ERROR "transakcje: stopped before anything was copied: the folder ${path} "
      "cannot be made or found: ${error}")
  endif()
  set(${var} "${real}" PARENT_SCOPE)
endfunction()

set(entries "")
set(transakcje_copied "")
set(rest "${sums}")
while(rest MATCHES "^([0-9a-f]+) ([^\n]*)\n(.*)$")
  set(rest "${CMAKE_MATCH_3}")
  set(sum "${CMAKE_MATCH_1}")
  get_filename_component(name "${CMAKE_MATCH_2}" NAME)
  get_filename_component(folder "${CMAKE_MATCH_2}" DIRECTORY)
  transakcje_folder("${folder}" real)
  string(REGEX REPLACE "/$" "" real "${real}")
  string(APPEND entries "C ${sum} ${real}/${name}\n")
  string(APPEND transakcje_copied "${real}/${name}\n")
endwhile()
transakcje_folder("${transakcje_own}" real)
string(APPEND entries "O ${real}\n")
execute_process(COMMAND realpath -m -- "${root}/" OUTPUT_VARIABLE transakcje_root)
string(REGEX REPLACE "\n$" "" transakcje_root "${transakcje_root}")
include(${CMAKE_CURRENT_LIST_DIR}/install-record.cmake)
transakcje_record_add("${transakcje_record}" "${transakcje_root}" "${entries}" others)
