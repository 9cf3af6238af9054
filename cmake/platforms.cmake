# The Linux platforms that the project builds for, one row each:
#   name     in the release files' names (linux-NAME) and as the processor
#   triplet  the compiler's target (-dumpmachine); for a cross build,
#            Debian's toolchain g++-TRIPLET
#   qemu     the qemu-user-static emulator that runs it here (qemu-QEMU-static);
#            - for the machine's own
#   deb      Debian's architecture; the presets are linux-DEB, but for the
#            machine's own, whose are release, test and package
#   rpm      rpm's
#   machine  what `file` says of the program's machine
# A new platform is a row here, its presets (CMakePresets.json: a line in
# each of its five lists) and its lines in the tables of README.md and
# HACKING.md; CI checks that each row has them.
set(TRANSAKCJE_LINUX_PLATFORMS
  "x86_64   x86_64-linux-gnu       -        amd64    x86_64   x86-64"
  "aarch64  aarch64-linux-gnu      aarch64  arm64    aarch64  ARM aarch64"
  "armhf    arm-linux-gnueabihf    arm      armhf    armv7hl  ARM, EABI5"
  "armel    arm-linux-gnueabi      arm      armel    armv5tel ARM, EABI5"
  "i686     i686-linux-gnu         i386     i386     i686     Intel 80386"
  "ppc64le  powerpc64le-linux-gnu  ppc64le  ppc64el  ppc64le  64-bit PowerPC"
  "riscv64  riscv64-linux-gnu      riscv64  riscv64  riscv64  UCB RISC-V"
  "s390x    s390x-linux-gnu        s390x    s390x    s390x    IBM S/390"
  "mipsel   mipsel-linux-gnu       mipsel   mipsel   mipsel   MIPS, MIPS32"
  "mips64el mips64el-linux-gnuabi64 mips64el mips64el mips64el MIPS, MIPS64")

# transakcje_linux_platform(TRIPLET PREFIX): PREFIX_NAME, PREFIX_QEMU,
# PREFIX_DEB and PREFIX_RPM of the row for TRIPLET; PREFIX_NAME empty when
# no row has it.
function(transakcje_linux_platform triplet prefix)
  foreach(field NAME QEMU DEB RPM)
    set(${prefix}_${field} "" PARENT_SCOPE)
  endforeach()
  foreach(row IN LISTS TRANSAKCJE_LINUX_PLATFORMS)
    if(row MATCHES "^([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +([^ ]+) +(.+)$" AND
       CMAKE_MATCH_2 STREQUAL triplet)
      set(${prefix}_NAME ${CMAKE_MATCH_1} PARENT_SCOPE)
      set(${prefix}_QEMU ${CMAKE_MATCH_3} PARENT_SCOPE)
      set(${prefix}_DEB ${CMAKE_MATCH_4} PARENT_SCOPE)
      set(${prefix}_RPM ${CMAKE_MATCH_5} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# transakcje_linux_triplet(DEB VAR): VAR is the triplet of the row whose
# Debian architecture is DEB, empty when no row has it.
function(transakcje_linux_triplet deb var)
  set(${var} "" PARENT_SCOPE)
  foreach(row IN LISTS TRANSAKCJE_LINUX_PLATFORMS)
    if(row MATCHES "^[^ ]+ +([^ ]+) +[^ ]+ +([^ ]+) " AND CMAKE_MATCH_2 STREQUAL deb)
      set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# `cmake -P cmake/platforms.cmake` prints the rows, a line each, for CI.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(row IN LISTS TRANSAKCJE_LINUX_PLATFORMS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${row}")
  endforeach()
endif()
