# Read by cpack before it installs anything: the release archive takes the
# DLL of the other bitness from that build's folder, which must have been
# built first. Without this check the install of the missing folder fails
# with a bare "No such file or directory" in a log of CPack's.
if(NOT EXISTS "${CPACK_KIVBCD_OTHER_BUILD}/Kivbcd.dll")
  message(FATAL_ERROR "the release archive needs both DLLs: build the windows-x64 and the "
                      "windows preset before the package target "
                      "(${CPACK_KIVBCD_OTHER_BUILD}/Kivbcd.dll is missing)")
endif()
