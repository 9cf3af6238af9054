# cmake -DPROGRAM=path [-DSTATIC=ON|OFF] [-DRUNTIME=ON|OFF]
#       [-DFORTIFY_PROBE=object] [-DFORTIFY=level] [-DDEBUG=ON] [-DCOMPILER=GNU|Clang]
#       [-DREADELF=readelf -DOBJDUMP=objdump] -P check-hardening.cmake
# Fails unless the program carries the hardening the build gives it, as read
# from the linked file.  Works with GNU binutils and with LLVM's tools.
#   Both: a stack canary in main.  Outside a Debug build, unless the builder
#     set FORTIFY (its level of _FORTIFY_SOURCE) to 0, _FORTIFY_SOURCE:
#     the program built by GCC calls a checked function (__snprintf_chk);
#     Clang proves the program's one such call safe, and MinGW-w64's
#     snprintf is its own, so there only a probe compiled with the program's
#     flags shows that they check what the compiler cannot prove safe.
#   ELF (Linux): linked statically or dynamically as the build chose (STATIC),
#     with the C++ runtime linked in where the build chose that (RUNTIME: no
#     libstdc++ or libgcc_s needed), position independent (type DYN),
#     read-only relocations (GNU_RELRO) and binding at start (BIND_NOW),
#     a stack that is not executable, the headers and read-only data outside
#     the executable segments (-z separate-code); control-flow protection
#     marks at main: endbr64 on x86-64 and endbr32 on i386 (-fcf-protection),
#     a signed return address on aarch64 (-mbranch-protection).  Whether the kernel can
#     enforce them follows from the program's GNU property note, and is said
#     either way.
#   PE (Windows): ASLR with high entropy, and DEP (DllCharacteristics); no
#     DLL imported that a plain Windows lacks, but, for a dynamic exe, the
#     MinGW-w64 runtime's.
cmake_minimum_required(VERSION 3.25)
# binutils translates what it prints, and what is read here is its English.
set(ENV{LC_ALL} C)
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
    message(FATAL_ERROR "${PROGRAM}: no ${what}")
  endif()
  message(STATUS "${PROGRAM}: ${what}: yes")
endfunction()

run(version ${OBJDUMP} --version)
if(version MATCHES "LLVM")
  set(only_main --disassemble-symbols=main)
else()
  set(only_main --disassemble=main)
endif()
run(main ${OBJDUMP} -d ${only_main} ${PROGRAM})

file(READ ${PROGRAM} magic LIMIT 4 HEX)
set(fortified NO)
if(FORTIFY STREQUAL "0" AND NOT DEBUG)
  message(STATUS "${PROGRAM}: checked calls (_FORTIFY_SOURCE): not looked for, as the builder's flags turn it off")
elseif(NOT DEBUG)
  set(fortified YES)
  if(FORTIFY)
    set(level " at level ${FORTIFY}")
  endif()
endif()

if(NOT magic STREQUAL "7f454c46")
  run(headers ${OBJDUMP} -p ${PROGRAM})
  string(REGEX MATCH "DllCharacteristics[^\n]*\n(\t\t[^\n]*\n)*" flags "${headers}")
  require("${flags}" "HIGH_ENTROPY_VA" "ASLR with 64-bit entropy (HIGH_ENTROPY_VA)")
  require("${flags}" "DYNAMIC_BASE" "ASLR (DYNAMIC_BASE)")
  require("${flags}" "NX_COMPAT" "no execution of data (NX_COMPAT)")
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${headers}")
  if(NOT imports)
    message(FATAL_ERROR "${PROGRAM}: no imports found")
  endif()
  foreach(line IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${line}")
    string(TOLOWER "${dll}" dll)
    if(DEFINED STATIC AND NOT STATIC AND dll MATCHES "^lib(gcc_s_[a-z0-9]+-1|stdc\\+\\+-6|winpthread-1|ssp-0)\\.dll$")
      message(STATUS "${PROGRAM}: imports ${dll}, the MinGW-w64 runtime, which a dynamic exe needs beside it")
      continue()
    endif()
    if(NOT dll MATCHES "^(kernel32|msvcrt|ucrtbase|advapi32|user32)\\.dll$|^api-ms-win-")
      message(FATAL_ERROR "${PROGRAM} needs ${dll}, which a plain Windows lacks")
    endif()
    message(STATUS "${PROGRAM}: imports ${dll}, which Windows has")
  endforeach()
  require("${main}" "__stack_chk_guard" "stack canary in main")
  if(fortified AND FORTIFY_PROBE)
    run(probe ${OBJDUMP} -t ${FORTIFY_PROBE})
    require("${probe}" "__memcpy_chk"
      "checked calls in a probe built with the program's flags (_FORTIFY_SOURCE${level}), though the exe itself makes none")
  endif()
  return()
endif()

run(header ${READELF} -hW ${PROGRAM})
run(segments ${READELF} -lW ${PROGRAM})
run(dynamic ${READELF} -dW ${PROGRAM})
run(notes ${READELF} -nW ${PROGRAM})

if(segments MATCHES "INTERP")
  set(linked dynamically)
else()
  set(linked statically)
endif()
if(DEFINED STATIC)
  if(STATIC)
    set(chosen statically)
  else()
    set(chosen dynamically)
  endif()
  if(NOT linked STREQUAL chosen)
    message(FATAL_ERROR "${PROGRAM}: linked ${linked}, but the build links it ${chosen}")
  endif()
endif()
message(STATUS "${PROGRAM}: linked ${linked}")
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
string(REGEX REPLACE "Shared library: \\[([^]]+)\\]" "\\1" needed "${needed}")
if(RUNTIME)
  if(needed MATCHES "libstdc\\+\\+|libgcc_s")
    message(FATAL_ERROR "${PROGRAM}: needs ${needed}, though the build links the C++ runtime in")
  endif()
  list(JOIN needed ", " needed)
  message(STATUS "${PROGRAM}: the C++ runtime linked in: yes, it needs only ${needed}")
endif()
require("${header}" "Type: +DYN" "position independence (type DYN)")
require("${dynamic}" "BIND_NOW|Flags:[^\n]* NOW" "binding at start (BIND_NOW)")
require("${segments}" "GNU_RELRO" "read-only relocations (GNU_RELRO)")
require("${segments}" "GNU_STACK[^\n]* RW  " "stack that is not executable")

# The program headers and the section lists of the segments, in one order.
string(REGEX MATCHALL "\n  [A-Z_]+ +0x[^\n]*" program_headers "${segments}")
string(REGEX REPLACE ".*Segment Sections\\.\\.\\.\n" "" mapping "${segments}")
string(REGEX MATCHALL "   [0-9]+  [^\n]*" mapping "${mapping}")
set(code_apart yes)
foreach(program_header sections IN ZIP_LISTS program_headers mapping)
  if(program_header MATCHES "^\n  LOAD +0x([0-9a-f]+) [^\n]* [R ][W ]E +0x[0-9a-f]+$" AND
     (CMAKE_MATCH_1 MATCHES "^0+$" OR sections MATCHES " \\.(rodata|eh_frame|dynsym|rela?\\.dyn) "))
    set(code_apart no)
  endif()
endforeach()
require("${code_apart}" "yes" "headers and read-only data apart from the code (-z separate-code)")

if(header MATCHES "Machine: +Advanced Micro Devices X86-64")
  require("${main}" "%fs:(0x28|40)" "stack canary in main")
  require("${main}" "<main>:\n+[^\n]*endbr64" "indirect branch mark at main (-fcf-protection)")
  set(enforced "x86 feature: [^\n]*IBT, SHSTK")
  set(marks "endbr64 marks")
elseif(header MATCHES "Machine: +Intel 80386")
  require("${main}" "%gs:(0x14|20)" "stack canary in main")
  require("${main}" "<main>:\n+[^\n]*endbr32" "indirect branch mark at main (-fcf-protection)")
  set(enforced "x86 feature: [^\n]*IBT, SHSTK")
  set(marks "endbr32 marks")
elseif(header MATCHES "Machine: +AArch64")
  require("${main}" "__stack_chk_guard|__stack_chk_fail" "stack canary in main")
  # A bti landing pad may come first; return address signing is paciasp
  # (hint #25 to tools that do not name it), never bti.
  require("${main}" "<main>:\n+([^\n]*\tbti[^\n]*\n)?[^\n]*\t(paciasp|hint\t#0x19|hint\t#25)"
    "return address signing at main (-mbranch-protection)")
  set(enforced "AArch64 feature: [^\n]*BTI, PAC")
  set(marks "pointer authentication and BTI marks")
elseif(header MATCHES "Machine: +MIPS")
  # MIPS code reaches the canary and the handler of a smashed stack through
  # the GOT: a slot that main loads holds the address of one of them.
  run(got ${READELF} -A ${PROGRAM})
  run(symbols ${READELF} -sW ${PROGRAM})
  string(REGEX MATCHALL "-?[0-9]+\\(gp\\)" loads "${main}")
  list(REMOVE_DUPLICATES loads)
  set(slots "")
  # A local slot holds the address itself; a global one, of a dynamic
  # program, the name of what the loader puts there.
  foreach(sym IN ITEMS __stack_chk_guard __stack_chk_fail)
    set(address "")
    if(symbols MATCHES "\n *[0-9]+: 0*([0-9a-f]+) +[^\n]* ${sym}\n")
      set(address ${CMAKE_MATCH_1})
    endif()
    foreach(load IN LISTS loads)
      string(REPLACE "(" "\\(" pattern "${load}")
      string(REPLACE ")" "\\)" pattern "${pattern}")
      if((address AND got MATCHES " ${pattern} +0*${address}\n") OR
         got MATCHES " ${pattern} +[0-9a-f]+ +[0-9a-f]+ +[A-Z]+ +[A-Z0-9]+ +${sym}\n")
        string(APPEND slots "${load} holds ${sym}; ")
      endif()
    endforeach()
  endforeach()
  require("${slots}" "holds" "stack canary in main")
  message(STATUS "${PROGRAM}: control-flow protection marks: none, "
    "as GCC has no such protection for this processor")
else()
  # Other processors keep the canary elsewhere, but main that checks one
  # calls the C library's handler of a smashed stack.
  require("${main}" "__stack_chk_fail|__stack_chk_guard" "stack canary in main")
  message(STATUS "${PROGRAM}: control-flow protection marks: none, "
    "as GCC has no such protection for this processor")
endif()
if(enforced)
  if(notes MATCHES "${enforced}")
    message(STATUS "${PROGRAM}: control-flow protection that the kernel can enforce: yes")
  else()
    # A program is marked only when every object linked into it is: a C
    # library without the mark (Debian 12's static one) leaves it unmarked.
    message(STATUS "${PROGRAM}: ${marks} present, but not enforced: "
      "its GNU property note does not claim them, as not every object linked into it has them")
  endif()
endif()

if(fortified AND COMPILER STREQUAL "GNU")
  run(symbols ${READELF} -sW ${PROGRAM})
  require("${symbols}" " __snprintf_chk(@[^\n]*)?\n" "checked calls in the program (_FORTIFY_SOURCE${level})")
elseif(fortified AND FORTIFY_PROBE)
  run(probe ${READELF} -sW ${FORTIFY_PROBE})
  require("${probe}" "__memcpy_chk"
    "checked calls in a probe built with the program's flags (_FORTIFY_SOURCE${level}); the program has none that ${COMPILER} cannot prove safe")
endif()
