# Reads the version from include/kivbcd.h, the one place where it is written:
# sets KIVBCD_VERSION (MAJOR.MINOR.PATCH) for project().
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../include/kivbcd.h kivbcd_version_lines
     REGEX "^#define KIVBCD_VERSION_(MAJOR|MINOR|PATCH) +[0-9]+$")
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "KIVBCD_VERSION_${part} +([0-9]+)" kivbcd_version_match
         "${kivbcd_version_lines}")
  if(NOT kivbcd_version_match)
    message(FATAL_ERROR "include/kivbcd.h lacks #define KIVBCD_VERSION_${part}")
  endif()
  set(kivbcd_version_${part} ${CMAKE_MATCH_1})
endforeach()
set(KIVBCD_VERSION ${kivbcd_version_MAJOR}.${kivbcd_version_MINOR}.${kivbcd_version_PATCH})
unset(kivbcd_version_lines)
unset(kivbcd_version_match)
