# Kivbcd.dll: the library as a 32-bit Windows DLL.
#
# The six functions are __stdcall and exported under their plain names
# (Bcd_GetBarcode, not _Bcd_GetBarcode@4): src/kivbcd.def lists the decorated
# names and --kill-at strips the suffix from the export table. The objects
# carry no __declspec(dllexport) (KIVBCD_DEF_EXPORTS), or the linker would
# export every function a second time under its decorated name.
if(NOT WIN32)
  return()
endif()

set_target_properties(kivbcd PROPERTIES
  PREFIX ""
  OUTPUT_NAME Kivbcd
  ARCHIVE_OUTPUT_NAME kivbcd)

if(MINGW)
  set(KIVBCD_DEF_FILE ${CMAKE_CURRENT_SOURCE_DIR}/src/kivbcd.def)
  target_compile_definitions(kivbcd_objects PRIVATE KIVBCD_DEF_EXPORTS)
  target_sources(kivbcd PRIVATE ${KIVBCD_DEF_FILE})

  # -static links libgcc, libstdc++ and winpthread in: the DLL needs only
  # KERNEL32 and msvcrt.
  target_link_options(kivbcd PRIVATE -static "LINKER:--kill-at")

  # The import library that the linker writes under --kill-at lacks the
  # decorated names a __stdcall caller links against; dlltool makes one that
  # has them and imports by the plain names.
  if(NOT CMAKE_DLLTOOL)
    find_program(CMAKE_DLLTOOL dlltool REQUIRED)
  endif()
  add_custom_command(TARGET kivbcd POST_BUILD
    COMMAND ${CMAKE_DLLTOOL} --kill-at --input-def ${KIVBCD_DEF_FILE}
            --dllname $<TARGET_FILE_NAME:kivbcd> --output-lib $<TARGET_LINKER_FILE_NAME:kivbcd>
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:kivbcd>
    COMMENT "Import library $<TARGET_LINKER_FILE_NAME:kivbcd>"
    VERBATIM)
else()
  message(WARNING "Kivbcd.dll exports the plain names only when built with MinGW-w64 "
                  "(cmake/toolchain-i686-w64-mingw32.cmake)")
endif()

if(CMAKE_CROSSCOMPILING AND KIVBCD_BUILD_TESTS)
  # The tests run under Wine, in a prefix inside the build folder. Its server
  # must be running before the first test (see .ci/windows.sh): the first
  # Wine process otherwise starts Wine's services, which keep CTest's output
  # pipe open. The tests are listed when CTest starts, not while building, so
  # that building needs no Wine.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    find_program(KIVBCD_WINE wine)
    if(KIVBCD_WINE)
      set(KIVBCD_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix of the tests")
      set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KIVBCD_WINEPREFIX} WINEARCH=win32
          WINEDEBUG=-all ${KIVBCD_WINE})
    endif()
  endif()
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

  # No GoogleTest is built for MinGW: build it from the sources of Debian's
  # googletest package and let find_package(GTest) take these targets.
  set(KIVBCD_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
  if(NOT EXISTS ${KIVBCD_GTEST_SOURCE_DIR}/CMakeLists.txt)
    message(FATAL_ERROR "the Windows tests need the GoogleTest sources (Debian googletest) "
                        "in KIVBCD_GTEST_SOURCE_DIR")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${KIVBCD_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake
       "# GoogleTest is built in this project (cmake/Windows.cmake).\n")
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config-version.cmake
       "set(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
endif()
