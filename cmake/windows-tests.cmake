# Tests for the Windows build, from a Linux host: the end-to-end tests are
# built with the host's compiler, as a project of their own, and run
# transakcje.exe under Wine.  CTest in this build runs them too.

find_program(TRANSAKCJE_WINE wine REQUIRED)
find_program(TRANSAKCJE_WINESERVER wineserver REQUIRED)
find_program(TRANSAKCJE_ENV env REQUIRED)

# A prefix of the build's own, made afresh for each run of the tests.
set(wine_prefix ${CMAKE_BINARY_DIR}/wineprefix)
# WINEDEBUG=-all keeps Wine's own chatter off the program's standard error;
# the overrides stop a new prefix from asking to install Mono and Gecko.
set(wine_env
  WINEPREFIX=${wine_prefix}
  WINEDEBUG=-all
  WINEDLLOVERRIDES=mscoree,mshtml=)
list(JOIN wine_env | wine_env_bar)

include(ExternalProject)
ExternalProject_Add(host_tests
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tests
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tests
  LIST_SEPARATOR |
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    -DTRANSAKCJE_PROGRAM=$<TARGET_FILE:transakcje>
    -DTRANSAKCJE_PLATFORM=windows
    "-DTRANSAKCJE_LAUNCHER=${TRANSAKCJE_ENV}|${wine_env_bar}|${TRANSAKCJE_WINE}"
    "-DTRANSAKCJE_WINE_ENV=${wine_env_bar}"
    -DTRANSAKCJE_WINESERVER=${TRANSAKCJE_WINESERVER}
    -DTRANSAKCJE_WINE=${TRANSAKCJE_WINE}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  DEPENDS transakcje)

# Run the host project's tests as this build's own.
file(WRITE ${CMAKE_BINARY_DIR}/host-tests.cmake "subdirs(\"${CMAKE_BINARY_DIR}/host-tests\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/host-tests.cmake)

# transakcje.exe must run on a plain Windows: it may import system DLLs only.
add_test(NAME windows.imports-system-dlls-only
  COMMAND ${CMAKE_COMMAND}
    -DOBJDUMP=${CMAKE_OBJDUMP}
    -DPROGRAM=$<TARGET_FILE:transakcje>
    -P ${PROJECT_SOURCE_DIR}/cmake/check-imports.cmake)

# ASLR and DEP, as a Windows program is expected to have.
add_test(NAME windows.hardening
  COMMAND ${CMAKE_COMMAND}
    -DOBJDUMP=${CMAKE_OBJDUMP}
    -DPROGRAM=$<TARGET_FILE:transakcje>
    -P ${PROJECT_SOURCE_DIR}/cmake/check-hardening.cmake)

# The version resource, from the project's version.
add_test(NAME windows.version-resource
  COMMAND ${CMAKE_COMMAND}
    -DWINDRES=${CMAKE_RC_COMPILER}
    -DPROGRAM=$<TARGET_FILE:transakcje>
    -DVERSION=${PROJECT_VERSION}
    -P ${PROJECT_SOURCE_DIR}/cmake/check-version-resource.cmake)
