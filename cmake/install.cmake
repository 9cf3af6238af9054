# What `cmake --install` installs: the program as linked, its manual page,
# its README and licence, and the sample Dane_PR2, a row each of
# cmake/what-ships.cmake.  Where a release preset asks for the release files
# (TRANSAKCJE_RELEASE), cmake/release/ adds them, the packages, the
# installer and the install's record around these rules.
find_program(TRANSAKCJE_GZIP gzip REQUIRED)
if(NOT WIN32)
  include(GNUInstallDirs)
endif()

# Writes `file` with `content`, leaving it as it is when it already holds
# that, so that what is made from it is not made again.
function(transakcje_write_if_changed file content)
  file(WRITE ${file}.new "${content}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

if(TRANSAKCJE_RELEASE)
  include(${PROJECT_SOURCE_DIR}/cmake/release/release.cmake)
endif()

if(NOT WIN32)
  # The manual page names the version and the source date, as the build
  # knows them; gzip -n: no name or time in the header.
  string(TIMESTAMP TRANSAKCJE_MAN_DATE "%Y-%m-%d" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/transakcje.1 ${PROJECT_BINARY_DIR}/transakcje.1 @ONLY)
  set(man_page ${PROJECT_BINARY_DIR}/transakcje.1.gz)
  add_custom_command(OUTPUT ${man_page}
    COMMAND ${TRANSAKCJE_GZIP} -9n -c ${PROJECT_BINARY_DIR}/transakcje.1 > ${man_page}
    DEPENDS ${PROJECT_BINARY_DIR}/transakcje.1
    VERBATIM)
  # SOURCES, not DEPENDS: CMake 3.25 joins the rule files that a target
  # depends on into one list, which an unmatched bracket in the build
  # folder's path keeps whole.
  add_custom_target(compressed_docs ALL SOURCES ${man_page})
endif()
include(${PROJECT_SOURCE_DIR}/cmake/what-ships.cmake)

if(TRANSAKCJE_RELEASE)
  include(${PROJECT_SOURCE_DIR}/cmake/release/packages.cmake)
endif()
