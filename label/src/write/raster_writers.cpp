// PBM and PNG, one bit a pixel, written without a picture library: PNG
// needs only zlib for its deflate stream and check sums.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "layout/bitmap.h"
#include "write/writers.h"

#if KIVBCD_LABEL_PNG
#include <zlib.h>
#endif

namespace kivbcd::label {

namespace {

void Append(Bytes& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void Append(Bytes& out, std::string_view text) { Append(out, text.data(), text.size()); }

int PixelsWide(const Label& label) { return label.bitmap.width * label.options.scale; }
int PixelsHigh(const Label& label) { return label.bitmap.height * label.options.scale; }

}  // namespace

Result<Bytes> WritePbm(const Label& label) {
    if (auto error = CheckPictureSize(label)) return *std::move(error);
    const int scale = label.options.scale;
    Bytes out;
    Append(out, "P4\n" + std::to_string(PixelsWide(label)) + " " +
                    std::to_string(PixelsHigh(label)) + "\n");
    std::vector<uint8_t> row;
    out.reserve(out.size() + (static_cast<size_t>(PixelsWide(label)) + 7) / 8 *
                                 static_cast<size_t>(PixelsHigh(label)));
    for (int y = 0; y < label.bitmap.height; ++y) {
        ScaleRow(label.bitmap, y, scale, row);
        for (int k = 0; k < scale; ++k) Append(out, row.data(), row.size());
    }
    return out;
}

#if KIVBCD_LABEL_PNG

namespace {

void AppendBigEndian(Bytes& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    Append(out, bytes, 4);
}

// A chunk: length, type, data and the CRC of type and data.
void AppendChunk(Bytes& out, const char type[4], const Bytes& data) {
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    Append(out, type, 4);
    Append(out, data.data(), data.size());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    AppendBigEndian(out, static_cast<uint32_t>(crc));
}

// One deflate stream a thread, reset for every picture of the same window:
// setting one up allocates and clears its window and hash table, more work
// than compressing a label. The window is the smallest that holds the whole
// picture: a single EAN-13 PNG spent 145 000 of its 926 000 instructions
// clearing the default 32 KB window and table (and one of eight rows slides
// too often: 944 000).
// The fastest level: on a batch of 10 000 EAN-13 PNGs deflate takes 0.39 s
// of processor time in place of the default level's 0.71 s, for files 9 %
// larger.
class ThreadDeflater {
public:
    ThreadDeflater() { std::memset(&z_, 0, sizeof z_); }
    ~ThreadDeflater() { End(); }
    ThreadDeflater(const ThreadDeflater&) = delete;
    ThreadDeflater& operator=(const ThreadDeflater&) = delete;

    // The stream for `size` bytes of rows, reset; nullptr when zlib fails.
    z_stream* For(size_t size) {
        int windowBits = 9;  // zlib's smallest
        while (windowBits < 15 && (size_t{1} << windowBits) < size) ++windowBits;
        if (windowBits == windowBits_) return deflateReset(&z_) == Z_OK ? &z_ : nullptr;
        End();
        const int memLevel = std::max(1, windowBits - 7);  // a hash entry a byte of window
        if (deflateInit2(&z_, Z_BEST_SPEED, Z_DEFLATED, windowBits, memLevel,
                         Z_DEFAULT_STRATEGY) != Z_OK)
            return nullptr;
        windowBits_ = windowBits;
        return &z_;
    }

private:
    void End() {
        if (windowBits_ != 0) deflateEnd(&z_);
        windowBits_ = 0;
    }
    z_stream z_;
    int windowBits_ = 0;
};

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint8_t kGreyscale = 0;
constexpr double kInchesPerMetre = 1 / 0.0254;

}  // namespace

Result<Bytes> WritePngWithZlib(const Label& label) {
    if (auto error = CheckPictureSize(label)) return *std::move(error);
    const int scale = label.options.scale;
    const auto width = static_cast<uint32_t>(PixelsWide(label));
    const auto height = static_cast<uint32_t>(PixelsHigh(label));

    Bytes header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    const uint8_t depthAndKind[5] = {1, kGreyscale, 0, 0, 0};  // deflate, no filter, no interlace
    Append(header, depthAndKind, 5);

    // The resolution in pixels a metre, so that printing programs size the
    // picture as the printer would.
    Bytes resolution;
    const auto perMetre =
        static_cast<uint32_t>(std::lround(label.options.dpi * scale * kInchesPerMetre));
    AppendBigEndian(resolution, perMetre);
    AppendBigEndian(resolution, perMetre);
    resolution.push_back(1);  // the unit is the metre

    // Rows with filter type 0; in greyscale 1 is white, so the dark bits of
    // the bitmap are turned over.
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    thread_local ThreadDeflater deflater;
    z_stream* stream = deflater.For((rowBytes + 1) * height);
    if (stream == nullptr)
        return Error{ErrorKind::kOutput, "zlib: cannot start the deflate stream", 0};
    z_stream& z = *stream;
    Bytes compressed(deflateBound(&z, static_cast<uLong>((rowBytes + 1) * height)));
    z.next_out = compressed.data();
    z.avail_out = static_cast<uInt>(compressed.size());
    std::vector<uint8_t> row;
    std::vector<uint8_t> line(rowBytes + 1, 0);
    int status = Z_OK;
    for (int y = 0; y < label.bitmap.height && status == Z_OK; ++y) {
        ScaleRow(label.bitmap, y, scale, row);
        for (size_t i = 0; i < rowBytes; ++i) line[i + 1] = static_cast<uint8_t>(~row[i]);
        for (int k = 0; k < scale && status == Z_OK; ++k) {
            z.next_in = line.data();
            z.avail_in = static_cast<uInt>(line.size());
            status = deflate(&z, Z_NO_FLUSH);
        }
    }
    if (status == Z_OK) status = deflate(&z, Z_FINISH);
    if (status != Z_STREAM_END)
        return Error{ErrorKind::kOutput, "zlib: the picture could not be compressed", 0};
    const size_t compressedSize = z.total_out;
    compressed.resize(compressedSize);

    Bytes out;
    out.reserve(compressedSize + 128);
    Append(out, kSignature, sizeof kSignature);
    AppendChunk(out, "IHDR", header);
    AppendChunk(out, "pHYs", resolution);
    AppendChunk(out, "IDAT", compressed);
    AppendChunk(out, "IEND", Bytes());
    return out;
}

#endif

}  // namespace kivbcd::label
