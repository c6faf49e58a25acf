# Run by CPack after installing the release archive's files and before
# packing them: both DLLs must be there, or the build of the other bitness
# was missing.
foreach(arch x86 x64)
  if(NOT EXISTS "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${arch}/Kivbcd.dll")
    message(FATAL_ERROR "the release archive lacks ${arch}/Kivbcd.dll: build both the windows "
                        "and the windows-x64 preset before the package target")
  endif()
endforeach()
