// EAN-13 with a 2- or 5-digit add-on: text, widths, rows, companion rows and
// the inputs that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::ModulesToDots;
using testing::Text;

// The add-on follows 95 + 9 modules and takes 4 + 7 + 2 + 7 = 20 for two digits or 4 + 5 x 7 + 4 x
// 2 = 47 for five. The symbol width counts one module more: 125 x 2 = 250 and 152 x 2 = 304. The
// remainder drops the companion offset, as both rows span the same modules.
int DrawnModules(int protocol) { return protocol % BCD_COMPANION == BCD_EAN13_ADDON2 ? 124 : 151; }

// Whole symbols, their texts and rows: symbol_rows_test.cpp.

TEST(EanAddOn, Ean13PartIsTheEan13Symbol) {
    BcdBarcode ean13 = MakeRecord(BCD_EAN13, "590123412345");  // row 33 of symbol_rows_test.cpp
    ASSERT_EQ(Bcd_GetBarcode(&ean13), 1);
    const std::string ean13Bytes = HexBytes(ean13.image, 24);
    for (const char* data : {"59012341234512", "59012341234552495"}) {
        const int protocol = std::strlen(data) == 14 ? BCD_EAN13_ADDON2 : BCD_EAN13_ADDON5;
        BcdBarcode r = MakeRecord(protocol, data);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(HexBytes(r.image, 24), ean13Bytes) << data;
    }
}

// The limit applies to the dots drawn, not to the symbol width: 124 x 33 = 4092 fits in 4096
// although the width is 4125, and 124 x 34 = 4216 does not.
TEST(EanAddOn, WidestThatFitsAndTheNextIsRefused) {
    const struct {
        int protocol;
        const char* data;
        int widestIndex, symbolWidth, usedBytes;
    } cases[] = {
        {BCD_EAN13_ADDON2, "59012341234512", 31, 4125, 512},  // 4092 dots drawn
        {BCD_EAN13_ADDON2 + BCD_COMPANION, "59012341234512", 31, 4125, 512},
        {BCD_EAN13_ADDON5, "59012341234552495", 25, 4104, 510},  // 4077 dots drawn
        {BCD_EAN13_ADDON5 + BCD_COMPANION, "59012341234552495", 25, 4104, 510},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        BcdBarcode r = MakeRecord(c.protocol, c.data, c.widestIndex);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.symbolWidth, c.symbolWidth);
        const int narrow = c.widestIndex + 2;
        const int drawn = DrawnModules(c.protocol) * narrow;
        EXPECT_EQ((drawn + 7) / 8, c.usedBytes);
        if (c.protocol < BCD_COMPANION) {
            EXPECT_EQ(Dots(r, drawn).back(), '1');  // the last add-on character ends dark
        } else {
            // The last dark dot of a companion row is at the end of module 95. The refusal below
            // still goes by the full 124 or 151 modules: 95 x 34 = 3230 dots alone would fit.
            EXPECT_EQ(testing::UsedBytes(r), (95 * narrow + 7) / 8);
        }
        ExpectRefusedUnchanged(MakeRecord(c.protocol, c.data, c.widestIndex + 1));
    }
}

// '/' and ':' border the digits in ASCII and catch a range test that is off by one. Companion rows
// refuse a bad add-on digit too, although they do not draw it. The \xff literal is split because
// the hex escape would otherwise take in the following 95.
TEST(EanAddOn, RefusesCharactersWithoutAPattern) {
    const struct {
        int protocol;
        const char* data;
    } cases[] = {
        {BCD_EAN13_ADDON2, "A9012341234512"},      // first digit: no parity row
        {BCD_EAN13_ADDON2, "59012341234:12"},
        {BCD_EAN13_ADDON2, "5901234123451/"},      // add-on value 10 x 1 - 1
        {BCD_EAN13_ADDON2, "590123412345 1"},
        {BCD_EAN13_ADDON2 + BCD_COMPANION, "5901234123451A"},
        {BCD_EAN13_ADDON5, "5901234123455249/"},   // add-on check value from non-digits
        {BCD_EAN13_ADDON5, "59012341234552\xff""95"},
        {BCD_EAN13_ADDON5 + BCD_COMPANION, "590123412345A2495"},
        {BCD_EAN13_ADDON5, "5901234123455249"},    // the 17th is the NUL after the data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        ExpectRefusedUnchanged(MakeRecord(c.protocol, c.data));
    }
}

}  // namespace
}  // namespace kivbcd
