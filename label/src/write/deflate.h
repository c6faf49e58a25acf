// A zlib stream (RFC 1950 around RFC 1951's deflate) written without zlib,
// the same bytes in every build: the PNG's rows and the PDF's content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivbcd/label.h"

namespace kivbcd::label {

// Appends the zlib stream of `size` bytes at `data` to `out`. `rowBytes`,
// when not 0, is the length of a picture's row (its filter byte included):
// the row above is then where a match is looked for first.
void AppendZlib(Bytes& out, const uint8_t* data, size_t size, size_t rowBytes);

// The CRC-32 of PNG chunks (and of zip, gzip): `crc` of the bytes before,
// 0 to start.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace kivbcd::label
