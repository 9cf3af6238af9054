# Tests for the Windows build, from a Linux host: the end-to-end tests run
# transakcje.exe under Wine, and the exe's version resource is checked (its
# hardening and imports are the test that every build has).

find_program(TRANSAKCJE_WINE wine REQUIRED)
find_program(TRANSAKCJE_WINESERVER wineserver REQUIRED)
find_program(TRANSAKCJE_ENV env REQUIRED)

# What Wine is given of the build folder, where a path holding a '*' or a
# '?' would be a link: Windows names cannot hold either, and Wine reaches
# neither a program nor its prefix through one.  The link is in a private
# temporary folder, named in BUILD/wine-link.txt for the next configure.
set(wine_dir ${CMAKE_BINARY_DIR})
if(CMAKE_BINARY_DIR MATCHES "[*?]")
  set(record ${CMAKE_BINARY_DIR}/wine-link.txt)
  set(wine_dir "")
  if(EXISTS ${record})
    file(READ ${record} link)
    if(IS_SYMLINK "${link}")
      file(READ_SYMLINK "${link}" target)
      if(target STREQUAL CMAKE_BINARY_DIR)
        set(wine_dir "${link}")
      endif()
    endif()
  endif()
  if(NOT wine_dir)
    execute_process(COMMAND mktemp -d /tmp/transakcje-wine.XXXXXX
      OUTPUT_VARIABLE folder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(wine_dir ${folder}/build)
    file(CREATE_LINK ${CMAKE_BINARY_DIR} ${wine_dir} SYMBOLIC)
    file(WRITE ${record} ${wine_dir})
  endif()
endif()

# A prefix of the build's own, made afresh for each run of the tests.
set(wine_prefix ${wine_dir}/wineprefix)
# WINEDEBUG keeps Wine's own chatter off the program's standard error, all
# but the line that says Wine could not start it, which the tests look for;
# the overrides stop a new prefix from asking to install Mono and Gecko.
set(wine_env
  WINEPREFIX=${wine_prefix}
  WINEDEBUG=-all,err+virtual
  WINEDLLOVERRIDES=mscoree,mshtml=)
list(JOIN wine_env | wine_env_bar)

include(${CMAKE_CURRENT_LIST_DIR}/host-tests.cmake)
transakcje_host_tests(PLATFORM windows
  PROGRAM_DIR ${wine_dir}
  LAUNCHER ${TRANSAKCJE_ENV} ${wine_env} ${TRANSAKCJE_WINE}
  CMAKE_ARGS
    "-DTRANSAKCJE_WINE_ENV=${wine_env_bar}"
    -DTRANSAKCJE_WINESERVER=${TRANSAKCJE_WINESERVER}
    -DTRANSAKCJE_WINE=${TRANSAKCJE_WINE})

# The version resource, from the project's version.
add_test(NAME windows.version-resource
  COMMAND ${CMAKE_COMMAND}
    -DWINDRES=${CMAKE_RC_COMPILER}
    -DPROGRAM=$<TARGET_FILE:transakcje>
    -DVERSION=${PROJECT_VERSION}
    "-DAUTHORS=${TRANSAKCJE_AUTHORS}"
    -P ${PROJECT_SOURCE_DIR}/cmake/check-version-resource.cmake)

# The installer, installed over an earlier version, run and removed under
# Wine, in a prefix of its own.
if(TRANSAKCJE_MSI AND TRANSAKCJE_MSI_EARLIER)
  find_program(TRANSAKCJE_BASH bash REQUIRED)
  # The files the installer was made from (cmake/release/make-msi.cmake).
  get_filename_component(msi_name ${TRANSAKCJE_MSI} NAME)
  file(RELATIVE_PATH earlier ${CMAKE_BINARY_DIR} ${TRANSAKCJE_MSI_EARLIER})
  add_test(NAME windows.installer
    COMMAND ${TRANSAKCJE_BASH} ${PROJECT_SOURCE_DIR}/tests/installer-test
      ${TRANSAKCJE_WINE} ${TRANSAKCJE_WINESERVER} ${wine_dir}/wineprefix-installer
      ${wine_dir}/${earlier} ${TRANSAKCJE_MSI_PRODUCT_CODE_0.9.0}
      ${wine_dir}/${msi_name} ${TRANSAKCJE_MSI_PRODUCT_CODE_${PROJECT_VERSION}} ${PROJECT_VERSION}
      ${TRANSAKCJE_AUTHORS} ${PROJECT_BINARY_DIR}/installer/${msi_name}.d
      ${PROJECT_BINARY_DIR}/shipped.txt)
  # The installers are release files, which the build makes only when asked.
  add_test(NAME windows.installer-files
    COMMAND ${CMAKE_COMMAND} --build ${PROJECT_BINARY_DIR} --target installer installer_earlier)
  set_tests_properties(windows.installer-files PROPERTIES FIXTURES_SETUP installer_files)
  set_tests_properties(windows.installer PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED installer_files)
endif()
