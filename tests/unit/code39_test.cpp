#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "encoders/code39.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

// Whole symbols, their texts and rows: symbol_rows_test.cpp.

TEST(Code39, LowerCaseIsDrawnAsZero) {
    BcdBarcode lower = MakeRecord(BCD_CODE39, "a", 0, 0, 2);
    BcdBarcode zero = MakeRecord(BCD_CODE39, "0", 0, 0, 2);
    ASSERT_EQ(Bcd_GetBarcode(&lower), 1);
    ASSERT_EQ(Bcd_GetBarcode(&zero), 1);
    EXPECT_EQ(Text(lower), "*a*");
    EXPECT_EQ(HexBytes(lower.image, 40), HexBytes(zero.image, 40));
}

TEST(Code39, TextCapacity) {
    // 46 characters, or 45 and a check character, fill the 48 of text.
    for (int check = 0; check <= 1; ++check) {
        const int fits = 46 - check;
        BcdBarcode r = MakeRecord(BCD_CODE39, std::string(size_t(fits), 'X'), 0, check, 2);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.textLength, 48);
        r = MakeRecord(BCD_CODE39, std::string(size_t(fits + 1), 'X'), 0, check, 2);
        EXPECT_EQ(Bcd_GetBarcode(&r), 0);
    }
}

TEST(Code39, WidestThatFits) {
    // 30 characters with a check at 3:1 take 33 x 16 x narrow dots.
    const std::string data(30, '1');
    BcdBarcode r = MakeRecord(BCD_CODE39, data, 5, 1, 3);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.symbolWidth, 3696);
    r = MakeRecord(BCD_CODE39, data, 6, 1, 3);
    EXPECT_EQ(Bcd_GetBarcode(&r), 0);
}

TEST(Code39, ValuesAndCharacters) {
    const std::string set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
    for (size_t v = 0; v < set.size(); ++v) {
        EXPECT_EQ(Code39Value(uint8_t(set[v])), v) << set[v];
        if (v < 43) {
            EXPECT_EQ(Code39Char(uint8_t(v)), uint8_t(set[v]));
        }
    }
    EXPECT_EQ(Code39Char(43), 0);
    for (int b : {int('a'), int('z'), int('#'), 0, 0x80, 0xff}) EXPECT_EQ(Code39Value(uint8_t(b)), 0) << b;
}

}  // namespace
}  // namespace kivbcd
