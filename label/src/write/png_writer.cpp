// PNG, one bit a pixel in greyscale, written without a picture library:
// the rows behind their filter bytes, compressed by the library's own
// deflate, in the chunks IHDR, pHYs, IDAT and IEND.
#include <cmath>
#include <cstring>
#include <vector>

#include "layout/bitmap.h"
#include "layout/per_thread.h"
#include "write/deflate.h"
#include "write/writers.h"

namespace kivbcd::label {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kGreyscale = 0;
constexpr uint8_t kPalette = 3;
constexpr uint8_t kNoFilter = 0;
constexpr double kInchesPerMetre = 1 / 0.0254;

void PutBigEndian(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value >> 24);
    at[1] = static_cast<uint8_t>(value >> 16);
    at[2] = static_cast<uint8_t>(value >> 8);
    at[3] = static_cast<uint8_t>(value);
}

// A chunk's length and type; its data follows, then Finish its CRC.
size_t StartChunk(Bytes& out, const char (&type)[5], uint32_t length) {
    const size_t at = out.size();
    out.resize(at + 8);
    PutBigEndian(out.data() + at, length);
    std::memcpy(out.data() + at + 4, type, 4);
    return at + 4;
}

void FinishChunk(Bytes& out, size_t typeAt) {
    const uint32_t crc = Crc32(0, out.data() + typeAt, out.size() - typeAt);
    const size_t at = out.size();
    out.resize(at + 4);
    PutBigEndian(out.data() + at, crc);
}

void AppendChunk(Bytes& out, const char (&type)[5], const uint8_t* data, uint32_t length) {
    const size_t typeAt = StartChunk(out, type, length);
    out.insert(out.end(), data, data + length);
    FinishChunk(out, typeAt);
}

// The rows as PNG has them: each behind its filter byte, every dot `scale`
// pixels each way, the bits turned over by `flip` (in greyscale 1 is white,
// in the bitmap dark; with the palette 1 is the ink); a row the same as the
// one above is only counted.
void DistinctRows(const Bitmap& bitmap, int scale, size_t rowBytes, std::vector<uint8_t>& rows,
                  std::vector<uint32_t>& repeats, uint64_t flip) {
    const size_t line = rowBytes + 1;
    rows.resize(line * static_cast<size_t>(bitmap.height));
    repeats.clear();
    std::vector<uint8_t> scaled;
    uint8_t* to = rows.data();
    for (int y = 0; y < bitmap.height; ++y) {
        const uint8_t* from = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
        if (y > 0 && std::memcmp(from, from - bitmap.stride, bitmap.stride) == 0) {
            repeats.back() += static_cast<uint32_t>(scale);
            continue;
        }
        repeats.push_back(static_cast<uint32_t>(scale));
        if (scale != 1) {
            ScaleRow(bitmap, y, scale, scaled);
            from = scaled.data();
        }
        to[0] = kNoFilter;
        size_t x = 0;
        for (; x + 8 <= rowBytes; x += 8) {
            uint64_t word;
            std::memcpy(&word, from + x, 8);
            word ^= flip;
            std::memcpy(to + 1 + x, &word, 8);
        }
        for (; x < rowBytes; ++x) to[1 + x] = static_cast<uint8_t>(from[x] ^ flip);
        to += line;
    }
}

// Colours other than black on white: still one bit a pixel, as indices into
// a palette of the ground (0) and the ink (1); a transparent ground is
// index 0 of alpha 0 (tRNS).
void AppendPalette(Bytes& out, const Options& o) {
    uint8_t palette[6];
    const uint32_t colours[2] = {o.background.value_or(0xFFFFFF), o.foreground};
    for (int i = 0; i < 6; ++i)
        palette[i] = static_cast<uint8_t>(colours[i / 3] >> (16 - 8 * (i % 3)));
    AppendChunk(out, "PLTE", palette, sizeof palette);
    const uint8_t clear = 0;
    if (!o.background) AppendChunk(out, "tRNS", &clear, 1);
}

}  // namespace

bool CanWritePng() { return true; }

std::optional<Error> AppendPng(Bytes& out, const Label& label) {
    if (auto error = CheckPictureSize(label)) return error;
    const int scale = label.options.scale;
    const auto width = static_cast<uint32_t>(label.bitmap.width * scale);
    const auto height = static_cast<uint32_t>(label.bitmap.height * scale);
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    KIVBCD_PER_THREAD std::vector<uint8_t> rows;
    KIVBCD_PER_THREAD std::vector<uint32_t> repeats;
    const bool palette = !BlackOnWhite(label.options);
    DistinctRows(label.bitmap, scale, rowBytes, rows, repeats, palette ? 0 : ~uint64_t{0});

    out.insert(out.end(), std::begin(kSignature), std::end(kSignature));
    uint8_t header[13];
    PutBigEndian(header, width);
    PutBigEndian(header + 4, height);
    // Deflate, filters, no interlace.
    const uint8_t depthAndKind[5] = {1, palette ? kPalette : kGreyscale, 0, 0, 0};
    std::memcpy(header + 8, depthAndKind, 5);
    AppendChunk(out, "IHDR", header, sizeof header);
    // The resolution in pixels a metre, so that printing programs size the
    // picture as the printer would.
    uint8_t resolution[9];
    const auto perMetre =
        static_cast<uint32_t>(std::lround(label.options.dpi * scale * kInchesPerMetre));
    PutBigEndian(resolution, perMetre);
    PutBigEndian(resolution + 4, perMetre);
    resolution[8] = 1;  // the unit is the metre
    if (palette) AppendPalette(out, label.options);
    AppendChunk(out, "pHYs", resolution, sizeof resolution);
    const size_t lengthAt = out.size();
    const size_t typeAt = StartChunk(out, "IDAT", 0);
    AppendZlibRows(out, rows.data(), rowBytes + 1, repeats.data(), repeats.size());
    PutBigEndian(out.data() + lengthAt, static_cast<uint32_t>(out.size() - typeAt - 4));
    FinishChunk(out, typeAt);
    FinishChunk(out, StartChunk(out, "IEND", 0));
    return std::nullopt;
}

Result<Bytes> WritePng(const Label& label) {
    Bytes out;
    if (auto error = AppendPng(out, label)) return *std::move(error);
    return out;
}

}  // namespace kivbcd::label
