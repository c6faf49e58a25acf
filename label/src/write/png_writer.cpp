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

// The first byte from `at` on, before `end`, that differs from the byte
// `stride` before it, or `end`. The rows of a label are mostly copies of
// the row above, so their bytes are compared as one run, 64 at a time in
// vectors of 16 bytes (SSE2 here, plain words where the target has none).
// (Row by row with memcmp, the comparing was a sixth of an EAN-13's PNG;
// in words of 8 bytes it took 0.5 instructions a byte, in vectors 0.25.)
size_t NextChange(const uint8_t* bits, size_t at, size_t end, size_t stride) {
    typedef uint64_t Vector __attribute__((vector_size(16)));
    auto differ16 = [&](size_t p) {
        Vector x, y;
        std::memcpy(&x, bits + p, 16);
        std::memcpy(&y, bits + p - stride, 16);
        return x ^ y;
    };
    for (; at + 64 <= end; at += 64) {
        const Vector d = differ16(at) | differ16(at + 16) | differ16(at + 32) | differ16(at + 48);
        if ((d[0] | d[1]) != 0) break;
    }
    auto differ = [&](size_t p) {
        uint64_t x, y;
        std::memcpy(&x, bits + p, 8);
        std::memcpy(&y, bits + p - stride, 8);
        return x ^ y;
    };
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the first byte is the lowest");
    for (; at + 8 <= end; at += 8)
        if (const uint64_t d = differ(at); d != 0) return at + static_cast<size_t>(__builtin_ctzll(d)) / 8;
    for (; at < end; ++at)
        if (bits[at] != bits[at - stride]) return at;
    return end;
}

// The rows as PNG has them: each behind its filter byte, every dot `scale`
// pixels each way, the bits turned over by `flip` (in greyscale 1 is white,
// in the bitmap dark; with the palette 1 is the ink); a row the same as the
// one above is only counted.
void DistinctRows(const Bitmap& bitmap, int scale, size_t rowBytes, std::vector<uint8_t>& rows,
                  std::vector<uint32_t>& repeats, uint64_t flip) {
    KIVBCD_PER_THREAD std::vector<uint8_t> scaled;
    const size_t line = rowBytes + 1;
    const size_t stride = bitmap.stride;
    const auto height = static_cast<size_t>(bitmap.height);
    const uint8_t* bits = bitmap.bits.data();
    rows.resize(line * height);
    repeats.resize(height);
    uint32_t* count = repeats.data();
    uint8_t* to = rows.data();
    for (size_t y = 0; y < height;) {
        const uint8_t* from = bits + y * stride;
        // The row of the first change: most often the next one (a text
        // row is unlike the row above), and then without the division,
        // whose wait held up the search from that row (with it the writing
        // of an EAN-13's PNG took 4 % longer).
        const size_t change = NextChange(bits, (y + 1) * stride, height * stride, stride);
        const size_t next = change < (y + 2) * stride ? y + 1 : change / stride;
        *count++ = static_cast<uint32_t>((next - y) * static_cast<size_t>(scale));
        if (scale != 1) {
            ScaleRow(bitmap, static_cast<int>(y), scale, scaled);
            from = scaled.data();
        }
        y = next;
        to[0] = kNoFilter;
        auto copy = [&](size_t x) {
            uint64_t word;
            std::memcpy(&word, from + x, 8);
            word ^= flip;
            std::memcpy(to + 1 + x, &word, 8);
        };
        if (rowBytes >= 8) {
            for (size_t x = 0; x + 8 <= rowBytes; x += 8) copy(x);
            copy(rowBytes - 8);  // the last bytes, over some already copied
        } else {
            for (size_t x = 0; x < rowBytes; ++x) to[1 + x] = static_cast<uint8_t>(from[x] ^ flip);
        }
        to += line;
    }
    repeats.resize(static_cast<size_t>(count - repeats.data()));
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
