#include <gtest/gtest.h>

#include <cstdint>

#include "kivbcd.h"

namespace {

struct LimitCase {
    int32_t protocol;
    int result;
    int32_t shortest, longest;
};

TEST(ProtocolLimit, EveryCodeAndBothOutputs) {
    const LimitCase cases[] = {
        {BCD_CODE39, 1, 1, 30},        {BCD_ITF, 1, 1, 30},
        {BCD_UPCA, 1, 11, 11},         {BCD_UPCE, 1, 6, 6},
        {BCD_EAN13, 1, 12, 12},        {BCD_EAN8, 1, 7, 7},
        {BCD_CODABAR, 1, 3, 30},       {BCD_CODE128, 1, 1, 30},
        {BCD_EAN128, 1, 1, 30},        {BCD_POSTNET, 1, 5, 11},
        {BCD_ITF_SUM, 1, 3, 15},       {BCD_EAN13_ADDON2, 1, 14, 14},
        {BCD_EAN13_ADDON5, 1, 17, 17},
        // Unknown codes still write 1 and 30 over whatever the outputs held.
        {13, 0, 1, 30},                {130, 0, 1, 30},
        {132, 0, 1, 30},               {-1, 0, 1, 30},
        {INT32_MIN, 0, 1, 30},         {INT32_MAX, 0, 1, 30},
    };
    for (const LimitCase& c : cases) {
        int32_t shortest = -77;
        int32_t longest = -77;
        EXPECT_EQ(Bcd_GetProtocolLimit(c.protocol, &shortest, &longest), c.result)
            << "protocol " << c.protocol;
        EXPECT_EQ(shortest, c.shortest) << "protocol " << c.protocol;
        EXPECT_EQ(longest, c.longest) << "protocol " << c.protocol;
    }
}

TEST(ProtocolLimit, EitherOutputMayBeNull) {
    int32_t longest = 0;
    EXPECT_EQ(Bcd_GetProtocolLimit(BCD_CODABAR, nullptr, &longest), 1);
    EXPECT_EQ(longest, 30);
    int32_t shortest = 0;
    EXPECT_EQ(Bcd_GetProtocolLimit(BCD_CODABAR, &shortest, nullptr), 1);
    EXPECT_EQ(shortest, 3);
}

struct LengthCase {
    int32_t protocol;
    int32_t length;
    int accepted;
};

TEST(DataLength, BoundsOfEachProtocol) {
    const LengthCase cases[] = {
        {BCD_CODE39, 0, 0},         {BCD_CODE39, 1, 1},       {BCD_CODE39, 30, 1},
        {BCD_CODE39, 31, 0},        {BCD_ITF, 1, 1},          {BCD_ITF, 2, 1},
        {BCD_ITF, 31, 0},           {BCD_CODABAR, 2, 0},      {BCD_CODABAR, 3, 1},
        {BCD_CODABAR, 30, 1},       {BCD_CODABAR, 31, 0},     {BCD_UPCA, 10, 0},
        {BCD_UPCA, 11, 1},          {BCD_UPCA, 12, 0},        {BCD_UPCE, 6, 1},
        {BCD_UPCE, 7, 0},           {BCD_EAN13, 12, 1},       {BCD_EAN13, 13, 0},
        {BCD_EAN8, 7, 1},           {BCD_EAN8, 8, 0},         {BCD_CODE128, 0, 0},
        {BCD_CODE128, -1, 0},       {BCD_CODE128, 30, 1},     {BCD_EAN128, 31, 0},
        {BCD_EAN13_ADDON2, 14, 1},  {BCD_EAN13_ADDON2, 17, 0},
        {BCD_EAN13_ADDON5, 17, 1},  {BCD_EAN13_ADDON5, 14, 0},
        {BCD_CODE39, INT32_MIN, 0}, {BCD_CODE39, INT32_MAX, 0},
    };
    for (const LengthCase& c : cases)
        EXPECT_EQ(Bcd_CheckDataLength(c.protocol, c.length), c.accepted)
            << "protocol " << c.protocol << " length " << c.length;
}

// Only some lengths between the reported bounds are taken.
TEST(DataLength, PostnetAndItfSumTakeOnlyTheirLengths) {
    for (int32_t length = -2; length <= 20; ++length) {
        const bool postnet = length == 5 || length == 9 || length == 11;
        const bool itfSum = length >= 3 && length <= 15 && length % 2 == 1;
        EXPECT_EQ(Bcd_CheckDataLength(BCD_POSTNET, length), postnet ? 1 : 0) << length;
        EXPECT_EQ(Bcd_CheckDataLength(BCD_ITF_SUM, length), itfSum ? 1 : 0) << length;
    }
    EXPECT_EQ(Bcd_CheckDataLength(BCD_ITF_SUM, INT32_MIN + 1), 0);  // odd and negative
    EXPECT_EQ(Bcd_CheckDataLength(BCD_ITF_SUM, INT32_MAX), 0);      // odd and too long
}

TEST(DataLength, CodesWithoutLimitsTakeNoLength) {
    for (int32_t protocol : {13, 128, 130, 132, 140, -1})
        for (int32_t length : {-1, 0, 1, 5, 12, 30})
            EXPECT_EQ(Bcd_CheckDataLength(protocol, length), 0)
                << "protocol " << protocol << " length " << length;
}

}  // namespace
