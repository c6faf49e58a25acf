// POSTNET: the row of full bars (9) and the row of every bar (137).
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "test_util.h"

namespace kivbcd {
namespace {

using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

constexpr int kAllBars = BCD_POSTNET + BCD_COMPANION;

std::string Repeat(const std::string& byte, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i == 0 ? "" : " ") + byte;
    return out;
}

struct PostnetCase {
    const char* data;
    const char* text;
    int symbolWidth;
    const char* imageStart;  // hex of the full-bar row, "" when not checked
};

void PrintTo(const PostnetCase& c, std::ostream* os) { *os << '"' << c.data << '"'; }

class PostnetCases : public ::testing::TestWithParam<PostnetCase> {};

TEST_P(PostnetCases, BothRows) {
    const PostnetCase& c = GetParam();
    BcdBarcode tall = MakeRecord(BCD_POSTNET, c.data);
    BcdBarcode all = MakeRecord(kAllBars, c.data);
    ASSERT_EQ(Bcd_GetBarcode(&tall), 1);
    ASSERT_EQ(Bcd_GetBarcode(&all), 1);
    for (const BcdBarcode* r : {&tall, &all}) {
        EXPECT_EQ(Text(*r), c.text);
        EXPECT_EQ(r->textLength, int(std::strlen(c.text)));
        EXPECT_EQ(r->symbolWidth, c.symbolWidth);
        EXPECT_EQ(testing::UsedBytes(*r) * 8, c.symbolWidth);  // ends on the end frame bar's byte
    }
    const std::string start = c.imageStart;
    if (!start.empty()) {
        EXPECT_EQ(HexBytes(tall.image, int(start.size() + 1) / 3), start);
    }
    const int bytes = c.symbolWidth / 8;
    EXPECT_EQ(HexBytes(all.image, bytes), Repeat("0f", bytes));
    // Frame bars are full; every digit has two full bars.
    EXPECT_EQ(tall.image[0], 0x0f);
    EXPECT_EQ(tall.image[bytes - 1], 0x0f);
    for (int digit = 0; digit < tall.textLength; ++digit) {
        int full = 0;
        for (int bar = 0; bar < 5; ++bar) {
            const uint8_t b = tall.image[1 + 5 * digit + bar];
            EXPECT_TRUE(b == 0x0f || b == 0x00);
            full += b == 0x0f;
        }
        EXPECT_EQ(full, 2) << digit;
    }
    for (int i = bytes; i < BCD_IMAGE_SIZE; ++i) ASSERT_EQ(tall.image[i] | all.image[i], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Postnet, PostnetCases,
    ::testing::Values(
        PostnetCase{"12345", "123455", 256,
                    "0f 00 00 00 0f 0f 00 00 0f 00 0f 00 00 0f 0f 00 00 0f 00 00 0f 00 0f 00 "
                    "0f 00 00 0f 00 0f 00 0f"},
        PostnetCase{"123456789", "1234567895", 416, ""},
        PostnetCase{"12345678901", "123456789014", 496, ""},
        PostnetCase{"00000", "000000", 256, "0f 0f 0f 00 00 00 0f 0f"},
        PostnetCase{"55555", "555555", 256, ""},
        PostnetCase{"11111", "111115", 256, ""},
        // An odd count of digits with the check digit (a length the caller is
        // told to avoid, drawn all the same): sum 11, check digit 9, and the
        // bars of 1, 2, 3, 5 and 9 as the USPS table gives them (see
        // DigitPatternsByWeight).
        PostnetCase{"1235", "12359", 216,
                    "0f 00 00 00 0f 0f 00 00 0f 00 0f 00 00 0f 0f 00 00 0f 00 0f 00 "
                    "0f 00 0f 00 00 0f"}));

TEST(Postnet, DigitPatternsByWeight) {
    // Weights 7 4 2 1 0; the full bars add up to the digit, 0 is 7 + 4.
    const char* expected[10] = {"11000", "00011", "00101", "00110", "01001",
                                "01010", "01100", "10001", "10010", "10100"};
    for (int d = 0; d <= 9; ++d) {
        BcdBarcode r = MakeRecord(BCD_POSTNET, std::string(1, char('0' + d)));
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        std::string bars;
        for (int bar = 0; bar < 5; ++bar) bars += r.image[1 + bar] == 0x0f ? '1' : '0';
        EXPECT_EQ(bars, expected[d]) << d;
    }
}

TEST(Postnet, IgnoresWidthRatioAndCheckSwitch) {
    for (int protocol : {BCD_POSTNET, kAllBars}) {
        BcdBarcode plain = MakeRecord(protocol, "12345", 0, 0, 0);
        BcdBarcode other = MakeRecord(protocol, "12345", 5, 1, 1);
        ASSERT_EQ(Bcd_GetBarcode(&plain), 1);
        ASSERT_EQ(Bcd_GetBarcode(&other), 1);
        other.widthIndex = 0;
        other.ratio = 0;
        other.checkDigit = 0;
        EXPECT_EQ(0, std::memcmp(&plain, &other, sizeof plain));
    }
}

TEST(Postnet, RefusesBytesThatAreNotDigits) {
    for (int protocol : {BCD_POSTNET, kAllBars})
        for (const char* data : {"1234a", "/", ":", "12 45", "\xff"})
            ExpectRefusedUnchanged(MakeRecord(protocol, data));
}

TEST(Postnet, TextCapacity) {
    // 47 digits and the check digit fill the 48 of text.
    for (int protocol : {BCD_POSTNET, kAllBars}) {
        BcdBarcode r = MakeRecord(protocol, std::string(47, '9'));
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.textLength, 48);
        EXPECT_EQ(r.symbolWidth, 40 * 48 + 16);
        ExpectRefusedUnchanged(MakeRecord(protocol, std::string(48, '9')));
        ExpectRefusedUnchanged(MakeRecord(protocol, std::string(92, '9')));
    }
}

}  // namespace
}  // namespace kivbcd
