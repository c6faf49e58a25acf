// ZPL II jobs worked out by hand from Zebra's ZPL II Programming Guide
// (45541L-004 Rev. A): ^GF on p. 160, ^PQ on p. 244, the ASCII repeat counts
// in "Alternative Data Compression Scheme for ~DG and ~DB Commands", Z64 on
// p. 370. The renderer test (tests/print) prints every symbology's job back.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "write/print/print.h"
#include "print_test_util.h"

namespace kivbcd::label::print {
namespace {

using testing::DrawBitmap;
using testing::FilledBitmap;

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

const Bitmap kSmall = testing::SmallBitmap();

TEST(Zpl, WholeJobOfASmallLabel) {
    // Hex digits FFC0 AA80 0040: "HF" is two F's (H = 2), the rest as they are.
    const Result<Bytes> job = WriteZpl(kSmall, PrintOptions{}, 203);
    ASSERT_TRUE(job) << Describe(job.error(), Spelling::kService);
    EXPECT_EQ(Text(job.value()),
              "^XA\n^PW10\n^LL3\n^LH0,0\n^FO0,0^GFA,6,6,2,HFC0HA80H040^FS\n^PQ1\n^XZ\n");
}

TEST(Zpl, LabelSizeOriginAndCopies) {
    PrintOptions print;
    print.labelWidth = 406;
    print.labelHeight = 203;
    print.originX = 16;
    print.originY = 8;
    print.copies = 3;
    const Result<Bytes> job = WriteZpl(kSmall, print, 203);
    ASSERT_TRUE(job) << Describe(job.error(), Spelling::kService);
    EXPECT_EQ(Text(job.value()),
              "^XA\n^PW406\n^LL203\n^LH0,0\n^FO16,8^GFA,6,6,2,HFC0HA80H040^FS\n^PQ3\n^XZ\n");
}

TEST(Zpl, RepeatCountsCommasAndColons) {
    struct Case {
        const char* what;
        Bitmap bitmap;
        const char* data;
    };
    const Case cases[] = {
        {"a light row is one comma", FilledBitmap(16, 1, false), ","},
        {"a row like the one before is a colon", FilledBitmap(16, 3, true), "JF::"},
        {"trailing zero bytes are a comma", DrawBitmap({"....####........"}), "0F,"},
        // The comma pads whole bytes: the zero of F0 stays.
        {"an odd number of trailing zeros", DrawBitmap({"####............"}), "F0,"},
        {"20 is g", FilledBitmap(80, 1, true), "gF"},
        {"50 is h (40) and P (10)", FilledBitmap(200, 1, true), "hPF"},
        // 440 digits: zY (419) and gG (21), never two letters of one kind.
        {"more than 419 in two counts", FilledBitmap(1760, 1, true), "zYFgGF"},
        {"zeros inside a row are counted", DrawBitmap({"#.......................#......."}), "8K080"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZplAscii(c.bitmap, 0, c.bitmap.height), c.data) << c.what;
}

TEST(Zpl, NeverWritesTheExclamationMark) {
    // A row dark to its end is counted out, not "!" (renderers disagree on it).
    const Bitmap b = DrawBitmap({"....................####################"});
    EXPECT_EQ(ZplAscii(b, 0, 1), "K0KF");
    const Result<Bytes> job = WriteZpl(FilledBitmap(203, 40, true), PrintOptions{}, 203);
    ASSERT_TRUE(job);
    EXPECT_EQ(Text(job.value()).find('!'), std::string::npos);
}

TEST(Zpl, Crc16OfZ64TextAsZebraPrintersCheckIt) {
    // Two Z64 fields of ZebraDesigner jobs, CRC and all, and the check value
    // of this CRC (CRC-16/XMODEM) for "123456789".
    EXPECT_EQ(Crc16("eJz7/x8M/v3HQQMADfof3Q=="), 0xCA3F);
    EXPECT_EQ(Crc16("eJxjYKAnOADEDxgYGD8AMZBmBvKZgULsQMxEV4fAAQBLYQRC"), 0x3CC2);
    EXPECT_EQ(Crc16("123456789"), 0x31C3);
}

// Rows that differ from each other in a pattern deflate knows: the hex has
// no colon to use and Z64 wins.
Bitmap Stripes() {
    std::vector<std::string> rows;
    for (int y = 0; y < 64; ++y) {
        std::string row;
        for (int x = 0; x < 256; ++x) row += ((x * 7 + y * 3) % 5 < 2) ? '#' : '.';
        rows.push_back(row);
    }
    return DrawBitmap(rows);
}

TEST(Zpl, Z64IsTheDeflatedRowsWithTheirCrc) {
    const Bitmap b = Stripes();
    const std::string z64 = ZplZ64(b, 0, b.height);
    ASSERT_EQ(z64.rfind(":Z64:", 0), 0u);
    const size_t colon = z64.rfind(':');
    ASSERT_EQ(z64.size() - colon, 5u);
    const std::string text = z64.substr(5, colon - 5);
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", Crc16(text));
    EXPECT_EQ(z64.substr(colon + 1), crc);

    // base64 back to bytes, then zlib's inflate back to the rows.
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> deflated;
    uint32_t acc = 0;
    int bits = 0;
    for (const char c : text) {
        if (c == '=') break;
        acc = acc << 6 | static_cast<uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            deflated.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    std::vector<uint8_t> rows(32 * 64);
    uLongf size = rows.size();
    ASSERT_EQ(uncompress(rows.data(), &size, deflated.data(), deflated.size()), Z_OK);
    ASSERT_EQ(size, rows.size());
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            ASSERT_EQ(rows[static_cast<size_t>(y) * 32 + x / 8] >> (7 - x % 8) & 1, b.Dark(x, y) ? 1 : 0)
                << x << "," << y;
}

TEST(Zpl, TakesTheShorterEncoding) {
    const Bitmap stripes = Stripes();
    const std::string z64 = ZplZ64(stripes, 0, stripes.height);
    ASSERT_LT(z64.size(), ZplAscii(stripes, 0, stripes.height).size());
    const Result<Bytes> job = WriteZpl(stripes, PrintOptions{}, 203);
    ASSERT_TRUE(job);
    EXPECT_NE(Text(job.value()).find("^GFA,2048,2048,32," + z64 + "^FS"), std::string::npos);

    // Bars repeat row after row: the hex with its colons is the shorter.
    EXPECT_NE(Text(WriteZpl(kSmall, PrintOptions{}, 203).value()).find(",HFC0HA80H040^FS"),
              std::string::npos);
}

TEST(Zpl, TallPicturesGoDownInFieldsOfAtMost99999Bytes) {
    // 1 000 bytes a row: 99 rows a field, so 101 rows are two fields.
    const Result<Bytes> job = WriteZpl(FilledBitmap(8000, 101, false), PrintOptions{}, 203);
    ASSERT_TRUE(job);
    const std::string text = Text(job.value());
    const std::string colons98(98, ':');
    EXPECT_NE(text.find("^FO0,0^GFA,99000,99000,1000,," + colons98 + "^FS\n^FO0,99^GFA,2000,2000,1000,,:^FS\n"),
              std::string::npos);
}

}  // namespace
}  // namespace kivbcd::label::print
