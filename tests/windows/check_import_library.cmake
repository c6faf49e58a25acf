# Fails unless the Visual C++ import library LIBRARY holds exactly one short
# import of code from Kivbcd.dll for each export of the .def file DEF, under
# the symbols a Visual C++ caller links against, importing the plain name:
# on x86 (BITS 32) _Bcd_GetBarcode@4 and __imp__Bcd_GetBarcode@4 with the
# name undecorated (Bcd_GetBarcode), on x64 Bcd_GetBarcode and
# __imp_Bcd_GetBarcode imported by that name. READOBJ is llvm-readobj.
execute_process(COMMAND ${READOBJ} ${LIBRARY} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READOBJ} failed on ${LIBRARY}")
endif()

# One entry a member: "File: Kivbcd.dll", "Format: COFF-import-file", ...
string(REGEX MATCHALL "File: [^\n]+\nFormat: COFF-import-file\n[^\n]+\n[^\n]+\n[^\n]+\n[^\n]+"
       imports "${listing}")
file(STRINGS ${DEF} exports REGEX "^[ \t]+Bcd_")
list(TRANSFORM exports STRIP)
list(LENGTH imports import_count)
list(LENGTH exports export_count)
if(NOT import_count EQUAL export_count OR export_count EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} has ${import_count} imports, ${DEF} ${export_count} exports")
endif()

foreach(export IN LISTS exports)
  if(BITS EQUAL 32)
    set(expected "File: Kivbcd.dll\nFormat: COFF-import-file\nType: code\nName type: undecorate\n"
                 "Symbol: __imp__${export}\nSymbol: _${export}")
  else()
    set(expected "File: Kivbcd.dll\nFormat: COFF-import-file\nType: code\nName type: name\n"
                 "Symbol: __imp_${export}\nSymbol: ${export}")
  endif()
  string(CONCAT expected ${expected})
  list(FIND imports "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${LIBRARY} lacks the import\n${expected}\nIt holds:\n${imports}")
  endif()
endforeach()
message(STATUS "${LIBRARY}: ${export_count} imports from Kivbcd.dll by their plain names")
