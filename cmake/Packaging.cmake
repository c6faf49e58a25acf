# The packages made by `cmake --build BUILD --target package` (CPack): on
# Windows the release archive (a zip of what cmake/Install.cmake installs),
# elsewhere the Debian packages libkivbcd1, libkivbcd-dev and kivbcd, one per
# install component. .ci/packages.sh builds and checks them.

set(CPACK_PACKAGE_NAME kivbcd)
set(CPACK_PACKAGE_VENDOR "The Kivbcd developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  # One archive for both bitnesses: this build's install and that of the
  # build of the other bitness (the windows or windows-x64 preset's folder),
  # which must have been built first.
  if(KIVBCD_WINDOWS_BITS EQUAL 64)
    set(kivbcd_other_build ${CMAKE_SOURCE_DIR}/build/windows)
  else()
    set(kivbcd_other_build ${CMAKE_SOURCE_DIR}/build/windows-x64)
  endif()
  set(KIVBCD_WINDOWS_OTHER_BUILD ${kivbcd_other_build} CACHE PATH
      "Build folder of the DLL of the other bitness, for the release archive")
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME Kivbcd-${PROJECT_VERSION}-windows)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CMAKE_BINARY_DIR};Kivbcd;ALL;/" "${KIVBCD_WINDOWS_OTHER_BUILD};Kivbcd;ALL;/")
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows/CheckArchive.cmake)
  set(CPACK_KIVBCD_OTHER_BUILD ${KIVBCD_WINDOWS_OTHER_BUILD})
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_SOURCE_DIR}/cmake/windows/CheckOtherBuild.cmake)
  include(CPack)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
if(KIVBCD_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL tool)
endif()
set(KIVBCD_DEB_MAINTAINER "The Kivbcd developers <developers@kivbcd.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KIVBCD_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
set(KIVBCD_DEB_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})

set(KIVBCD_DEB_LIBRARY libkivbcd${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${KIVBCD_DEB_LIBRARY})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# libc's ldconfig trigger updates the loader's cache (CPack's maintainer
# scripts also call ldconfig, which lintian warns about, harmlessly). The
# symbols file lists the six exports with the version that brought them.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/triggers
  ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/symbols)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Each package's description follows the project's one-line description,
# which CPack puts first, as the synopsis.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"Kivbcd renders one-dimensional barcodes (Code 39, Interleaved 2 of 5, UPC-A,
UPC-E, EAN-13, EAN-8, Codabar, Code 128, GS1-128, POSTNET, EAN-13 with
add-ons) as rows of printer dots, with the human-readable text, through six
C functions.
.
This package holds the shared library.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkivbcd-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${KIVBCD_DEB_LIBRARY} (= ${KIVBCD_DEB_VERSION})")
# The label library's users need the development files of what it was built
# with (kivbcd-label.pc requires them); a user of the core alone does not.
set(kivbcd_deb_dev_packages zlib=zlib1g-dev)
set(kivbcd_deb_recommends)
if(KIVBCD_LABEL_REQUIRES)
  foreach(pair IN LISTS kivbcd_deb_dev_packages)
    string(REPLACE "=" ";" pair "${pair}")
    list(GET pair 0 module)
    list(GET pair 1 package)
    if(KIVBCD_LABEL_REQUIRES MATCHES "(^| )${module}( |$)")
      list(APPEND kivbcd_deb_recommends ${package})
    endif()
  endforeach()
  list(JOIN kivbcd_deb_recommends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_RECOMMENDS)
endif()
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"Kivbcd renders one-dimensional barcodes as rows of printer dots, with the
human-readable text, through six C functions.
.
This package holds the header, the static library, the pkg-config file and
the CMake package (find_package(Kivbcd)), and the label library (a C++
library that lays a symbol out as a label and writes it as PNG, SVG, PDF,
PBM or a printer job) where it was built.")

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME kivbcd)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
# The tool carries the core and the label library linked in (as every front
# end of the label library does), so it depends on the machine's libraries
# only, which dpkg-shlibdeps works out.
set(CPACK_COMPONENT_TOOL_DESCRIPTION
"Kivbcd renders one-dimensional barcodes as rows of printer dots. The kivbcd
tool lays a symbol out with its guard bars, text and quiet zones and writes
it as PNG, SVG, PDF or PBM, or as a job for a label printer (ZPL II, EPL2,
TSPL, ESC/POS), or shows it in the terminal.")

# Each package carries the licence and a Debian changelog in its doc folder.
# They are installed only for the packages (EXCLUDE_FROM_ALL: CPack names the
# components), and compressed there with the manual pages
# (debian/PreBuild.cmake).
string(TIMESTAMP KIVBCD_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(component runtime development tool)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(KIVBCD_DEB_PACKAGE ${package})
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/${package}/changelog.Debian)
  configure_file(cmake/debian/changelog.in ${changelog} @ONLY)
  install(FILES cmake/debian/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/PreBuild.cmake)

include(CPack)
