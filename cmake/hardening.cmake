# How the program is linked and hardened, as an interface library that the
# program (and the benchmark's floor, built the same way) link to.
#
#   transakcje_hardening   position independent code, stack protector,
#                          _FORTIFY_SOURCE in optimised builds, full RELRO,
#                          control-flow protection; ASLR and DEP for Windows
#   TRANSAKCJE_STATIC      link statically (-static-pie where it links): on by
#                          default where the toolchain can link a static
#                          program, off for the sanitizer builds
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

add_library(transakcje_hardening INTERFACE)
set(transakcje_probe "#include <iostream>\nint main() { std::cout << 1 << std::endl; }\n")

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT TRANSAKCJE_SANITIZE)
  set(CMAKE_REQUIRED_QUIET ON)
  set(CMAKE_REQUIRED_FLAGS -fPIE)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
  check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_STATIC_PIE)
  unset(CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_LINK_OPTIONS -static)
  check_cxx_source_compiles("${transakcje_probe}" TRANSAKCJE_CAN_LINK_STATIC)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  unset(CMAKE_REQUIRED_QUIET)
endif()
if(TRANSAKCJE_SANITIZE)
  set(transakcje_static_default OFF)
elseif(MSVC OR TRANSAKCJE_CAN_LINK_STATIC)
  set(transakcje_static_default ON)
else()
  set(transakcje_static_default OFF)
  message(STATUS "transakcje: this toolchain cannot link a static program; linking dynamically")
endif()
option(TRANSAKCJE_STATIC
  "Link the program statically, so that it needs no C++ runtime library beside it"
  ${transakcje_static_default})
if(TRANSAKCJE_STATIC AND TRANSAKCJE_SANITIZE)
  message(FATAL_ERROR "the sanitizer builds cannot be linked statically: leave TRANSAKCJE_STATIC off")
endif()

if(MSVC)
  if(TRANSAKCJE_STATIC)
    set(transakcje_msvc_runtime "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  endif()
elseif(WIN32)
  # MinGW-w64: address space layout randomisation, with 64-bit entropy,
  # and no execution of data.
  target_link_options(transakcje_hardening INTERFACE
    -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
  if(TRANSAKCJE_STATIC)
    target_link_options(transakcje_hardening INTERFACE -static)
  endif()
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(transakcje_hardening INTERFACE -fstack-protector-strong)
  # Level 3 needs GCC 12 or Clang 9; the optimised builds only, as it
  # works through the optimiser.
  if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
     OR (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
    set(fortify 3)
  else()
    set(fortify 2)
  endif()
  target_compile_options(transakcje_hardening INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${fortify}>)
  check_cxx_compiler_flag(-fcf-protection TRANSAKCJE_HAS_CF_PROTECTION)
  if(TRANSAKCJE_HAS_CF_PROTECTION)
    target_compile_options(transakcje_hardening INTERFACE -fcf-protection)
  endif()
  if(NOT APPLE)
    target_link_options(transakcje_hardening INTERFACE -Wl,-z,relro,-z,now,-z,noexecstack)
  endif()
  if(TRANSAKCJE_STATIC AND TRANSAKCJE_CAN_LINK_STATIC_PIE)
    target_compile_options(transakcje_hardening INTERFACE -fPIE)
    target_link_options(transakcje_hardening INTERFACE -static-pie)
  elseif(TRANSAKCJE_STATIC)
    target_link_options(transakcje_hardening INTERFACE -static)
  else()
    # A dynamic program is a PIE: CMake adds -fPIE and -pie to the targets
    # that set POSITION_INDEPENDENT_CODE.
    check_pie_supported()
    set(transakcje_pie ON)
  endif()
endif()
