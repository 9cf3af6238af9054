# Warning flags for the project's own targets, as an interface library.
# Which flags depends on the compiler; warnings become errors through
# CMAKE_COMPILE_WARNING_AS_ERROR, which the CI presets turn on.
add_library(transakcje_warnings INTERFACE)
if(MSVC)
  target_compile_options(transakcje_warnings INTERFACE /W4 /permissive-)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(transakcje_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wold-style-cast -Wcast-qual -Wformat=2
    -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(transakcje_warnings INTERFACE
      -Wduplicated-cond -Wduplicated-branches -Wlogical-op -Wuseless-cast)
  endif()
endif()
