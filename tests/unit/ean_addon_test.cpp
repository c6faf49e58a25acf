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

// 590123412345 with check digit 7: 3 + 42 + 5 + 42 + 3 = 95 modules. The leading 5 has no bars of
// its own; it selects the mix of left-hand patterns.
const std::string kEan13Modules =
    "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 "
    "1100110 1101100 1000010 1011100 1001110 1000100 101";
// The same row at 2 dots a module, with the lowest bit of a byte as the leftmost dot: 101 and the
// next light module give dots 11001100, which is 0x33. The 190 dots leave the last two bits of
// byte 23 light.
const std::string kEan13Image =
    "33 30 cf f0 f3 f0 30 3c ff 0c 3f 33 f3 f0 3c 0f 03 cc fc 30 fc 0c 0c 33";
const std::string kGap = "000000000";

std::string Light(int modules) { return std::string(size_t(modules), '0'); }

// The add-on follows 95 + 9 modules and takes 4 + 7 + 2 + 7 = 20 for two digits or 4 + 5 x 7 + 4 x
// 2 = 47 for five. The symbol width counts one module more: 125 x 2 = 250 and 152 x 2 = 304. The
// remainder drops the companion offset, as both rows span the same modules.
int DrawnModules(int protocol) { return protocol % BCD_COMPANION == BCD_EAN13_ADDON2 ? 124 : 151; }

struct AddOnCase {
    int protocol;
    std::string data;
    int length;  // 0: the length of data
    std::string text;
    int symbolWidth;
    std::string modules;  // the whole drawn row
    // Byte 24 starts at dot 192, inside the gap; the add-on starts at module 104, which is dot 208
    // or byte 26. Hence two 00 bytes before the first dark one.
    std::string bytes24;  // image from byte 24 on, hex; "" when not checked
    int usedBytes;
};

void PrintTo(const AddOnCase& c, std::ostream* os) { *os << c.protocol << " \"" << c.data << '"'; }

class EanAddOnCases : public ::testing::TestWithParam<AddOnCase> {};

TEST_P(EanAddOnCases, TextWidthAndRow) {
    const AddOnCase& c = GetParam();
    BcdBarcode r = MakeRecord(c.protocol, c.data);
    if (c.length != 0) r.length = int16_t(c.length);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(Text(r), c.text);
    EXPECT_EQ(r.textLength, int(c.text.size()));
    EXPECT_EQ(r.symbolWidth, c.symbolWidth);
    const int drawn = DrawnModules(c.protocol) * 2;
    EXPECT_EQ(Dots(r, drawn), ModulesToDots(c.modules, 2));
    if (!c.bytes24.empty()) {
        EXPECT_EQ(HexBytes(r.image + 24, int(c.bytes24.size() + 1) / 3), c.bytes24);
    }
    EXPECT_EQ((drawn + 7) / 8, c.usedBytes);
    // Two digits fill 248 dots, exactly 31 bytes, and leave an empty rest to compare; five digits
    // draw 302 dots and leave 2 fill dots in byte 37.
    EXPECT_EQ(Dots(r, c.usedBytes * 8).substr(size_t(drawn)), Light(c.usedBytes * 8 - drawn));
    for (int i = c.usedBytes; i < BCD_IMAGE_SIZE; ++i) ASSERT_EQ(r.image[i], 0) << i;
}

std::vector<AddOnCase> AddOnCases() {
    const std::string e = kEan13Modules + kGap;
    const std::string add12 = e + "1011 0011001 01 0010011";
    // Weights 3 and 9 alternate over the add-on digits: 3 x (5 + 4 + 5) + 9 x (2 + 9) = 141, whose
    // last digit 1 selects the order G L G L L.
    const std::string add52495 =
        e + "1011 0111001 01 0010011 01 0011101 01 0001011 01 0110001";
    // Only the EAN-13 guards stay dark. Gap and add-on become light modules: 9 + 20 = 29 or 9 + 47
    // = 56.
    const std::string companion = "101" + Light(42) + "01010" + Light(42) + "101";
    return {
        {BCD_EAN13_ADDON2, "59012341234512", 0, "590123412345712", 250, add12,
         "00 00 f3 f0 30 c3 f0", 31},
        // Characters after the add-on are neither read nor part of the parity.
        {BCD_EAN13_ADDON2, "590123412345123", 14, "590123412345712", 250, add12, "", 31},
        {BCD_EAN13_ADDON2, "590123412345123", 15, "590123412345712", 250, add12, "", 31},
        {BCD_EAN13_ADDON2, "59012341234512", 1, "590123412345712", 250, add12, "", 31},
        // The four rows of the 2-digit parity table (value modulo 4).
        {BCD_EAN13_ADDON2, "59012341234599", 0, "590123412345799", 250,
         e + "1011 0010111 01 0010111", "", 31},
        {BCD_EAN13_ADDON2, "59012341234501", 0, "590123412345701", 250,
         e + "1011 0001101 01 0110011", "", 31},
        {BCD_EAN13_ADDON2, "59012341234510", 0, "590123412345710", 250,
         e + "1011 0110011 01 0001101", "", 31},
        {BCD_EAN13_ADDON2 + BCD_COMPANION, "59012341234512", 0, "590123412345712", 250,
         companion + Light(29), "00 00 00 00 00 00 00", 31},
        {BCD_EAN13_ADDON5, "59012341234552495", 0, "590123412345752495", 304, add52495,
         "00 00 f3 fc 30 c3 f0 0c 3f 33 30 cf 3c 30", 38},
        {BCD_EAN13_ADDON5 + BCD_COMPANION, "59012341234552495", 0, "590123412345752495", 304,
         companion + Light(56), "00 00 00 00 00 00 00 00 00 00 00 00 00 00", 38},
        {BCD_EAN13_ADDON5, "12345678901298765", 0, "123456789012898765", 304,
         "101 0010011 0111101 0011101 0110001 0000101 0010001 01010 1001000 1110100 1110010 "
         "1100110 1101100 1001000 101 000000000 1011 0001011 01 0110111 01 0010001 01 0101111 "
         "01 0111001",
         "", 38},
    };
}

INSTANTIATE_TEST_SUITE_P(EanAddOn, EanAddOnCases, ::testing::ValuesIn(AddOnCases()));

TEST(EanAddOn, Ean13PartIsTheEan13Symbol) {
    BcdBarcode ean13 = MakeRecord(BCD_EAN13, "590123412345");
    ASSERT_EQ(Bcd_GetBarcode(&ean13), 1);
    EXPECT_EQ(HexBytes(ean13.image, 24), kEan13Image);
    for (const char* data : {"59012341234512", "59012341234552495"}) {
        const int protocol = std::strlen(data) == 14 ? BCD_EAN13_ADDON2 : BCD_EAN13_ADDON5;
        BcdBarcode r = MakeRecord(protocol, data);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(HexBytes(r.image, 24), kEan13Image) << data;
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
