# What `cmake --install` installs. Elsewhere than on Windows: the shared and
# the static library, the header, a CMake package and a pkg-config file, all
# of which find their files from where they are, so that the tree can be
# installed under any prefix, unpacked from the Debian packages into any
# root, or moved. The components name the Debian packages they go to:
# runtime (libkivbcd1), development (libkivbcd-dev) and tool (kivbcd, set
# around tools/ in the top-level CMakeLists.txt).
#
# On Windows: the release folder a caller unpacks, the DLL and its import
# libraries in x86/ or x64/ by the bitness of the build, the header, a README
# for Windows callers, the licence and the changelog.

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(KIVBCD_WINDOWS_ARCH x64)
  else()
    set(KIVBCD_WINDOWS_ARCH x86)
  endif()
  install(TARGETS kivbcd
    RUNTIME DESTINATION ${KIVBCD_WINDOWS_ARCH}
    ARCHIVE DESTINATION ${KIVBCD_WINDOWS_ARCH})
  install(FILES ${KIVBCD_WINDOWS_INSTALL_FILES} DESTINATION ${KIVBCD_WINDOWS_ARCH})
  install(FILES include/kivbcd.h DESTINATION include)
  install(FILES LICENSE CHANGELOG.md docs/windows/README.md DESTINATION .)
  return()
endif()

set(KIVBCD_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kivbcd)
set(KIVBCD_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS kivbcd EXPORT KivbcdTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
          NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS kivbcd_static EXPORT KivbcdTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES include/kivbcd.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES include/kivbcd/refusal.h include/kivbcd/core.hpp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/kivbcd COMPONENT development)

install(EXPORT KivbcdTargets NAMESPACE Kivbcd:: DESTINATION ${KIVBCD_CMAKE_DIR}
  COMPONENT development)
# The pkg-config files name their prefix from their own folder
# (${pcfiledir}, which pkg-config fills in), unless the install folders were
# given as full paths.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(KIVBCD_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(KIVBCD_PC_LIBDIR ${CMAKE_INSTALL_FULL_LIBDIR})
  set(KIVBCD_PC_INCLUDEDIR ${CMAKE_INSTALL_FULL_INCLUDEDIR})
else()
  file(RELATIVE_PATH KIVBCD_PC_PREFIX /root/${KIVBCD_PKGCONFIG_DIR} /root)
  string(REGEX REPLACE "/$" "" KIVBCD_PC_PREFIX "${KIVBCD_PC_PREFIX}")
  set(KIVBCD_PC_PREFIX "\${pcfiledir}/${KIVBCD_PC_PREFIX}")
  set(KIVBCD_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
  set(KIVBCD_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
function(kivbcd_install_pc_file name)
  configure_file(cmake/${name}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${name}.pc DESTINATION ${KIVBCD_PKGCONFIG_DIR}
    COMPONENT development)
endfunction()
kivbcd_install_pc_file(kivbcd)

# The label library, where it is built: static, over the core's static
# library (whose C++ interface, kivbcd/core.hpp, the shared library does not
# export), with the libraries it was built with (zlib, for PNG) carried to its
# users by the pkg-config file and the CMake package. A library it comes to need is named
# here, with the command that finds it (the config file runs it).
if(TARGET kivbcd_label)
  set_target_properties(kivbcd_label PROPERTIES EXPORT_NAME label)
  install(TARGETS kivbcd_label EXPORT KivbcdLabelTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(DIRECTORY label/include/kivbcd DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    COMPONENT development)
  set(KIVBCD_LABEL_REQUIRES)
  get_target_property(kivbcd_label_links kivbcd_label LINK_LIBRARIES)
  foreach(link IN LISTS kivbcd_label_links)
    if(link STREQUAL "ZLIB::ZLIB")
      list(APPEND KIVBCD_LABEL_REQUIRES zlib)
      list(APPEND KIVBCD_LABEL_DEPENDENCIES "find_package(ZLIB QUIET)" ZLIB_FOUND)
    elseif(NOT link MATCHES "^(kivbcd_static|\\$<BUILD_INTERFACE:.*>)$")
      message(FATAL_ERROR "cmake/Install.cmake: the installed label library would need ${link}; "
                          "say there how its users get it")
    endif()
  endforeach()
  list(JOIN KIVBCD_LABEL_REQUIRES " " KIVBCD_LABEL_REQUIRES)
  kivbcd_install_pc_file(kivbcd-label)
  install(EXPORT KivbcdLabelTargets NAMESPACE Kivbcd:: DESTINATION ${KIVBCD_CMAKE_DIR}
    COMPONENT development)
endif()

# The package config file, written after the label library's dependencies
# (above) are known. It gives the core always, and Kivbcd::label (the
# component "label") where its dependencies are found, so that a user of the
# core alone needs none of them.
include(CMakePackageConfigHelpers)
configure_package_config_file(cmake/KivbcdConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/KivbcdConfig.cmake
  INSTALL_DESTINATION ${KIVBCD_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/KivbcdConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KivbcdConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/KivbcdConfigVersion.cmake
  DESTINATION ${KIVBCD_CMAKE_DIR} COMPONENT development)
