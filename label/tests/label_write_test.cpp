// The writers to memory: PBM and PNG bit for bit against the bitmap, with
// the PNG's chunks and resolution; SVG and PDF well begun and ended; the
// formats by name and extension; a picture too large refused.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "made.h"

namespace kivbcd::label {
namespace {

uint32_t BigEndian(const Bytes& b, size_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

struct Chunk {
    std::string type;
    Bytes data;
};

// The chunks of a PNG, each CRC checked; empty when the file is broken.
std::vector<Chunk> Chunks(const Bytes& png) {
    const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return {};
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = BigEndian(png, at);
        if (at + 12 + length > png.size()) return {};
        const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
        if (crc != BigEndian(png, at + 8 + length)) return {};
        chunks.push_back({std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                          Bytes(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length))});
        at += 12 + length;
    }
    return chunks;
}

TEST(Png, OneBitGreyWithItsResolutionAndTheBitmapsDots) {
    for (const int scale : {1, 3}) {
        SCOPED_TRACE(scale);
        Options options;
        options.scale = scale;
        options.dpi = 300;
        const Label label = Made("ean13", "400638133393", options);
        const Bytes png = Write(label, Format::kPng).value();
        const std::vector<Chunk> chunks = Chunks(png);
        ASSERT_EQ(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        const int width = label.Width() * scale;
        const int height = label.Height() * scale;
        EXPECT_EQ(BigEndian(chunks[0].data, 0), uint32_t(width));
        EXPECT_EQ(BigEndian(chunks[0].data, 4), uint32_t(height));
        EXPECT_EQ(chunks[0].data[8], 1);  // bit depth
        EXPECT_EQ(chunks[0].data[9], 0);  // greyscale
        EXPECT_EQ(chunks[1].type, "pHYs");
        EXPECT_EQ(BigEndian(chunks[1].data, 0), uint32_t(std::lround(300 * scale / 0.0254)));
        EXPECT_EQ(BigEndian(chunks[1].data, 4), uint32_t(std::lround(300 * scale / 0.0254)));
        EXPECT_EQ(chunks[1].data[8], 1);  // metres
        EXPECT_EQ(chunks[2].type, "IDAT");
        EXPECT_EQ(chunks[3].type, "IEND");
        const size_t rowBytes = (size_t(width) + 7) / 8;
        Bytes rows((rowBytes + 1) * size_t(height));
        uLongf size = uLongf(rows.size());
        ASSERT_EQ(uncompress(rows.data(), &size, chunks[2].data.data(), uLong(chunks[2].data.size())),
                  Z_OK);
        ASSERT_EQ(size, rows.size());
        for (int y = 0; y < height; ++y) {
            ASSERT_EQ(rows[size_t(y) * (rowBytes + 1)], 0) << "filter of row " << y;
            for (int x = 0; x < width; ++x) {
                const uint8_t byte = rows[size_t(y) * (rowBytes + 1) + 1 + size_t(x) / 8];
                const bool white = (byte >> (7 - x % 8)) & 1;
                ASSERT_EQ(!white, label.bitmap.Dark(x / scale, y / scale)) << x << " " << y;
            }
        }
    }
}

TEST(Pbm, HeaderAndTheBitmapsRows) {
    Options options;
    options.scale = 2;
    const Label label = Made("code128", "PBM", options);
    const Bytes pbm = Write(label, Format::kPbm).value();
    const std::string header =
        "P4\n" + std::to_string(label.Width() * 2) + " " + std::to_string(label.Height() * 2) + "\n";
    ASSERT_EQ(std::string(pbm.begin(), pbm.begin() + long(header.size())), header);
    const size_t rowBytes = (size_t(label.Width()) * 2 + 7) / 8;
    ASSERT_EQ(pbm.size(), header.size() + rowBytes * size_t(label.Height()) * 2);
    for (int y = 0; y < label.Height() * 2; ++y)
        for (int x = 0; x < label.Width() * 2; ++x) {
            const uint8_t byte = pbm[header.size() + size_t(y) * rowBytes + size_t(x) / 8];
            ASSERT_EQ(((byte >> (7 - x % 8)) & 1) == 1, label.bitmap.Dark(x / 2, y / 2));
        }
}

TEST(Vector, SvgAndPdfAreWholeDocumentsOfTheRotatedSize) {
    Options options;
    options.rotate = 90;
    options.dpi = 72;  // one dot a point
    const Label label = Made("ean8", "1234567", options);
    const Bytes svg = Write(label, Format::kSvg).value();
    const std::string text(svg.begin(), svg.end());
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("width=\"" + std::to_string(label.Width()) + "pt\""), std::string::npos)
        << text.substr(0, 300);
    EXPECT_NE(text.rfind("</svg>"), std::string::npos);
    const Bytes pdf = Write(label, Format::kPdf).value();
    const std::string document(pdf.begin(), pdf.end());
    EXPECT_EQ(document.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(document.rfind("%%EOF"), std::string::npos);
}

TEST(Write, TooLargeAPictureIsRefusedAndPrinterFormatsWaitForTheirWriters) {
    Options options;
    options.scale = 64;
    const Label label = Made("code128", "A long enough label", options);
    for (const Format format : {Format::kPng, Format::kPbm}) {
        const Result<Bytes> written = Write(label, format);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, ErrorKind::kOutput);
        EXPECT_NE(Describe(written.error(), Spelling::kService).find("more than 32767 a side"), std::string::npos);
        // Into the caller's bytes: refused alike, the bytes left as they were.
        Bytes kept = {1, 2, 3};
        const std::optional<Error> error = WriteInto(kept, label, format);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, ErrorKind::kOutput);
        EXPECT_EQ(kept, (Bytes{1, 2, 3}));
    }
    for (const Format format : {Format::kZpl, Format::kEpl, Format::kTspl, Format::kEscPos}) {
        if (CanWrite(format)) continue;
        const Result<Bytes> written = Write(label, format);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().kind, ErrorKind::kOutput);
    }
}

TEST(Formats, ByNameAndByExtension) {
    struct Case {
        const char* name;
        Format format;
        const char* media;
    };
    const Case kCases[] = {
        {"png", Format::kPng, "image/png"},          {"svg", Format::kSvg, "image/svg+xml"},
        {"pdf", Format::kPdf, "application/pdf"},    {"pbm", Format::kPbm, "image/x-portable-bitmap"},
        {"zpl", Format::kZpl, nullptr},              {"epl", Format::kEpl, nullptr},
        {"tspl", Format::kTspl, nullptr},            {"escpos", Format::kEscPos, nullptr},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(FormatFromName(c.name), c.format);
        EXPECT_STREQ(FormatName(c.format), c.name);
        EXPECT_EQ(FormatFromPath(std::string("dir.x/label.") + c.name), c.format);
        if (c.media != nullptr) {
            EXPECT_STREQ(MediaType(c.format), c.media);
        }
    }
    EXPECT_EQ(FormatFromPath("LABEL.PNG"), Format::kPng);
    EXPECT_EQ(FormatFromPath("label.gif"), std::nullopt);
    EXPECT_EQ(FormatFromPath("png"), std::nullopt);
    EXPECT_EQ(FormatFromPath("dir.png/label"), std::nullopt);
    EXPECT_EQ(FormatFromName("PNG"), std::nullopt);
    EXPECT_TRUE(CanWrite(Format::kPbm));
}

}  // namespace
}  // namespace kivbcd::label
