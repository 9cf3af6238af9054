# What ships, and where: a row for each file, then its path in an install
# (under the prefix) and in each kind of release file; "=" where that is
# the install's path, "-" where the file is not there.  A file whose source
# the build does not make (the release files where TRANSAKCJE_RELEASE is
# off, no notices without Python, no lintian overrides for a wholly dynamic
# program) is left out.  From these rows come the install rules, the files
# that CPack stages for each package in place of the install's
# (cmake/release/cpack-pre-build.cmake), those of the Windows installer and
# its components (cmake/release/installer.cmake), and BUILD/shipped.txt,
# which the checks of the release files and the installer's test read:
# KIND, tab, row, tab, path, a line each, KIND being `install` or the
# release file's.  Included by cmake/install.cmake, once the sources below
# are known.
if(WIN32)
  set(kinds ZIP MSI)
  # The folder that is ours alone, which the uninstall takes once it is
  # empty: here the sample's, elsewhere the docs'.
  set(OWN Dane_PR2)
  set(rows [[
program     transakcje.exe          =             =
readme      README.md               =             =
licence     LICENSE                 =             =
notices     -                       NOTICES.txt   NOTICES.txt
sbom        -                       @sbom_name@   transakcje.cdx.json
cukier      Dane_PR2/cukier.txt     =             examples/Dane_PR2/cukier.txt
cennik      Dane_PR2/cennik.txt     =             examples/Dane_PR2/cennik.txt
]])
else()
  # The Debian package's copyright stands in for the licence; rpm-based
  # systems keep licences and notices in a folder of their own.
  set(kinds DEB TGZ RPM)
  set(rows [[
program     @BIN@/transakcje                    =                           =                     =
man_page    @MAN1@/transakcje.1.gz              =                           =                     =
readme      @DOC@/README.md                     =                           =                     =
licence     @DOC@/LICENSE                       -                           @DOC@/copyright       @LICENCES@/LICENSE
copyright   -                                   @DOC@/copyright             -                     -
changelog   -                                   @DOC@/changelog.gz          @DOC@/changelog.gz    @DOC@/changelog.gz
notices     -                                   @DOC@/NOTICES.txt           @DOC@/NOTICES.txt     @LICENCES@/NOTICES.txt
sbom        -                                   @DOC@/transakcje.cdx.json   @DOC@/transakcje.cdx.json  @DOC@/transakcje.cdx.json
cukier      @DOC@/examples/Dane_PR2/cukier.txt  =                           =                     =
cennik      @DOC@/examples/Dane_PR2/cennik.txt  =                           =                     =
overrides   -                                   share/lintian/overrides/transakcje  -             -
]])
  set(BIN ${CMAKE_INSTALL_BINDIR})
  set(MAN1 ${CMAKE_INSTALL_MANDIR}/man1)
  set(DOC ${CMAKE_INSTALL_DOCDIR})
  set(LICENCES share/licenses/${PROJECT_NAME})
  set(OWN ${DOC})
endif()
# Each row's source: the program is installed as linked and ships stripped.
set(source_program $<TARGET_FILE:transakcje>)
if(TRANSAKCJE_RELEASE)
  set(source_program ${shipped})
endif()
set(source_man_page "${man_page}")
set(source_readme ${PROJECT_SOURCE_DIR}/README.md)
set(source_licence ${PROJECT_SOURCE_DIR}/LICENSE)
set(source_copyright "${TRANSAKCJE_DEBIAN_COPYRIGHT}")
set(source_changelog "${changelog}")
set(source_notices "")
set(source_sbom "")
if(bundled_files)
  set(source_notices ${notices})
  set(source_sbom ${TRANSAKCJE_SBOM})
endif()
set(source_cukier ${PROJECT_SOURCE_DIR}/examples/Dane_PR2/cukier.txt)
set(source_cennik ${PROJECT_SOURCE_DIR}/examples/Dane_PR2/cennik.txt)
set(source_overrides "${lintian_overrides}")

set(listing "")
set(installed "")
set(CPACK_TRANSAKCJE_INSTALLED "")
foreach(kind IN LISTS kinds)
  set(CPACK_TRANSAKCJE_FILES_${kind} "")
endforeach()
string(REPLACE "\n" ";" rows "${rows}")
foreach(line IN LISTS rows)
  separate_arguments(fields UNIX_COMMAND "${line}")
  if(NOT fields)
    continue()
  endif()
  list(POP_FRONT fields name install)
  list(LENGTH fields length)
  list(LENGTH kinds expected)
  if(NOT length EQUAL expected OR NOT DEFINED source_${name})
    message(FATAL_ERROR "cmake/what-ships.cmake: a row that is not a file and a path for each kind: ${line}")
  endif()
  if(NOT source_${name})
    continue()
  endif()
  string(CONFIGURE "${install}" install @ONLY)
  if(NOT install STREQUAL "-")
    list(APPEND installed ${name} ${install})
    list(APPEND CPACK_TRANSAKCJE_INSTALLED ${install})
    string(APPEND listing "install\t${name}\t${install}\n")
  endif()
  if(NOT TRANSAKCJE_RELEASE)
    continue()
  endif()
  foreach(kind path IN ZIP_LISTS kinds fields)
    if(path STREQUAL "=")
      set(path ${install})
    endif()
    string(CONFIGURE "${path}" path @ONLY)
    if(NOT path STREQUAL "-")
      list(APPEND CPACK_TRANSAKCJE_FILES_${kind} ${source_${name}} ${path})
      # Marked %license, they are installed even where documentation is not.
      if(kind STREQUAL "RPM" AND path MATCHES "^share/licenses/")
        list(APPEND CPACK_RPM_USER_FILELIST "%license /usr/${path}")
      endif()
      string(APPEND listing "${kind}\t${name}\t${path}\n")
    endif()
  endforeach()
endforeach()
transakcje_write_if_changed(${PROJECT_BINARY_DIR}/shipped.txt "${listing}")

# The install: its first rule given what it copies, a path and its source
# a line each, and the folder that is ours alone, then each file, the
# program as linked.
set(copies "")
set(pairs ${installed})
while(pairs)
  list(POP_FRONT pairs name path)
  if(name STREQUAL "program")
    string(APPEND copies "${path}\n$<TARGET_FILE:transakcje>\n")
  else()
    string(APPEND copies "${path}\n${source_${name}}\n")
  endif()
endwhile()
if(COMMAND transakcje_install_files)
  transakcje_install_files("${copies}" "${OWN}")
endif()
while(installed)
  list(POP_FRONT installed name path)
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(file "${path}" NAME)
  if(folder STREQUAL "")
    set(folder .)
  endif()
  if(name STREQUAL "program")
    if(NOT file STREQUAL "${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX}")
      message(FATAL_ERROR "cmake/what-ships.cmake: the program is installed as ${file}, not by its own name")
    endif()
    install(TARGETS transakcje RUNTIME DESTINATION "${folder}")
  else()
    install(FILES "${source_${name}}" DESTINATION "${folder}" RENAME "${file}")
  endif()
endwhile()
