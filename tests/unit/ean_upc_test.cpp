// UPC-A, EAN-13, EAN-8 and UPC-E: rows, texts, widths, companion rows and
// the inputs that are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "encoders/ean_upc.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::ModulesToDots;
using testing::Text;

// Modules drawn for a protocol (the symbol width may count more).
int DrawnModules(int protocol) {
    // 95 = 3 + 6 x 7 + 5 + 6 x 7 + 3; 67 = 3 + 4 x 7 + 5 + 4 x 7 + 3; 51 = 3 + 6 x 7 + 6. For
    // UPC-E the symbol width counts 53, two more than are drawn, so it cannot serve as the end of
    // the row.
    switch (protocol % BCD_COMPANION) {
        case BCD_UPCA: case BCD_EAN13: return 95;
        case BCD_EAN8: return 67;
        case BCD_UPCE: return 51;
        case BCD_EAN13_ADDON2: return 124;
        case BCD_EAN13_ADDON5: return 151;
        default: return 0;
    }
}

// Whole symbols, their texts and rows: symbol_rows_test.cpp.

// The widest narrow width whose drawn row fits the 4096 dots, and the next
// one, which is refused whole.
struct WidestCase {
    int protocol;
    const char* data;
    // The narrow width is this plus 2: 95 x 43 = 4085 fits in 4096, 95 x 44 = 4180 does not.
    int widestIndex;
    int symbolWidth;
    int usedBytes;
};

void PrintTo(const WidestCase& c, std::ostream* os) {
    *os << "protocol " << c.protocol << " widthIndex " << c.widestIndex;
}

class EanWidestFits : public ::testing::TestWithParam<WidestCase> {};

TEST_P(EanWidestFits, AndTheNextIsRefused) {
    const WidestCase& c = GetParam();
    BcdBarcode r = MakeRecord(c.protocol, c.data, c.widestIndex);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.symbolWidth, c.symbolWidth);
    // Companion rows reach as far as normal ones here, because the end guard is among the bars
    // they keep; one expected byte count therefore serves both.
    EXPECT_EQ(testing::UsedBytes(r), c.usedBytes);
    // The end guard's last bar is the last dark dot drawn.
    const int drawn = DrawnModules(c.protocol) * (c.widestIndex + 2);
    EXPECT_EQ(Dots(r, drawn).back(), '1');
    ExpectRefusedUnchanged(MakeRecord(c.protocol, c.data, c.widestIndex + 1));
}

INSTANTIATE_TEST_SUITE_P(
    EanUpc, EanWidestFits,
    ::testing::Values(WidestCase{BCD_UPCA, "03600029145", 41, 4085, 511},
                      WidestCase{BCD_UPCA + BCD_COMPANION, "03600029145", 41, 4085, 511},
                      WidestCase{BCD_EAN13, "590123412345", 41, 4085, 511},
                      WidestCase{BCD_EAN13 + BCD_COMPANION, "590123412345", 41, 4085, 511},
                      WidestCase{BCD_EAN8, "9638507", 59, 4087, 511},
                      WidestCase{BCD_EAN8 + BCD_COMPANION, "9638507", 59, 4087, 511},
                      // 51 modules of 80 dots drawn (4080), 53 counted.
                      WidestCase{BCD_UPCE, "654321", 78, 4240, 510},
                      WidestCase{BCD_UPCE + BCD_COMPANION, "654321", 78, 4240, 510}));

// Companion rows are refused for bad digits they would not draw, such as the last data digit of
// EAN-13, so a normal row is not accepted without its companion or the reverse. '/' and ':' are
// the neighbours of '0' and '9' in ASCII, and \x80 is a byte that is negative where char is
// signed.
TEST(EanUpc, RefusesCharactersWithoutAPattern) {
    const struct {
        int protocol;
        const char* data;
    } cases[] = {
        {BCD_UPCA, " 0000000000"},     // would draw a space and a check character "B"
        {BCD_UPCA, "0360002914A"},     // last data character
        {BCD_UPCA + BCD_COMPANION, "A3600029145"},
        {BCD_EAN13, "A90123412345"},   // a first digit that selects no parity row
        {BCD_EAN13, "/90123412345"},
        {BCD_EAN13, "59012341234:"},
        {BCD_EAN13 + BCD_COMPANION, "59012341234:"},
        {BCD_EAN8, "963850\x80"},
        {BCD_EAN8 + BCD_COMPANION, "9638 07"},
        {BCD_UPCE, "65432A"},          // X6 takes the last expansion rule but is drawn
        {BCD_UPCE, "65432/"},
        {BCD_UPCE, "A54321"},
        {BCD_UPCE + BCD_COMPANION, "65432A"},
        {BCD_UPCE, "12345"},           // the sixth character is the NUL after the data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        ExpectRefusedUnchanged(MakeRecord(c.protocol, c.data));
    }
}

TEST(EanUpc, RefusesANarrowWidthThatWraps) {
    // 32767 + 2 and 32766 + 2 pass 32767, the top of a signed 16-bit value; kept in 16 bits the
    // narrow width would turn negative and slip under a plain upper limit.
    ExpectRefusedUnchanged(MakeRecord(BCD_EAN13, "590123412345", 32767));
    ExpectRefusedUnchanged(MakeRecord(BCD_UPCE, "654321", 32766));
}

TEST(EanUpc, LongDataIsLoweredAndOnlyTheFixedDigitsRead) {
    std::string data = "590123412345";
    data.resize(92, '7');
    BcdBarcode r = MakeRecord(BCD_EAN13, data);
    r.length = 100;
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.length, 92);
    EXPECT_EQ(Text(r), "5901234123457");
    EXPECT_EQ(r.textLength, 13);
    BcdBarcode plain = MakeRecord(BCD_EAN13, "590123412345");  // row 33 of symbol_rows_test.cpp
    ASSERT_EQ(Bcd_GetBarcode(&plain), 1);
    EXPECT_EQ(HexBytes(r.image, BCD_IMAGE_SIZE), HexBytes(plain.image, BCD_IMAGE_SIZE));
}

// UPC-A leaves the leading 0 out of its text but shares the bars, since 0 as first digit selects
// set L throughout and has no bars itself. The images are compared whole, at 5 dots a module.
TEST(EanUpc, UpcAIsEan13WithLeadingZero) {
    BcdBarcode upcA = MakeRecord(BCD_UPCA, "03600029145", 3);
    BcdBarcode ean13 = MakeRecord(BCD_EAN13, "003600029145", 3);
    ASSERT_EQ(Bcd_GetBarcode(&upcA), 1);
    ASSERT_EQ(Bcd_GetBarcode(&ean13), 1);
    EXPECT_EQ(Text(ean13), "0036000291452");
    EXPECT_EQ(Text(upcA), "036000291452");
    EXPECT_EQ(0, std::memcmp(upcA.image, ean13.image, sizeof upcA.image));
}

TEST(EanUpc, TextBeyondTheCharactersWrittenIsKept) {
    BcdBarcode r = MakeRecord(BCD_UPCE, "654321");
    // Filling the text first shows that just 8 characters are written and no terminator follows
    // them; the end of the text is given by textLength.
    std::memset(r.text, '*', sizeof r.text);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(Text(r), "06543217");
    EXPECT_EQ(r.text[8], '*');
}

TEST(EanUpc, RatioAndCheckSwitchHaveNoEffect) {
    BcdBarcode plain = MakeRecord(BCD_EAN8, "5512345", 1);  // row 41 of symbol_rows_test.cpp
    ASSERT_EQ(Bcd_GetBarcode(&plain), 1);
    for (int ratio : {0, 1, 2, 3, -4}) {
        BcdBarcode r = MakeRecord(BCD_EAN8, "5512345", 1, 1, ratio);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(HexBytes(r.image, BCD_IMAGE_SIZE), HexBytes(plain.image, BCD_IMAGE_SIZE)) << ratio;
    }
}

// The companion row is the normal row with everything but the long bars
// made light: the guards, and for UPC-A the first and last character.
struct Kept {
    int protocol;
    const char* data;
    std::vector<std::pair<int, int>> modules;  // [begin, end) of the kept modules
};

TEST(EanUpc, CompanionRowHoldsExactlyTheLongBars) {
    // Half-open ranges in modules: start, centre and end guard. UPC-A widens the outer two by one
    // 7-module character, to {0, 10} and {85, 95}; UPC-E has no centre guard. The add-on symbols
    // keep the same ranges as plain EAN-13, so their add-on must be light.
    const std::vector<std::pair<int, int>> ean13Guards = {{0, 3}, {45, 50}, {92, 95}};
    const std::vector<Kept> cases = {
        {BCD_UPCA, "03600029145", {{0, 10}, {45, 50}, {85, 95}}},
        {BCD_UPCA, "98765432109", {{0, 10}, {45, 50}, {85, 95}}},
        {BCD_EAN13, "590123412345", ean13Guards},
        {BCD_EAN13, "712345678901", ean13Guards},
        {BCD_EAN8, "9638507", {{0, 3}, {31, 36}, {64, 67}}},
        {BCD_UPCE, "654321", {{0, 3}, {45, 51}}},
        {BCD_UPCE, "123453", {{0, 3}, {45, 51}}},
        {BCD_EAN13_ADDON2, "59012341234512", ean13Guards},
        {BCD_EAN13_ADDON5, "12345678901298765", ean13Guards},
    };
    for (const Kept& c : cases) {
        // These give 2, 3 and 6 dots a module, so the ranges begin at different bit positions
        // within a byte.
        for (int widthIndex : {0, 1, 4}) {
            SCOPED_TRACE(std::string(c.data) + " widthIndex " + std::to_string(widthIndex));
            BcdBarcode normal = MakeRecord(c.protocol, c.data, widthIndex);
            BcdBarcode companion = MakeRecord(c.protocol + BCD_COMPANION, c.data, widthIndex);
            ASSERT_EQ(Bcd_GetBarcode(&normal), 1);
            ASSERT_EQ(Bcd_GetBarcode(&companion), 1);
            EXPECT_EQ(Text(companion), Text(normal));
            EXPECT_EQ(companion.symbolWidth, normal.symbolWidth);

            const int narrow = widthIndex + 2;
            const std::string n = Dots(normal, BCD_IMAGE_SIZE * 8);
            const std::string k = Dots(companion, BCD_IMAGE_SIZE * 8);
            std::string expected(n.size(), '0');
            // Guards against an empty success: two blank images would otherwise match.
            int keptDark = 0;
            for (const auto& [begin, end] : c.modules)
                for (int dot = begin * narrow; dot < end * narrow; ++dot) {
                    expected[size_t(dot)] = n[size_t(dot)];
                    keptDark += n[size_t(dot)] == '1';
                }
            EXPECT_EQ(k, expected);
            EXPECT_GT(keptDark, 0);
            // Names the first dark dot that the normal row lacks, which the comparison of two
            // 4096-character strings above would hardly show.
            for (size_t dot = 0; dot < k.size(); ++dot)
                ASSERT_TRUE(k[dot] == '0' || n[dot] == '1') << "dot " << dot << " not in the normal row";
        }
    }
}

TEST(EanTables, DigitSetsAndParityRows) {
    using namespace ean;
    // Bit 0 is the first module: L for 0 is 0001101, which read from the right is 1011000 or 0x58.
    // Likewise 0100111 gives 0x72 and 1110010 gives 0x27.
    EXPECT_EQ(kDigitSets[0][kSetL].dark, 0x58u);
    EXPECT_EQ(kDigitSets[0][kSetG].dark, 0x72u);
    EXPECT_EQ(kDigitSets[0][kSetR].dark, 0x27u);
    // Mask 0x41 picks bit 0 and bit 6, the first and the last module; 0x80 would be an eighth.
    for (const auto& row : kDigitSets) {
        // L and G begin light and end dark, R the opposite; 7 modules each.
        EXPECT_EQ(row[kSetL].dark & 0x41, 0x40u);
        EXPECT_EQ(row[kSetG].dark & 0x41, 0x40u);
        EXPECT_EQ(row[kSetR].dark & 0x41, 0x01u);
        for (int set = 0; set < 3; ++set) EXPECT_EQ(row[set].dark & 0x80, 0u);
    }
    EXPECT_EQ(kFirstDigitParity[0], ParityRow("LLLLLL"));
    // Bit n is set when left-hand character n, counted from 0, uses set G, so the literal reads in
    // reverse: L G G L L G becomes 100110.
    EXPECT_EQ(kFirstDigitParity[5], 0b100110);  // L G G L L G
    EXPECT_EQ(kFirstDigitParity[9], 0b010110);  // L G G L G L
    EXPECT_EQ(kNormalGuard.dark, 5u);
    EXPECT_EQ(kCentreGuard.dark, 10u);
}

// The check character by the rule as the standard gives it: weight 3 on the
// last digit and every second one before it, 1 on the others.
uint8_t CheckByTheRule(const uint8_t* digits, int count) {
    int sum = 0;
    // The last digit has i = count - 1, which makes count - i equal 1, so it gets weight 3 whether
    // the count is odd or even.
    for (int i = 0; i < count; ++i) sum += (digits[i] - '0') * ((count - i) % 2 == 1 ? 3 : 1);
    // The outer remainder turns 10 into 0 when the sum is already a multiple of 10.
    return static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
}

TEST(EanTables, CheckCharacter) {
    const auto check = [](const char* s) {
        const auto count = static_cast<int>(std::strlen(s));
        uint8_t data[48] = {};  // CopyDigits reads whole words
        std::memcpy(data, s, size_t(count));
        uint8_t text[48];
        DigitSums sums;
        EXPECT_TRUE(CopyDigits(data, count, text, sums)) << s;
        return ean::CheckCharacter(data, count);
    };
    EXPECT_EQ(check("03600029145"), '2');   // T = 58
    EXPECT_EQ(check("12345678901"), '2');   // T = 98
    EXPECT_EQ(check("590123412345"), '7');  // T = 83
    EXPECT_EQ(check("9638507"), '4');       // T = 86
    EXPECT_EQ(check("5512345"), '7');       // T = 53
    EXPECT_EQ(check("06510000432"), '7');   // UPC-E 654321 expanded
    EXPECT_EQ(check("000000000000"), '0');
}

// The one digit check, eight bytes a word, must agree with the digit test and
// the character rule for every byte in every position of every count in use
// (EAN/UPC, their add-ons, Interleaved 2 of 5 and POSTNET up to 48 digits).
TEST(DigitCopy, WordAtATimeAgreesWithTheDigitTestAndTheRule) {
    // The counts lie below, on and above multiples of 8 (7, 8, 9; 16, 17; 47, 48), so both whole
    // words and partial tails are tried.
    for (int count : {1, 2, 5, 6, 7, 8, 9, 11, 12, 16, 17, 30, 47, 48}) {
        for (int position = 0; position < count; ++position) {
            for (int b = 0; b < 256; ++b) {
                uint8_t data[48];
                // 7 and 10 share no factor, so ten positions in a row hold ten different digits:
                // 3, 0, 7, 4, 1, 8, 5, 2, 9, 6.
                for (int i = 0; i < count; ++i) data[i] = uint8_t('0' + (7 * i + 3) % 10);
                data[position] = uint8_t(b);
                uint8_t text[49] = {};
                DigitSums sums;
                const bool digits = b >= '0' && b <= '9';
                ASSERT_EQ(CopyDigits(data, count, text, sums), digits)
                    << "count " << count << " position " << position << " byte " << b;
                // The bytes are expected in text even when CopyDigits returns false, so text must
                // not be taken as digits before the result is tested.
                ASSERT_EQ(0, std::memcmp(text, data, size_t(count)));
                if (!digits) continue;
                unsigned even = 0, odd = 0;
                // Even and odd are positions from the left, starting at 0. With an odd count the
                // last digit falls in even, with an even count in odd, so which sum takes weight 3
                // depends on the count.
                for (int i = 0; i < count; ++i) (i % 2 == 0 ? even : odd) += data[i] - '0';
                ASSERT_EQ(sums.even, even) << "count " << count << " position " << position;
                ASSERT_EQ(sums.odd, odd) << "count " << count << " position " << position;
                ASSERT_EQ(ean::CheckCharacter(data, count), CheckByTheRule(data, count))
                    << "count " << count << " position " << position << " byte " << b;
            }
        }
    }
}

}  // namespace
}  // namespace kivbcd
