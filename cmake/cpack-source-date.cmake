# Run by CPack before each package: the Debian packages take their times from
# SOURCE_DATE_EPOCH, which is the build's source date.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TRANSAKCJE_SOURCE_DATE}")
