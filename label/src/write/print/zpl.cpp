// ZPL II: the label as graphic fields (^GF) on a format of its own size.
//
// Zebra's ZPL II Programming Guide (45541L-004 Rev. A) is the reference:
//   ^XA ... ^XZ   the start and end of a label format;
//   ^PW, ^LL      the print width and the label length, in dots;
//   ^LH0,0        the label home, which a format sent before ours may have moved;
//   ^FOx,y        the field origin, in dots from the label home;
//   ^GFA,b,c,d,data   a graphic field (p. 160): b and c the bytes of the
//                 picture, d its bytes a row, data two hex digits a byte;
//   ^PQq          the number of labels to print (p. 244).
//
// Bit sense and order: a 1 bit prints a dot, the first byte of a row holds
// its leftmost dots and the top bit of a byte the leftmost of its eight
// (the guide's "~DG" examples read so), as in our Bitmap.
//
// The data goes in whichever of two encodings is shorter:
// - ASCII hex with the guide's compression ("Alternative Data Compression
//   Scheme for ~DG and ~DB Commands", which ^GF shares): the letters G to Y
//   repeat the hex digit after them 1 to 19 times, g to z 20, 40, ... 400
//   times, and they add up ("hB" is 40 B's, "vMB" 327); a comma fills the
//   rest of the row with zeros, a colon repeats the row before. We never
//   write "!" (the rest of the row with ones): renderers disagree on it.
// - Z64 ("B64 and Z64 Encoding", p. 370): ":Z64:", the base64 of the rows
//   deflated in zlib's format, ":" and the CRC of the base64 text in four hex
//   digits.
// A ^GF field holds at most 99 999 bytes of picture, so a taller label goes
// down in several fields, one under the other.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "write/print/print.h"

// stb's deflate: header-only, so that the WebAssembly build writes the same
// jobs as the native one.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace kivbcd::label::print {

namespace {

constexpr long kLargestField = 99999;  // bytes of picture in one ^GF
constexpr char kHex[] = "0123456789ABCDEF";

// `count` copies of the hex digit `digit` in the repeat letters.
void PutRun(std::string& out, char digit, int count) {
    constexpr int kLongestRun = 419;  // "zY": 400 + 19
    while (count > 0) {
        const int take = count < kLongestRun ? count : kLongestRun;
        if (take > 1) {
            if (take / 20 > 0) out += static_cast<char>('g' + take / 20 - 1);
            if (take % 20 > 0) out += static_cast<char>('G' + take % 20 - 1);
        }
        out += digit;
        count -= take;
    }
}

void PutRow(std::string& out, const uint8_t* row, size_t bytes) {
    size_t end = bytes;
    while (end > 0 && row[end - 1] == 0) --end;
    char digit = 0;
    int count = 0;
    for (size_t i = 0; i < 2 * end; ++i) {
        const char d = kHex[(i % 2 == 0 ? row[i / 2] >> 4 : row[i / 2]) & 0xf];
        if (d == digit) {
            ++count;
            continue;
        }
        PutRun(out, digit, count);
        digit = d;
        count = 1;
    }
    PutRun(out, digit, count);
    // Whole zero bytes only: the comma pads to the end of the row byte by byte.
    if (end < bytes) out += ',';
}

std::vector<uint8_t> PackRows(const Bitmap& bitmap, int firstRow, int rows) {
    const size_t bytes = BytesPerRow(bitmap.width);
    std::vector<uint8_t> packed(bytes * static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) PackRow(bitmap, firstRow + r, packed.data() + bytes * r);
    return packed;
}

std::string Base64(const uint8_t* data, size_t size) {
    constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t n = static_cast<uint32_t>(data[i]) << 16 |
                           (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                           (i + 2 < size ? data[i + 2] : 0);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < size ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

}  // namespace

uint16_t Crc16(std::string_view text) {
    uint16_t crc = 0;
    for (const char c : text) {
        crc = static_cast<uint16_t>(crc ^ static_cast<uint8_t>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? crc << 1 ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::string ZplAscii(const Bitmap& bitmap, int firstRow, int rows) {
    const size_t bytes = BytesPerRow(bitmap.width);
    const std::vector<uint8_t> packed = PackRows(bitmap, firstRow, rows);
    std::string out;
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = packed.data() + bytes * r;
        if (r > 0 && std::equal(row, row + bytes, row - bytes))
            out += ':';
        else
            PutRow(out, row, bytes);
    }
    return out;
}

std::string ZplZ64(const Bitmap& bitmap, int firstRow, int rows) {
    std::vector<uint8_t> packed = PackRows(bitmap, firstRow, rows);
    int size = 0;
    uint8_t* deflated = stbi_zlib_compress(packed.data(), static_cast<int>(packed.size()), &size, 8);
    if (deflated == nullptr) return {};  // out of memory: the caller keeps the hex
    const std::string text = Base64(deflated, static_cast<size_t>(size));
    std::free(deflated);
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", static_cast<unsigned>(Crc16(text)));
    return ":Z64:" + text + ":" + crc;
}

Result<Bytes> WriteZpl(const Bitmap& bitmap, const PrintOptions& print, int /*dpi*/) {
    Result<Placement> placed = Place(bitmap, print);
    if (!placed) return placed.error();
    const Placement& place = placed.value();
    const long bytes = static_cast<long>(BytesPerRow(bitmap.width));
    if (bytes > kLargestField)
        return Error{ErrorKind::kOutput,
                     "a ZPL graphic row holds at most " + std::to_string(kLargestField * 8) +
                         " dots",
                     0};
    const int rowsPerField = static_cast<int>(kLargestField / bytes);

    std::string job = "^XA\n^PW" + std::to_string(place.labelWidth) + "\n^LL" +
                      std::to_string(place.labelHeight) + "\n^LH0,0\n";
    for (int first = 0; first < bitmap.height; first += rowsPerField) {
        const int rows = bitmap.height - first < rowsPerField ? bitmap.height - first : rowsPerField;
        std::string data = ZplAscii(bitmap, first, rows);
        if (std::string z64 = ZplZ64(bitmap, first, rows); !z64.empty() && z64.size() < data.size())
            data = std::move(z64);
        const std::string total = std::to_string(bytes * rows);
        job += "^FO" + std::to_string(place.x) + "," + std::to_string(place.y + first) + "^GFA," +
               total + "," + total + "," + std::to_string(bytes) + "," + data + "^FS\n";
    }
    job += "^PQ" + std::to_string(place.copies) + "\n^XZ\n";
    return Bytes(job.begin(), job.end());
}

}  // namespace kivbcd::label::print
