# How the program is compiled and linked (GCC or Clang, with GNU ld or a
# linker that takes its options), as interface libraries that the program,
# its test builds and the benchmark's floor link to.
#
#   transakcje_build_flags hardening: position independent code, stack
#                          protector, _FORTIFY_SOURCE in optimised builds;
#                          on Linux also
#                          stack clash protection, full RELRO, code apart from
#                          the headers and read-only data, control-flow
#                          protection; on Windows ASLR and DEP.  Size:
#                          unused sections dropped and, but for a release
#                          program on Linux, relative relocations packed
#                          where the linker can.  Reproducibility: no link
#                          time in the files, nor, where asked, build path
#                          (the compiler's name, in .comment, is taken out of
#                          the Linux program after the link, in
#                          CMakeLists.txt).
#   transakcje_runtime_link  the C++ runtime's link, where it is chosen.
#   TRANSAKCJE_STATIC      link the C++ runtime into the program, as the
#                          release presets ask (off by default, as
#                          distributions link): on Linux libstdc++ and libgcc,
#                          the program a dynamic PIE that takes the system's C
#                          library; on Windows a static exe.  Where the
#                          toolchain cannot, the configure says so and the
#                          program is linked wholly dynamically.
#   transakcje_static_compile, transakcje_static_link, TRANSAKCJE_CAN_LINK_STATIC
#                          what a wholly static link takes: a static PIE
#                          where the C library has one (rcrt1.o), else a
#                          plain static program; for the faults build.
#   TRANSAKCJE_REPRODUCIBLE_PATHS
#                          the source and build folders' paths left out of
#                          the compiled files, as the release presets ask,
#                          so that any folder builds the same bytes (off by
#                          default: a debugger, and a distribution's debug
#                          package, find the sources by those paths).
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  message(FATAL_ERROR "transakcje is built with GCC or Clang (MinGW-w64 for Windows)")
endif()

add_library(transakcje_build_flags INTERFACE)
# The C++ runtime linked in, for the program and the bench's floor: apart,
# as g++ would link a wholly static build's C library dynamically after it.
add_library(transakcje_runtime_link INTERFACE)
set(transakcje_probe "#include <iostream>\nint main() { std::cout << 1 << std::endl; }\n")

# What a wholly static link takes: a static PIE on ELF where the C library
# has one, else a plain static program; a static exe on Windows.  Probed in
# the sanitizer builds too, for their faults build.
set(CMAKE_REQUIRED_QUIET ON)
if(WIN32)
  set(transakcje_static_compile "")
  set(transakcje_static_link -static)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${transakcje_static_link})
  check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_STATIC)
  set(transakcje_runtime_options ${transakcje_static_link})
  set(TRANSAKCJE_CAN_LINK_RUNTIME ${TRANSAKCJE_CAN_LINK_STATIC})
else()
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  if(TRANSAKCJE_CAN_LINK_STATIC_PIE)
    set(transakcje_static_compile -fPIE)
    set(transakcje_static_link -static-pie)
    set(TRANSAKCJE_CAN_LINK_STATIC ON)
  else()
    set(transakcje_static_compile "")
    set(transakcje_static_link -static)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${transakcje_static_link})
    check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_STATIC)
  endif()
  set(transakcje_runtime_options -static-libstdc++ -static-libgcc)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -pie ${transakcje_runtime_options})
  check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_RUNTIME)
  unset(CMAKE_REQUIRED_FLAGS)
endif()
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_QUIET)
option(TRANSAKCJE_STATIC
  "Link the C++ runtime into the program, so that it needs none beside it: libstdc++ and libgcc on Linux, everything on Windows" OFF)
if(TRANSAKCJE_STATIC AND TRANSAKCJE_SANITIZE)
  message(FATAL_ERROR "the sanitizer builds cannot link the C++ runtime in: leave TRANSAKCJE_STATIC off")
endif()
# The cache keeps what was asked; from here on TRANSAKCJE_STATIC is what the
# build links.
if(TRANSAKCJE_STATIC AND NOT TRANSAKCJE_CAN_LINK_RUNTIME)
  message(WARNING "transakcje: TRANSAKCJE_STATIC asks for the C++ runtime linked in, but this "
    "toolchain cannot link it in; linking dynamically, as a PIE")
  set(TRANSAKCJE_STATIC OFF)
endif()
# Whether the program itself is a static one: on Windows only.
if(TRANSAKCJE_STATIC AND WIN32)
  set(TRANSAKCJE_STATIC_PROGRAM ON)
else()
  set(TRANSAKCJE_STATIC_PROGRAM OFF)
endif()

option(TRANSAKCJE_REPRODUCIBLE_PATHS
  "Leave the source and build folders' paths out of the compiled files, as the release presets do" OFF)
if(TRANSAKCJE_REPRODUCIBLE_PATHS)
  check_cxx_compiler_flag(-ffile-prefix-map=a=b TRANSAKCJE_HAS_FILE_PREFIX_MAP)
  if(TRANSAKCJE_HAS_FILE_PREFIX_MAP)
    target_compile_options(transakcje_build_flags INTERFACE
      -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
      -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
  endif()
endif()

target_compile_options(transakcje_build_flags INTERFACE -fstack-protector-strong)
# Level 3 needs GCC 12 or Clang 9; the optimised builds only, as it works
# through the optimiser.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
   OR (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
  set(TRANSAKCJE_FORTIFY 3)
else()
  set(TRANSAKCJE_FORTIFY 2)
endif()
# A builder whose flags set the level (a distribution's, as -D or -Wp,-D)
# keeps it: ours would only redefine it, with a warning each compile.
string(TOUPPER "${CMAKE_BUILD_TYPE}" transakcje_type)
string(REGEX MATCHALL "-[DU]_FORTIFY_SOURCE(=[0-9]*)?"
  transakcje_builder_fortify "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${transakcje_type}}")
if(transakcje_builder_fortify)
  list(GET transakcje_builder_fortify -1 transakcje_builder_fortify)
  if(transakcje_builder_fortify MATCHES "^-D_FORTIFY_SOURCE=([0-9]+)$")
    set(TRANSAKCJE_FORTIFY ${CMAKE_MATCH_1})
  elseif(transakcje_builder_fortify MATCHES "^-D")
    set(TRANSAKCJE_FORTIFY 1)
  else()
    set(TRANSAKCJE_FORTIFY 0)
  endif()
  message(STATUS "transakcje: _FORTIFY_SOURCE as the builder's flags set it: level ${TRANSAKCJE_FORTIFY}")
else()
  target_compile_options(transakcje_build_flags INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${TRANSAKCJE_FORTIFY}>)
endif()

if(WIN32)
  # MinGW-w64: address space layout randomisation, with 64-bit entropy, no
  # execution of data, and no link time in the header.  The stack protector
  # and the checked calls come from MinGW-w64's own libssp, linked in.
  target_link_options(transakcje_build_flags INTERFACE
    -fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va,--no-insert-timestamp)
  # The compiler's name and version in each object the build compiles.
  target_compile_options(transakcje_build_flags INTERFACE -fno-ident)
  if(TRANSAKCJE_STATIC)
    target_link_options(transakcje_runtime_link INTERFACE ${transakcje_runtime_options})
  endif()
  return()
endif()

# Control-flow protection in the form the processor has.
set(flags -fstack-clash-protection)
if(TRANSAKCJE_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i.86)$")
  list(APPEND flags -fcf-protection)
elseif(TRANSAKCJE_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
  list(APPEND flags -mbranch-protection=standard)
endif()
foreach(flag IN LISTS flags)
  string(MAKE_C_IDENTIFIER "TRANSAKCJE_HAS${flag}" has)
  check_cxx_compiler_flag(${flag} ${has})
  if(${has})
    target_compile_options(transakcje_build_flags INTERFACE ${flag})
  endif()
endforeach()
# separate-code: the headers and read-only data in segments of their own,
# not executable (the default of x86-64's linker, not of aarch64's).
target_link_options(transakcje_build_flags INTERFACE
  -Wl,-z,relro,-z,now,-z,noexecstack,-z,separate-code)

# Smaller and a little quicker to start: unused code and data dropped,
# relative relocations packed.  Each only where the linker takes it for the
# program as it is linked; some linkers ignore an option they cannot apply,
# and say so only in a warning.
set(CMAKE_REQUIRED_QUIET ON)
set(CMAKE_REQUIRED_FLAGS -fPIE)
set(link_mode -pie)
if(TRANSAKCJE_STATIC)
  list(APPEND link_mode ${transakcje_runtime_options})
endif()
foreach(flag IN ITEMS -Wl,--gc-sections -Wl,-z,pack-relative-relocs)
  string(MAKE_C_IDENTIFIER "TRANSAKCJE_LINKS${flag}" links)
  set(CMAKE_REQUIRED_LINK_OPTIONS ${link_mode} ${flag})
  check_cxx_source_compiles("${transakcje_probe}" ${links} FAIL_REGEX "ignored|unrecognized|unknown")
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_QUIET)
if(TRANSAKCJE_LINKS_Wl___gc_sections)
  target_compile_options(transakcje_build_flags INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(transakcje_build_flags INTERFACE -Wl,--gc-sections)
endif()
# Not where the program takes the C library of whatever system it is copied
# to, as every such C library would then have to be 2.36 or later.
if(TRANSAKCJE_LINKS_Wl__z_pack_relative_relocs AND NOT TRANSAKCJE_STATIC)
  target_link_options(transakcje_build_flags INTERFACE -Wl,-z,pack-relative-relocs)
endif()

if(TRANSAKCJE_STATIC)
  target_link_options(transakcje_runtime_link INTERFACE ${transakcje_runtime_options})
endif()
# The program is a PIE: CMAKE_POSITION_INDEPENDENT_CODE has CMake add -fPIE
# and -pie to the targets defined after this.
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
