// Why a record is refused: the encoders' own reason, and WhyRefused (the
// public header, built on the exported functions alone), which must agree.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/render.h"
#include "kivbcd/refusal.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::MakeRecord;

struct RefusalCase {
    int protocol;
    std::string data;
    int widthIndex;
    int checkDigit;
    Refusal expected;
};

TEST(Refusal, EachEncoderGivesItsReasonAndLeavesTheRecord) {
    const std::string long47(47, '1');
    const std::string long49(49, '1');
    const RefusalCase cases[] = {
        {BCD_CODE39, "ABC", -1, 0, Refusal::kWidth},
        {134, "ABC", 0, 0, Refusal::kProtocol},
        {BCD_CODE39, std::string(46, 'A'), 0, 0, Refusal::kNone},
        {BCD_CODE39, std::string(46, 'A'), 0, 1, Refusal::kText},  // 46 + 3 characters
        {BCD_CODE39, "CODE39", 40, 0, Refusal::kRow},
        {BCD_CODE39, "a~\x01", 0, 0, Refusal::kNone},  // drawn as value 0, never refused
        {BCD_CODABAR, std::string(48, '0'), 0, 1, Refusal::kText},
        {BCD_CODABAR, "A123B", 200, 0, Refusal::kRow},
        {BCD_ITF, long47, 0, 0, Refusal::kNone},  // with its leading zero, 48 characters
        {BCD_ITF, long47, 0, 1, Refusal::kNone},  // with its check digit
        {BCD_ITF, long49, 0, 0, Refusal::kText},  // with its leading zero, 50
        {BCD_ITF, "12A4", 0, 0, Refusal::kCharacter},
        {BCD_ITF, "1234", 300, 0, Refusal::kRow},
        {BCD_ITF_SUM, long49, 30000, 0, Refusal::kText},
        {BCD_CODE128, long49, 0, 0, Refusal::kText},
        {BCD_CODE128, "AB\x80", 0, 0, Refusal::kCharacter},
        {BCD_EAN128, "01234", 100, 0, Refusal::kRow},
        {BCD_EAN13, "59012341234X", 0, 0, Refusal::kCharacter},
        {BCD_EAN13, "59012341234X", 100, 0, Refusal::kCharacter},  // the data first
        {BCD_EAN13, "590123412345", 42, 0, Refusal::kRow},
        {BCD_UPCA + BCD_COMPANION, "0360002914", 0, 0, Refusal::kCharacter},  // one short
        {BCD_UPCE, "65432 ", 0, 0, Refusal::kCharacter},
        {BCD_EAN8 + BCD_COMPANION, "9638507", 32767, 0, Refusal::kRow},
        {BCD_EAN13_ADDON5, "5901234123451234", 0, 0, Refusal::kCharacter},
        {BCD_EAN13_ADDON2, "59012341234512", 40, 0, Refusal::kRow},
        {BCD_POSTNET, long47, 0, 0, Refusal::kNone},
        {BCD_POSTNET, long47 + "1", 0, 0, Refusal::kText},
        {BCD_POSTNET + BCD_COMPANION, "1234-", 0, 0, Refusal::kCharacter},
    };
    for (const RefusalCase& c : cases) {
        BcdBarcode r = MakeRecord(c.protocol, c.data, c.widthIndex, c.checkDigit);
        std::memset(r.image, 0x5a, sizeof r.image);
        BcdBarcode before;
        std::memcpy(&before, &r, sizeof r);
        EXPECT_EQ(WhyRefused(r), c.expected) << c.protocol << " " << c.data;
        EXPECT_EQ(GetBarcode(r), c.expected) << c.protocol << " " << c.data;
        if (c.expected != Refusal::kNone) {
            EXPECT_EQ(0, std::memcmp(&before, &r, sizeof r)) << c.protocol << " " << c.data;
        }
    }
    BcdBarcode empty = MakeRecord(BCD_EAN13, "590123412345");
    empty.length = 0;
    EXPECT_EQ(GetBarcode(empty), Refusal::kLength);
    EXPECT_EQ(WhyRefused(empty), Refusal::kLength);
}

// Random records of every kind: WhyRefused, which works the reason out from
// the exported functions, agrees with the encoders every time.
TEST(Refusal, WhyRefusedAgreesWithTheEncodersOnRandomRecords) {
    std::mt19937_64 random(2024);
    const int protocols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 130, 131, 132, 133, 137,
                             139, 140, 13, 128, 134, -1};
    const char* const alphabets[] = {"0123456789", "0123456789ABCXYZ-. $/+%*",
                                     "0123456789-$:/.+ABCD", "0123456789abcXYZ!\xb1\xd1 ~"};
    bool seen[7] = {};
    for (int trial = 0; trial < 20000; ++trial) {
        BcdBarcode r;
        std::memset(&r, 0, sizeof r);
        r.protocol = static_cast<int16_t>(protocols[random() % std::size(protocols)]);
        r.widthIndex = static_cast<int16_t>(random() % 4 == 0 ? random() % 200 : random() % 12);
        if (random() % 40 == 0) r.widthIndex = static_cast<int16_t>(-1 - int(random() % 3));
        r.checkDigit = static_cast<int16_t>(random() % 2);
        r.ratio = static_cast<int16_t>(random() % 5);
        r.length = static_cast<int16_t>(random() % 10 == 0 ? random() % 100 : random() % 50);
        if (random() % 40 == 0) r.length = static_cast<int16_t>(-int(random() % 2));
        const char* alphabet = alphabets[random() % std::size(alphabets)];
        for (uint8_t& byte : r.data)
            byte = random() % 50 == 0
                       ? static_cast<uint8_t>(random())
                       : static_cast<uint8_t>(alphabet[random() % std::strlen(alphabet)]);
        BcdBarcode copy;
        std::memcpy(&copy, &r, sizeof r);
        const Refusal expected = GetBarcode(copy);
        seen[static_cast<int>(expected)] = true;
        ASSERT_EQ(WhyRefused(r), expected) << "trial " << trial << " protocol " << r.protocol;
    }
    for (int reason = 0; reason < 7; ++reason) EXPECT_TRUE(seen[reason]) << "reason " << reason;
}

}  // namespace
}  // namespace kivbcd
