# Cross-compiles for another Linux of cmake/platforms.cmake with Debian's
# g++-TRIPLET; the programs built run here under the row's qemu-user-static
# emulator.  The platform is named by TRANSAKCJE_TRIPLET, or else by the
# preset's name, linux-DEB (TRANSAKCJE_PRESET).
include(${CMAKE_CURRENT_LIST_DIR}/platforms.cmake)
if(NOT TRANSAKCJE_TRIPLET AND TRANSAKCJE_PRESET MATCHES "^linux-(.+)$")
  transakcje_linux_triplet(${CMAKE_MATCH_1} TRANSAKCJE_TRIPLET)
endif()
# The checks' own projects, which read this file again, need the triplet too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TRANSAKCJE_TRIPLET)
transakcje_linux_platform("${TRANSAKCJE_TRIPLET}" cross)
if(NOT cross_NAME OR cross_QEMU STREQUAL "-")
  message(FATAL_ERROR "no cross target of cmake/platforms.cmake is named: TRANSAKCJE_TRIPLET is "
    "'${TRANSAKCJE_TRIPLET}', TRANSAKCJE_PRESET '${TRANSAKCJE_PRESET}'")
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cross_NAME})

find_program(CMAKE_CXX_COMPILER NAMES ${TRANSAKCJE_TRIPLET}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${TRANSAKCJE_TRIPLET}-gcc)
find_program(CMAKE_CROSSCOMPILING_EMULATOR NAMES qemu-${cross_QEMU}-static qemu-${cross_QEMU})

set(CMAKE_FIND_ROOT_PATH /usr/${TRANSAKCJE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
