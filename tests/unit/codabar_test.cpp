// Codabar: text with the check character before the stop, widths, rows.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "encoders/codabar.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

// Whole symbols, their texts and rows: symbol_rows_test.cpp.

TEST(Codabar, BytesWithoutValueAreDrawnAsZero) {
    BcdBarcode odd = MakeRecord(BCD_CODABAR, std::string("a:\x80") + "b", 0, 1, 2);
    BcdBarcode zero = MakeRecord(BCD_CODABAR, "0:00", 0, 1, 2);
    ASSERT_EQ(Bcd_GetBarcode(&odd), 1);
    ASSERT_EQ(Bcd_GetBarcode(&zero), 1);
    EXPECT_EQ(Text(odd), std::string("a:\x80") + "4b");
    EXPECT_EQ(Text(zero), "0:040");
    EXPECT_EQ(odd.symbolWidth, zero.symbolWidth);
    EXPECT_EQ(HexBytes(odd.image, BCD_IMAGE_SIZE), HexBytes(zero.image, BCD_IMAGE_SIZE));
}

TEST(Codabar, TextCapacity) {
    // 48 characters, or 47 and a check character, fill the 48 of text.
    for (int check = 0; check <= 1; ++check) {
        const int fits = 48 - check;
        BcdBarcode r = MakeRecord(BCD_CODABAR, std::string(size_t(fits), '1'), 0, check, 2);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.textLength, 48);
        ExpectRefusedUnchanged(MakeRecord(BCD_CODABAR, std::string(size_t(fits + 1), '1'), 0, check, 2));
    }
    // Data beyond 92 is lowered first and then too long for the text.
    ExpectRefusedUnchanged(MakeRecord(BCD_CODABAR, std::string(92, '1')));
}

TEST(Codabar, RowCapacity) {
    // 48 three-wide characters at 3:1 take 48 x 14 x narrow dots.
    const std::string data(48, 'A');
    BcdBarcode r = MakeRecord(BCD_CODABAR, data, 4, 0, 3);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.symbolWidth, 4032);
    ExpectRefusedUnchanged(MakeRecord(BCD_CODABAR, data, 5, 0, 3));
    // A narrow width that wraps in 16 bits never draws.
    for (int ratio : {0, 1, 2}) {
        ExpectRefusedUnchanged(MakeRecord(BCD_CODABAR, "A1B", 32766, 0, ratio));
        ExpectRefusedUnchanged(MakeRecord(BCD_CODABAR, "A1B", 32767, 0, ratio));
    }
}

TEST(Codabar, ValuesAndCharacters) {
    const std::string set = "0123456789-$:/.+ABCD";
    for (size_t v = 0; v < set.size(); ++v) {
        EXPECT_EQ(CodabarValue(uint8_t(set[v])), v) << set[v];
        EXPECT_EQ(CodabarChar(uint8_t(v)), uint8_t(set[v]));
    }
    for (int v : {20, 21, 255}) EXPECT_EQ(CodabarChar(uint8_t(v)), 0) << v;
    for (int b : {int('a'), int('d'), int('E'), int('*'), 0, 0x80, 0xc1, 0xff})
        EXPECT_EQ(CodabarValue(uint8_t(b)), 0) << b;
}

TEST(Codabar, WideElementsPerCharacter) {
    // Each character alone at 3:1: two wide (20 dots) or three wide (24).
    const std::string set = "0123456789-$:/.+ABCD";
    for (size_t v = 0; v < set.size(); ++v) {
        BcdBarcode r = MakeRecord(BCD_CODABAR, std::string(1, set[v]), 0, 0, 2);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.symbolWidth, v >= 12 ? 22 : 20) << set[v];
        // Four bars: dark runs alternate with light ones, seven in all.
        const std::string dots = Dots(r, r.symbolWidth);
        int runs = 1;
        for (size_t k = 1; k < dots.size(); ++k) runs += dots[k] != dots[k - 1];
        EXPECT_EQ(runs, 8) << set[v];  // seven elements and the gap
    }
}

}  // namespace
}  // namespace kivbcd
