// Interleaved 2 of 5, both check rules: text, widths and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

// Whole symbols, their texts and rows: symbol_rows_test.cpp.

TEST(Itf, DigitSumIgnoresRatioAndCheckSwitch) {
    BcdBarcode first = MakeRecord(BCD_ITF_SUM, "12345", 0, 0, 2);
    ASSERT_EQ(Bcd_GetBarcode(&first), 1);
    for (int check : {0, 1, -1})
        for (int ratio : {0, 1, 2, 3, -4}) {
            BcdBarcode r = MakeRecord(BCD_ITF_SUM, "12345", 0, check, ratio);
            ASSERT_EQ(Bcd_GetBarcode(&r), 1);
            EXPECT_EQ(Text(r), Text(first));
            EXPECT_EQ(r.symbolWidth, first.symbolWidth);
            EXPECT_EQ(0, std::memcmp(first.image, r.image, sizeof r.image)) << check << " " << ratio;
        }
}

TEST(Itf, EveryDigitPatternHasTwoWideElements) {
    // "dd" alone at 2:1: start 8, pair 2 x (3 x 2 + 2 x 4), stop 8 dots.
    for (char d = '0'; d <= '9'; ++d) {
        BcdBarcode r = MakeRecord(BCD_ITF, std::string(2, d), 0, 0, 2);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.symbolWidth, 44) << d;
        // Bars and spaces of one digit: the same widths in the same order.
        const std::string dots = Dots(r, r.symbolWidth);
        std::string bars, spaces;
        size_t k = 8;
        for (int e = 0; e < 10; ++e) {
            size_t end = k;
            while (dots[end] == dots[k]) ++end;
            (e % 2 == 0 ? bars : spaces) += end - k == 4 ? 'W' : 'N';
            k = end;
        }
        EXPECT_EQ(bars, spaces) << d;
        EXPECT_EQ(std::count(bars.begin(), bars.end(), 'W'), 2) << d;
    }
}

TEST(Itf, RefusesBytesThatAreNotDigits) {
    for (int protocol : {BCD_ITF, BCD_ITF_SUM})
        for (const char* data : {"12a4", "/", ":", "1 2", "123\xb0"})
            ExpectRefusedUnchanged(MakeRecord(protocol, data, 0, 1, 2));
    // Bytes after the length do not count.
    BcdBarcode r = MakeRecord(BCD_ITF, "12x");
    r.length = 2;
    EXPECT_EQ(Bcd_GetBarcode(&r), 1);
}

TEST(Itf, TextCapacity) {
    struct { int protocol, length, check; bool fits; } cases[] = {
        {BCD_ITF, 48, 0, true},  {BCD_ITF, 47, 0, true},  {BCD_ITF, 49, 0, false},
        {BCD_ITF, 47, 1, true},  {BCD_ITF, 46, 1, true},  {BCD_ITF, 48, 1, false},
        {BCD_ITF_SUM, 47, 0, true}, {BCD_ITF_SUM, 48, 0, false}, {BCD_ITF, 92, 0, false},
    };
    for (const auto& c : cases) {
        BcdBarcode r = MakeRecord(c.protocol, std::string(size_t(c.length), '7'), 0, c.check, 2);
        if (c.fits) {
            ASSERT_EQ(Bcd_GetBarcode(&r), 1) << c.length;
            EXPECT_EQ(r.textLength, 48);
        } else {
            ExpectRefusedUnchanged(r);
        }
    }
}

TEST(Itf, RowCapacity) {
    // 48 digits at 3:1 take 9 x narrow + 48 x 9 x narrow dots.
    const std::string data(48, '3');
    BcdBarcode r = MakeRecord(BCD_ITF, data, 7, 0, 3);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.symbolWidth, 3969);
    ExpectRefusedUnchanged(MakeRecord(BCD_ITF, data, 8, 0, 3));
    for (int ratio : {0, 1, 2}) {
        ExpectRefusedUnchanged(MakeRecord(BCD_ITF, "12", 32766, 0, ratio));
        ExpectRefusedUnchanged(MakeRecord(BCD_ITF_SUM, "123", 32767, 0, ratio));
    }
}

}  // namespace
}  // namespace kivbcd
