# The release files that the build makes, on request (the target
# release_files): the program stripped, the source release file, and the
# notices and SBOM of what the program holds of others' code.  Included by
# cmake/install.cmake.
# The program as the release files ship it: stripped, with the source date
# for the time that strip writes into an exe's header.  `cmake --install`
# installs it as linked, for a distribution to strip its own way.
set(shipped ${PROJECT_BINARY_DIR}/shipped/${PROJECT_NAME}${CMAKE_EXECUTABLE_SUFFIX})
add_custom_command(OUTPUT ${shipped}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/shipped
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${TRANSAKCJE_SOURCE_DATE}
    ${CMAKE_STRIP} -o ${shipped} $<TARGET_FILE:transakcje>
  DEPENDS transakcje
  VERBATIM)
# SOURCES, and no custom command that depends on another's output: CMake
# 3.25 joins the rule files that a target depends on into one list, which
# an unmatched bracket in the build folder's path keeps whole.
add_custom_target(shipped SOURCES ${shipped})
# What CPack checks is not older than the program it packs.
set(CPACK_TRANSAKCJE_RELEASE_FILES ${shipped})
# The release files are made on request, by the package and platform
# workflows (`release_files`), not by every build.
add_custom_target(release_files)
add_dependencies(release_files shipped)

# The source of the commit as git archive makes it, a release file of the
# native Linux build, where the notices send a user who relinks the program;
# only a build from a git work tree can make it.
set(TRANSAKCJE_SOURCE_ARCHIVE ${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
if(TRANSAKCJE_GIT_WORK_TREE AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  add_custom_command(OUTPUT ${TRANSAKCJE_SOURCE_ARCHIVE} ${TRANSAKCJE_SOURCE_ARCHIVE}.sha256
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C TZ=UTC0
      ${GIT_EXECUTABLE} -c safe.directory=${TRANSAKCJE_GIT_WORK_TREE} -c core.autocrlf=false
      -C ${TRANSAKCJE_GIT_WORK_TREE} archive --format=tar
      --prefix=${PROJECT_NAME}-${PROJECT_VERSION}/ ${TRANSAKCJE_COMMIT}
      | ${TRANSAKCJE_GZIP} -9n > ${TRANSAKCJE_SOURCE_ARCHIVE}
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${TRANSAKCJE_SOURCE_ARCHIVE} > ${TRANSAKCJE_SOURCE_ARCHIVE}.sha256
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS ${PROJECT_SOURCE_DIR}/CMakeLists.txt
    COMMENT "The source of commit ${TRANSAKCJE_COMMIT}: ${TRANSAKCJE_SOURCE_ARCHIVE}"
    VERBATIM)
  add_custom_target(source_archive SOURCES ${TRANSAKCJE_SOURCE_ARCHIVE})
  add_dependencies(release_files source_archive)
endif()

# What the program carries of others' code, read from its link: the notices
# (NOTICES.txt), the SBOM beside the release files and in them, and the
# packages' fields for it (cmake/release/third-party.py).  Needs dpkg and Python 3; not
# for the sanitizer builds, which ship nowhere.
set(sbom_name ${PROJECT_NAME}-${PROJECT_VERSION}-${platform}.cdx.json)
set(TRANSAKCJE_SBOM ${PROJECT_BINARY_DIR}/${sbom_name})
set(notices ${PROJECT_BINARY_DIR}/NOTICES.txt)
set(CPACK_TRANSAKCJE_BUNDLED ${PROJECT_BINARY_DIR}/bundled.cmake)
# The Debian package's copyright file: the program's own, below, and what the
# program holds of others', from its link.
set(debian_copyright_base ${PROJECT_BINARY_DIR}/debian-copyright-base)
set(TRANSAKCJE_DEBIAN_COPYRIGHT ${debian_copyright_base})
if(NOT TRANSAKCJE_SANITIZE AND TRANSAKCJE_PYTHON AND TRANSAKCJE_DPKG_QUERY)
  if(TRANSAKCJE_STATIC_PROGRAM)
    set(static_flag --static)
  else()
    set(static_flag --readelf ${CMAKE_READELF})
  endif()
  set(debian_copyright "")
  set(debian_copyright_input "")
  if(NOT WIN32)
    set(TRANSAKCJE_DEBIAN_COPYRIGHT ${PROJECT_BINARY_DIR}/debian-copyright)
    set(debian_copyright ${TRANSAKCJE_DEBIAN_COPYRIGHT})
    set(debian_copyright_input ${debian_copyright_base})
    # Lists of paths relative to the build folder, where it runs, and to the
    # source folder: one of full paths would not split under an unmatched
    # bracket.
    list(APPEND static_flag --deb-copyright debian-copyright --deb-copyright-base debian-copyright-base)
  endif()
  # -B: no compiled files of its parts (cmake/release/third_party) in the source folder.
  set(bundled_parts "")
  foreach(part IN ITEMS __init__ common debian fields licences link notices sbom)
    list(APPEND bundled_parts cmake/release/third_party/${part}.py)
  endforeach()
  add_custom_command(OUTPUT ${TRANSAKCJE_SBOM} ${TRANSAKCJE_SBOM}.sha256 ${notices}
      ${CPACK_TRANSAKCJE_BUNDLED} ${debian_copyright}
    COMMAND ${TRANSAKCJE_PYTHON} -B ${PROJECT_SOURCE_DIR}/cmake/release/third-party.py
      --map $<TARGET_FILE:transakcje>.map ${static_flag} --program ${shipped}
      --name ${PROJECT_NAME} --version ${PROJECT_VERSION} --platform ${platform}
      --source-archive ${TRANSAKCJE_SOURCE_ARCHIVE}
      --commit=${TRANSAKCJE_COMMIT} --date ${TRANSAKCJE_SOURCE_DATE}
      --git=${GIT_EXECUTABLE} --work-tree=${TRANSAKCJE_GIT_WORK_TREE}
      --compiler ${CMAKE_CXX_COMPILER} --deb-arch=${TRANSAKCJE_LINUX_DEB}
      --source ${PROJECT_SOURCE_DIR}/src/main.cpp
      --licence ${PROJECT_SOURCE_DIR}/LICENSE --licence-id ${TRANSAKCJE_LICENCE}
      --notices ${notices} --sbom ${TRANSAKCJE_SBOM} --cmake ${CPACK_TRANSAKCJE_BUNDLED}
    COMMAND ${CMAKE_COMMAND} -E sha256sum ${sbom_name} > ${sbom_name}.sha256
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    DEPENDS transakcje shipped ${PROJECT_SOURCE_DIR}/cmake/release/third-party.py ${bundled_parts} ${PROJECT_SOURCE_DIR}/LICENSE
      ${PROJECT_SOURCE_DIR}/src/main.cpp ${debian_copyright_input}
    VERBATIM)
  add_custom_target(bundled SOURCES ${TRANSAKCJE_SBOM})
  add_dependencies(release_files bundled)
  set(bundled_files ${notices} ${TRANSAKCJE_SBOM})
  list(APPEND CPACK_TRANSAKCJE_RELEASE_FILES ${bundled_files} ${debian_copyright})
elseif(NOT TRANSAKCJE_SANITIZE)
  message(WARNING "transakcje: no dpkg-query or python3: the packages will not name the "
    "libraries linked into the program, nor carry their notices and an SBOM")
endif()
