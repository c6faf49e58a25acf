# Kivbcd.dll: the library as a Windows DLL, 32-bit (x86) or 64-bit (x64) by
# the toolchain.
#
# The six functions are exported under their plain names (Bcd_GetBarcode). On
# x86 they are __stdcall: src/kivbcd.def lists the decorated names
# (Bcd_GetBarcode@4) and --kill-at strips the suffix from the export table;
# on x64 there is one calling convention and no decoration, and the .def file
# is the same list without the suffixes. The objects carry no
# __declspec(dllexport) (KIVBCD_DEF_EXPORTS), or the linker would export
# every function a second time under its decorated name.
#
# Beside the DLL: its version resource, the MinGW import library
# (libkivbcd.dll.a), the Visual C++ import library (kivbcd.lib) and the .def
# file, all of which go into the release archive (cmake/Install.cmake).
if(NOT WIN32)
  return()
endif()

set_target_properties(kivbcd PROPERTIES
  PREFIX ""
  OUTPUT_NAME Kivbcd
  ARCHIVE_OUTPUT_NAME kivbcd)

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(KIVBCD_WINDOWS_BITS 64)
else()
  set(KIVBCD_WINDOWS_BITS 32)
endif()

# The version resource, from the project's version (that is, the header's).
enable_language(RC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/kivbcd.rc.in ${CMAKE_BINARY_DIR}/kivbcd.rc @ONLY)
target_sources(kivbcd PRIVATE ${CMAKE_BINARY_DIR}/kivbcd.rc)

# The .def file of this build's DLL, as the archive ships it.
set(KIVBCD_DEF_FILE ${CMAKE_BINARY_DIR}/kivbcd.def)
if(KIVBCD_WINDOWS_BITS EQUAL 32)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/src/kivbcd.def ${KIVBCD_DEF_FILE} COPYONLY)
else()
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/src/kivbcd.def kivbcd_def_lines REGEX "^[^;]")
  list(TRANSFORM kivbcd_def_lines REPLACE "@[0-9]+$" "")
  list(JOIN kivbcd_def_lines "\n" kivbcd_def_lines)
  set(kivbcd_def_comment "; Exports of the 64-bit Kivbcd.dll: the six functions, plain names.")
  file(CONFIGURE OUTPUT ${KIVBCD_DEF_FILE} CONTENT "${kivbcd_def_comment}\n${kivbcd_def_lines}\n")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/src/kivbcd.def)

if(MINGW)
  target_compile_definitions(kivbcd_objects PRIVATE KIVBCD_DEF_EXPORTS)
  target_sources(kivbcd PRIVATE ${KIVBCD_DEF_FILE})

  # -static links libgcc, libstdc++ and winpthread in: the DLL needs only
  # KERNEL32 and msvcrt.
  # A release DLL is linked stripped, so that the tests run on the very file
  # that the release archive ships.
  target_link_options(kivbcd PRIVATE -static $<$<CONFIG:Release,MinSizeRel>:-s>)
  if(KIVBCD_WINDOWS_BITS EQUAL 32)
    target_link_options(kivbcd PRIVATE "LINKER:--kill-at")
  endif()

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

  # The import library of Visual C++ (and of clang-cl), in the short import
  # format that Microsoft's linker reads. On x86 its symbols are the
  # decorated names a __stdcall caller links against (_Bcd_GetBarcode@4), and
  # -k makes each import the undecorated export (Bcd_GetBarcode).
  find_program(KIVBCD_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15)
  if(KIVBCD_LLVM_DLLTOOL)
    if(KIVBCD_WINDOWS_BITS EQUAL 32)
      set(kivbcd_llvm_dlltool_flags -m i386 -k)
    else()
      set(kivbcd_llvm_dlltool_flags -m i386:x86-64)
    endif()
    set(KIVBCD_VISUAL_CPP_LIB $<TARGET_LINKER_FILE_DIR:kivbcd>/kivbcd.lib)
    add_custom_command(TARGET kivbcd POST_BUILD
      COMMAND ${KIVBCD_LLVM_DLLTOOL} ${kivbcd_llvm_dlltool_flags} -d ${KIVBCD_DEF_FILE}
              -D $<TARGET_FILE_NAME:kivbcd> -l ${KIVBCD_VISUAL_CPP_LIB}
      COMMENT "Visual C++ import library kivbcd.lib"
      VERBATIM)
    set(KIVBCD_WINDOWS_INSTALL_FILES ${KIVBCD_VISUAL_CPP_LIB} ${KIVBCD_DEF_FILE})
  else()
    message(WARNING "no llvm-dlltool (Debian llvm): kivbcd.lib, the Visual C++ import library, "
                    "is not made")
    set(KIVBCD_WINDOWS_INSTALL_FILES ${KIVBCD_DEF_FILE})
  endif()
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
  # The 64-bit DLL runs under Wine's 64-bit loader (Debian wine64) in a
  # 64-bit prefix.
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    if(KIVBCD_WINDOWS_BITS EQUAL 64)
      find_program(KIVBCD_WINE wine64 PATHS /usr/lib/wine)
      set(kivbcd_winearch win64)
    else()
      find_program(KIVBCD_WINE wine)
      set(kivbcd_winearch win32)
    endif()
    if(KIVBCD_WINE)
      set(KIVBCD_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix of the tests")
      set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KIVBCD_WINEPREFIX}
          WINEARCH=${kivbcd_winearch} WINEDEBUG=-all ${KIVBCD_WINE})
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
