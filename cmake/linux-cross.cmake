# Cross-compiles for another Linux of cmake/platforms.cmake with Debian's
# g++-TRIPLET; the programs built run here under the row's qemu-user-static
# emulator, with the toolchain's C library.  The platform is named by
# TRANSAKCJE_TRIPLET, or else by the preset's name, linux-DEB
# (TRANSAKCJE_PRESET).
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
find_program(TRANSAKCJE_QEMU NAMES qemu-${cross_QEMU}-static qemu-${cross_QEMU})
# The programs take their C library from the cross toolchain's, in place of
# the system's of that platform.
if(TRANSAKCJE_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TRANSAKCJE_QEMU} -L /usr/${TRANSAKCJE_TRIPLET})
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${TRANSAKCJE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
