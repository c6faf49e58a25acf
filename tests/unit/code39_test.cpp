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

struct Code39Case {
    const char* data;
    int widthIndex, checkDigit, ratio;
    const char* text;
    int symbolWidth;
    const char* imageStart;  // hex, "" when not checked
    int usedBytes;           // bytes written including the fill, -1 when not checked
};

void PrintTo(const Code39Case& c, std::ostream* os) {
    *os << '"' << c.data << "\" w" << c.widthIndex << " check " << c.checkDigit << " ratio "
        << c.ratio;
}

class Code39Cases : public ::testing::TestWithParam<Code39Case> {};

TEST_P(Code39Cases, TextWidthAndRow) {
    const Code39Case& c = GetParam();
    BcdBarcode r = MakeRecord(BCD_CODE39, c.data, c.widthIndex, c.checkDigit, c.ratio);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(Text(r), c.text);
    EXPECT_EQ(r.symbolWidth, c.symbolWidth);
    const std::string start = c.imageStart;
    if (!start.empty()) {
        EXPECT_EQ(HexBytes(r.image, int(start.size() + 1) / 3), start);
    }
    // Every character ends on its light gap, so the last dark dot is the
    // final bar of the stop, one narrow gap before symbolWidth.
    const int narrow = c.widthIndex + 2;
    EXPECT_EQ(testing::Dots(r, c.symbolWidth).substr(size_t(c.symbolWidth - narrow)),
              std::string(size_t(narrow), '0'));
    EXPECT_EQ(testing::Dots(r, c.symbolWidth)[size_t(c.symbolWidth - narrow - 1)], '1');
    if (c.usedBytes >= 0) {
        EXPECT_EQ((r.symbolWidth + 7) / 8, c.usedBytes);
    }
    for (int i = (r.symbolWidth + 7) / 8; i < BCD_IMAGE_SIZE; ++i) ASSERT_EQ(r.image[i], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Code39, Code39Cases,
    ::testing::Values(
        Code39Case{"A", 0, 0, 2, "*A*", 78, "c3 3c cf 3c 33 cc 33 cc f3 0c", 10},
        Code39Case{"A", 0, 1, 2, "*AA*", 104, "c3 3c cf 3c 33 cc f3 cc 30 cf 30 cf 33", 13},
        Code39Case{"CODE 39", 0, 1, 0, "*CODE 39R*", 320, "", 40},
        Code39Case{"AB", 1, 0, 1, "*AB*", 180, "", 23},
        Code39Case{"a*%", 0, 1, 2, "*a*%%*", 156, "", -1},
        // 12 + 24 + 7 = 43: a sum that is a multiple of 43 gives "0"
        Code39Case{"CO7", 0, 1, 2, "*CO70*", 156, "", -1}));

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
