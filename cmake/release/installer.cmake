# The Windows installer, an MSI made with msitools' wixl and msibuild (Debian:
# wixl, msitools) run under faketime (faketime), beside the zip:
# transakcje-VERSION-windows-x86_64.msi.  A later version replaces an earlier
# one: the upgrade code never changes, and the product code is made from the
# version.
#
#   transakcje_msi(VERSION version OUTPUT file [EARLIER]): also sets
#   TRANSAKCJE_MSI_PRODUCT_CODE_<version>, as the installed programs list it.
#   EARLIER: every file changed, for the tests' earlier version.
find_program(TRANSAKCJE_WIXL wixl)
find_program(TRANSAKCJE_MSIBUILD msibuild)
find_program(TRANSAKCJE_FAKETIME faketime)
set(TRANSAKCJE_MSI_UPGRADE_CODE 6D6F3F3E-1C55-4B57-9A8E-2F0B6C0C1A00)
# Each component's GUID, which never changes either, as an upgrade replaces
# a component's files by it: the upgrade code with its last digit the
# component's number, in the order they came (a new one takes the next).
set(number 0)
foreach(component IN ITEMS program documents sample path)
  math(EXPR number "${number} + 1")
  string(REGEX REPLACE ".$" "${number}" guid_${component} ${TRANSAKCJE_MSI_UPGRADE_CODE})
endforeach()

# The exe's language, as its version resource names it (cmake/version.rc.in).
file(STRINGS ${PROJECT_SOURCE_DIR}/cmake/version.rc.in translation REGEX "VALUE \"Translation\"")
if(NOT translation MATCHES "\"Translation\", *0x([0-9A-Fa-f]+)")
  message(FATAL_ERROR "cmake/version.rc.in names no language in its Translation")
endif()
math(EXPR TRANSAKCJE_EXE_LANGUAGE "0x${CMAKE_MATCH_1}")

function(transakcje_msi)
  cmake_parse_arguments(PARSE_ARGV 0 arg "EARLIER" "VERSION;OUTPUT" "")
  set(version ${arg_VERSION})
  string(UUID product_code NAMESPACE ${TRANSAKCJE_MSI_UPGRADE_CODE} NAME "${version}" TYPE SHA1 UPPER)
  set(TRANSAKCJE_MSI_PRODUCT_CODE_${version} "{${product_code}}" PARENT_SCOPE)
  # What goes where in the installer (cmake/what-ships.cmake), as pairs of a
  # path in it and the file it is, and the File elements of its components:
  # the program's, the documents beside it, and the sample's.  A file's
  # name is its Id; the first of a component's files is its key.
  set(files "")
  set(sources "")
  set(program "")
  set(documents "")
  set(sample "")
  set(indent_program "            ")
  set(indent_documents "            ")
  set(indent_sample "                ")
  set(pairs ${CPACK_TRANSAKCJE_FILES_MSI})
  while(pairs)
    list(POP_FRONT pairs source path)
    list(APPEND files ${path} ${source})
    list(APPEND sources ${source})
    get_filename_component(folder ${path} DIRECTORY)
    get_filename_component(file ${path} NAME)
    if(source STREQUAL "${shipped}")
      set(component program)
    elseif(folder STREQUAL "")
      set(component documents)
    elseif(folder STREQUAL "examples/Dane_PR2")
      set(component sample)
    else()
      message(FATAL_ERROR "cmake/release/installer.wxs.in has no component for the folder of ${path}")
    endif()
    if(${component} STREQUAL "")
      set(key " KeyPath=\"yes\"")
    else()
      set(key "")
      string(APPEND ${component} "\n${indent_${component}}")
    endif()
    string(APPEND ${component} "<File Id=\"${file}\" Source=\"${path}\"${key}/>")
  endwhile()
  get_filename_component(name ${arg_OUTPUT} NAME)
  set(wxs ${PROJECT_BINARY_DIR}/installer/${name}.wxs)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/release/installer.wxs.in ${wxs} @ONLY)
  set(list_file ${PROJECT_BINARY_DIR}/installer/${name}.files)
  transakcje_write_if_changed(${list_file} "set(FILES \"${files}\")\n")
  add_custom_command(OUTPUT ${arg_OUTPUT} ${arg_OUTPUT}.sha256
    COMMAND ${CMAKE_COMMAND}
      -DWXS=${wxs} -DSTAGE=${PROJECT_BINARY_DIR}/installer/${name}.d
      -DOUT=${arg_OUTPUT} -DDATE=${TRANSAKCJE_SOURCE_DATE} -DFILES_LIST=${list_file}
      "-DAUTHORS=${TRANSAKCJE_AUTHORS}" -DNAMESPACE=${TRANSAKCJE_MSI_UPGRADE_CODE}
      -DEXE_VERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0
      -DEXE_LANGUAGE=${TRANSAKCJE_EXE_LANGUAGE}
      -DEARLIER=${arg_EARLIER}
      -DWIXL=${TRANSAKCJE_WIXL} -DMSIBUILD=${TRANSAKCJE_MSIBUILD} -DFAKETIME=${TRANSAKCJE_FAKETIME}
      -P ${PROJECT_SOURCE_DIR}/cmake/release/make-msi.cmake
    DEPENDS ${sources} ${wxs} ${list_file} ${PROJECT_SOURCE_DIR}/cmake/release/make-msi.cmake
      ${PROJECT_SOURCE_DIR}/cmake/release/installer-checks.js
    VERBATIM)
endfunction()
