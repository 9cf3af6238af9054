# Warning flags for the project's own targets (GCC and Clang), as an
# interface library; warnings become errors through
# CMAKE_COMPILE_WARNING_AS_ERROR, which the presets that build the tests turn
# on.
add_library(transakcje_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(transakcje_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast> -Wcast-qual -Wformat=2
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual> -Wimplicit-fallthrough)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(transakcje_warnings INTERFACE
      -Wduplicated-cond -Wduplicated-branches -Wlogical-op $<$<COMPILE_LANGUAGE:CXX>:-Wuseless-cast>)
  endif()
endif()
