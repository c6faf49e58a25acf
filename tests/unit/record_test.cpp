// The record, the protocol codes and the rendering entry.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <random>

#include "kivbcd.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::ExpectRefusedUnchanged;
using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

TEST(RecordLayout, FieldsFollowOneAnotherWithoutGaps) {
    EXPECT_EQ(sizeof(BcdBarcode), 666u);
    EXPECT_EQ(offsetof(BcdBarcode, data), 8u);
    EXPECT_EQ(offsetof(BcdBarcode, length), 100u);
    EXPECT_EQ(offsetof(BcdBarcode, image), 102u);
    EXPECT_EQ(offsetof(BcdBarcode, symbolWidth), 614u);
    EXPECT_EQ(offsetof(BcdBarcode, text), 616u);
    EXPECT_EQ(offsetof(BcdBarcode, textLength), 664u);
    EXPECT_EQ(sizeof(BcdControlParam), 40u);
}

TEST(CheckProtocol, KnowsExactlyTheTwentyCodes) {
    int known = 0;
    for (int code = -300; code < 70000; ++code) {
        const bool companion = code == 130 || code == 131 || code == 132 || code == 133 ||
                               code == 137 || code == 139 || code == 140;
        const bool expected = (code >= 0 && code <= 12) || companion;
        ASSERT_EQ(Bcd_CheckProtocol(code), expected ? 1 : 0) << code;
        known += expected;
    }
    EXPECT_EQ(known, 20);
    EXPECT_EQ(Bcd_CheckProtocol(INT32_MIN), 0);
    EXPECT_EQ(Bcd_CheckProtocol(INT32_MAX), 0);
    EXPECT_EQ(Bcd_CheckProtocol(128 + 65536), 0);
}

TEST(GetBarcode, RefusesWithoutTouchingTheRecord) {
    BcdBarcode r = MakeRecord(134, "1234");
    std::memset(r.image, 0x5a, sizeof r.image);
    std::memset(r.text, 0x33, sizeof r.text);
    r.symbolWidth = 77;
    r.textLength = 9;
    ExpectRefusedUnchanged(r);          // not a protocol code
    r.protocol = BCD_CODE39;
    r.length = 0;
    ExpectRefusedUnchanged(r);          // empty
    r.length = -5;
    ExpectRefusedUnchanged(r);
    r.length = 4;
    r.widthIndex = -1;
    ExpectRefusedUnchanged(r);          // narrow width below 2
    r.widthIndex = 32767;
    ExpectRefusedUnchanged(r);          // wraps in 16 bits
    r.widthIndex = 200;
    ExpectRefusedUnchanged(r);          // wider than the row
    r.widthIndex = 0;
    r.length = 46;
    r.checkDigit = 1;
    ExpectRefusedUnchanged(r);          // 49 characters of text
    r.length = 100;
    r.checkDigit = 0;
    ExpectRefusedUnchanged(r);          // length is not lowered on a refusal
}

TEST(GetBarcode, RendersCode39A) {
    BcdBarcode r = MakeRecord(BCD_CODE39, "A", 0, 0, 2);
    std::memset(r.image, 0xff, sizeof r.image);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(Text(r), "*A*");
    EXPECT_EQ(r.symbolWidth, 78);
    EXPECT_EQ(HexBytes(r.image, 10), "c3 3c cf 3c 33 cc 33 cc f3 0c");
    for (int i = 10; i < BCD_IMAGE_SIZE; ++i) ASSERT_EQ(r.image[i], 0) << i;
}

TEST(GetBarcode, LeavesTextBeyondTheNewCharacters) {
    BcdBarcode r = MakeRecord(BCD_CODE39, "AB", 0, 0, 2);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    const BcdBarcode first = r;
    r.data[0] = 'A';
    r.length = 1;
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.textLength, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(r.text), 4), "*A**");
    BcdBarcode alone = MakeRecord(BCD_CODE39, "A", 0, 0, 2);
    ASSERT_EQ(Bcd_GetBarcode(&alone), 1);
    EXPECT_EQ(0, std::memcmp(r.image, alone.image, sizeof r.image));
    EXPECT_NE(0, std::memcmp(r.image, first.image, sizeof r.image));
}

TEST(GetBarcode, NullRecordIsRefused) { EXPECT_EQ(Bcd_GetBarcode(nullptr), 0); }

// Records between canary bytes, driven with every protocol code, extreme
// widths and lengths and random data: nothing outside the record changes, a
// refusal changes nothing inside it, and a success leaves a consistent row.
TEST(GetBarcode, GuardStaysIntactForAnyRecord) {
    struct Guarded {
        uint8_t before[64];
        BcdBarcode r;
        uint8_t after[64];
    };
    std::mt19937 rng(20261222);
    const int16_t widths[] = {-32768, -2, -1, 0, 1, 2, 5, 30, 41, 42, 60, 78, 79, 200, 32765,
                              32766, 32767};
    const int16_t lengths[] = {-32768, -1, 0, 1, 2, 5, 11, 12, 30, 31, 45, 46, 47, 48, 92, 93,
                               32767};
    for (int code = -1; code <= 255; ++code) {
        for (int16_t width : widths) {
            for (int16_t length : lengths) {
                Guarded g;
                std::memset(g.before, 0xc5, sizeof g.before);
                std::memset(g.after, 0x5c, sizeof g.after);
                for (size_t i = 0; i < sizeof g.r; ++i)
                    reinterpret_cast<uint8_t*>(&g.r)[i] = static_cast<uint8_t>(rng());
                // Half the records carry digits only, so the digit symbologies render.
                if (rng() & 1)
                    for (auto& b : g.r.data) b = static_cast<uint8_t>('0' + rng() % 10);
                g.r.protocol = static_cast<int16_t>(code);
                g.r.widthIndex = width;
                g.r.length = length;
                Guarded before;
                std::memcpy(&before, &g, sizeof g);
                const int result = Bcd_GetBarcode(&g.r);
                ASSERT_EQ(0, std::memcmp(g.before, before.before, sizeof g.before));
                ASSERT_EQ(0, std::memcmp(g.after, before.after, sizeof g.after));
                if (result == 0) {
                    ASSERT_EQ(0, std::memcmp(&g.r, &before.r, sizeof g.r))
                        << "code " << code << " width " << width << " length " << length;
                    continue;
                }
                ASSERT_EQ(result, 1);
                ASSERT_EQ(Bcd_CheckProtocol(code), 1);
                ASSERT_GE(g.r.textLength, 1);
                ASSERT_LE(g.r.textLength, BCD_TEXT_SIZE);
                ASSERT_EQ(g.r.length, length > 92 ? 92 : length);
                ASSERT_EQ(0, std::memcmp(g.r.data, before.r.data, sizeof g.r.data));
            }
        }
    }
}

}  // namespace
}  // namespace kivbcd
