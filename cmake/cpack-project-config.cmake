# Run by CPack before each package, ahead of staging: the time that strip
# writes into the exe's header, and that the Debian packages take, is
# SOURCE_DATE_EPOCH, the build's source date; the tools that CPack and its
# scripts run speak the C locale.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TRANSAKCJE_SOURCE_DATE}")
set(ENV{LC_ALL} C)
# The libraries linked into the program, as the build read them from its
# link (cmake/bundled.py): for the RPM, as Fedora asks of bundled libraries.
if(EXISTS "${CPACK_TRANSAKCJE_BUNDLED}")
  include("${CPACK_TRANSAKCJE_BUNDLED}")
  if(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_RPM_PACKAGE_PROVIDES "${TRANSAKCJE_BUNDLED_PROVIDES}")
  endif()
endif()
