// A zlib stream (RFC 1950 around RFC 1951's deflate) written without zlib,
// the same bytes in every build: the PNG's rows and the PDF's content.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kivbcd/label.h"

namespace kivbcd::label {

// Appends the zlib stream of `size` bytes at `data` to `out`.
void AppendZlib(Bytes& out, const uint8_t* data, size_t size);

// Appends the zlib stream of a picture's rows, each `line` bytes (a PNG
// row with its filter byte): `rows` holds the `distinct` rows that differ
// from the one above, one after the other, and the picture has row r
// `repeats[r]` (at least 1) times over. A line is at most 32 KB, the
// window: a PNG's widest row (kLargestPictureSide pixels) is 4 KB.
void AppendZlibRows(Bytes& out, const uint8_t* rows, size_t line, const uint32_t* repeats,
                    size_t distinct);

// The CRC-32 of PNG chunks (and of zip, gzip): `crc` of the bytes before,
// 0 to start.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size);

}  // namespace kivbcd::label
