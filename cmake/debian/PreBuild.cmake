# Run by CPack after installing each package's files and before packing them.
# Debian keeps changelogs and manual pages compressed with gzip -9n (no name
# or time stamp inside, so that the same files give the same package), and
# static libraries without their debugging sections (CPack strips only
# programs and shared libraries).
file(GLOB_RECURSE kivbcd_deb_files "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS kivbcd_deb_files)
  if(file MATCHES "/changelog\\.Debian$|/man/man[1-9]/[^/]+\\.[1-9]$")
    set(command gzip -9nf ${file})
  elseif(file MATCHES "\\.a$")
    set(command strip --strip-debug --remove-section=.comment ${file})
  else()
    continue()
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${command} failed")
  endif()
endforeach()
