# Fails unless the shared library's dynamic symbol table defines exactly the
# six exported functions.
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" name "${line}")
  # The version node that the version script adds is not a function.
  if(NOT name MATCHES "^(KIVBCD|VERS)")
    list(APPEND names ${name})
  endif()
endforeach()
list(SORT names)
set(expected Bcd_CheckData Bcd_CheckDataLength Bcd_CheckProtocol Bcd_GetBarcode
             Bcd_GetControlParam Bcd_GetProtocolLimit)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports are [${names}], expected [${expected}]")
endif()
