# cmake -DPROGRAM=path [-DDEBUG=ON] [-DREADELF=readelf -DOBJDUMP=objdump] -P check-hardening.cmake
# DEBUG=ON for a Debug build, which is not fortified.
# Fails unless the program is hardened as the build means it to be.
#   ELF (Linux): position independent (type DYN), full RELRO (GNU_RELRO and
#     BIND_NOW), a stack that is not executable, a stack canary in main, the
#     fortified snprintf (_FORTIFY_SOURCE, in an optimised build), and on
#     x86-64 an endbr64 at main (-fcf-protection).
#   PE (Windows): ASLR with high entropy, and DEP (DllCharacteristics).
cmake_minimum_required(VERSION 3.25)
if(NOT OBJDUMP)
  set(OBJDUMP objdump)
endif()
if(NOT READELF)
  set(READELF readelf)
endif()

function(run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(require text regex what)
  if(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${PROGRAM}: ${what}")
  endif()
  message(STATUS "${PROGRAM}: ${what}: yes")
endfunction()

file(READ ${PROGRAM} magic LIMIT 4 HEX)
if(magic STREQUAL "7f454c46")
  run(header ${READELF} -hW ${PROGRAM})
  run(segments ${READELF} -lW ${PROGRAM})
  run(dynamic ${READELF} -dW ${PROGRAM})
  run(main ${OBJDUMP} -d --disassemble=main ${PROGRAM})
  run(symbols ${READELF} -sW ${PROGRAM})
  require("${header}" "Type: +DYN" "position independent (type DYN)")
  require("${segments}" "GNU_RELRO" "read-only relocations (GNU_RELRO)")
  require("${dynamic}" "BIND_NOW|Flags:[^\n]* NOW" "bound at start (BIND_NOW)")
  require("${segments}" "GNU_STACK[^\n]* RW  " "a stack that is not executable")
  require("${main}" "%fs:0x28" "a stack canary in main")
  if(NOT DEBUG)
    require("${symbols}" "__snprintf_chk" "fortified calls (_FORTIFY_SOURCE)")
  endif()
  if(header MATCHES "Machine: +Advanced Micro Devices X86-64")
    require("${main}" "<main>:\n[^\n]*endbr64" "an indirect branch target at main (-fcf-protection)")
  endif()
else()
  run(headers ${OBJDUMP} -p ${PROGRAM})
  string(REGEX MATCH "DllCharacteristics[^\n]*\n(\t\t[^\n]*\n)*" flags "${headers}")
  require("${flags}" "HIGH_ENTROPY_VA" "ASLR with 64-bit entropy (HIGH_ENTROPY_VA)")
  require("${flags}" "DYNAMIC_BASE" "ASLR (DYNAMIC_BASE)")
  require("${flags}" "NX_COMPAT" "no execution of data (NX_COMPAT)")
endif()
