# Writes a C++ source that holds the bytes of INPUT as the array NAME
# (namespace kivbcd::label), for fonts built into the library.
#   cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=kSymbol -P embed_file.cmake
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes a line.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
get_filename_component(source "${INPUT}" NAME)
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${source}; do not edit.\n"
"#include <cstddef>\n\n"
"namespace kivbcd::label {\n\n"
"extern const unsigned char ${NAME}[];\n"
"extern const size_t ${NAME}Size;\n\n"
"alignas(4) const unsigned char ${NAME}[] = {\n    ${bytes}\n};\n"
"const size_t ${NAME}Size = ${size};\n\n"
"}  // namespace kivbcd::label\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
