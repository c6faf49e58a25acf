// The PNG writer on random labels of every symbology, at random sizes,
// rotations and scales: decoded by zlib, the file has the pixels of the
// label's PBM, and its resolution; drawn and written into a label and
// bytes that still hold the one before, it is the same file. (Before the writer over zlib was
// removed, this test compared the two files' pixels the same way.)
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "random_labels.h"
#include "write/writers.h"

namespace kivbcd::label {
namespace {

uint32_t BigEndian(const uint8_t* b) {
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// A 1-bit greyscale PNG decoded: its size, resolution and one byte a pixel
// (1 white); empty when the file is broken.
struct Decoded {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t perMetre = 0;
    std::vector<uint8_t> pixels;
};

Decoded Decode(const Bytes& png) {
    Decoded d;
    Bytes idat;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(png.data() + at);
        if (at + 12 + length > png.size()) return {};
        if (crc32(0L, png.data() + at + 4, length + 4) != BigEndian(png.data() + at + 8 + length))
            return {};
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        const uint8_t* data = png.data() + at + 8;
        if (type == "IHDR") {
            d.width = BigEndian(data);
            d.height = BigEndian(data + 4);
            if (data[8] != 1 || data[9] != 0) return {};
        } else if (type == "pHYs") {
            d.perMetre = BigEndian(data);
        } else if (type == "IDAT") {
            idat.insert(idat.end(), data, data + length);
        }
        at += 12 + length;
    }
    const size_t rowBytes = (size_t(d.width) + 7) / 8;
    Bytes rows((rowBytes + 1) * d.height);
    uLongf size = uLongf(rows.size());
    if (uncompress(rows.data(), &size, idat.data(), uLong(idat.size())) != Z_OK ||
        size != rows.size())
        return {};
    // The filters, at one byte a pixel's left neighbour (1 bit a pixel).
    Bytes above(rowBytes, 0);
    Bytes row(rowBytes);
    for (size_t y = 0; y < d.height; ++y) {
        const uint8_t* in = rows.data() + y * (rowBytes + 1);
        for (size_t i = 0; i < rowBytes; ++i) {
            const int a = i > 0 ? row[i - 1] : 0;
            const int b = above[i];
            const int c = i > 0 ? above[i - 1] : 0;
            int predicted = 0;
            switch (in[0]) {
                case 0: break;
                case 1: predicted = a; break;
                case 2: predicted = b; break;
                case 3: predicted = (a + b) / 2; break;
                case 4: {
                    const int p = a + b - c;
                    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    break;
                }
                default: return {};
            }
            row[i] = static_cast<uint8_t>(in[1 + i] + predicted);
        }
        for (size_t x = 0; x < d.width; ++x) d.pixels.push_back((row[x / 8] >> (7 - x % 8)) & 1);
        above = row;
    }
    return d;
}

TEST(PngWriter, ThePixelsOfThePbmOnRandomLabels) {
    std::mt19937 rng(20270104);
    Label reused;
    Bytes reusedBytes;
    for (const SymbologyInfo& s : Symbologies()) {
        SCOPED_TRACE(s.name);
        int made = 0;
        for (int k = 0; k < 40; ++k) {
            Options options;
            if (s.width) options.widthIndex = int(rng() % 4);
            options.scale = 1 + int(rng() % 3);
            options.rotate = 90 * int(rng() % 4);
            options.text = rng() % 5 != 0;
            options.barReduction = int(rng() % 2);
            options.dpi = rng() % 2 != 0 ? 203 : 300;
            if (rng() % 3 == 0) options.height = 20 + int(rng() % 80);
            if (rng() % 3 == 0) options.quietZone = int(rng() % 12);
            const std::string data = RandomData(s.name, rng);
            const Result<Label> label = Render(s.name, data, options);
            if (!label) continue;  // a check digit or a length the symbology refuses
            ++made;
            SCOPED_TRACE(data);
            const Bytes file = Write(label.value(), Format::kPng).value();
            ASSERT_FALSE(RenderInto(reused, s.name, data, options));
            ASSERT_EQ(reused.bitmap.bits, label.value().bitmap.bits);
            ASSERT_FALSE(WriteInto(reusedBytes, reused, Format::kPng));
            ASSERT_EQ(reusedBytes, file);
            const Decoded png = Decode(file);
            const Bytes pbm = Write(label.value(), Format::kPbm).value();
            const size_t width = size_t(label.value().Width() * options.scale);
            const size_t height = size_t(label.value().Height() * options.scale);
            ASSERT_EQ(png.width, width);
            ASSERT_EQ(png.height, height);
            ASSERT_EQ(png.perMetre, uint32_t(std::lround(options.dpi * options.scale / 0.0254)));
            ASSERT_EQ(png.pixels.size(), width * height);
            const size_t rowsAt = pbm.size() - (width + 7) / 8 * height;
            for (size_t y = 0; y < height; ++y)
                for (size_t x = 0; x < width; ++x) {
                    const uint8_t byte = pbm[rowsAt + y * ((width + 7) / 8) + x / 8];
                    ASSERT_EQ(png.pixels[y * width + x], 1 - ((byte >> (7 - x % 8)) & 1)) << x << " " << y;
                }
        }
        EXPECT_GE(made, 20);
    }
}

}  // namespace
}  // namespace kivbcd::label
