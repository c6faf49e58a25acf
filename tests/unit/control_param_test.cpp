/*
 * Checks which slots of a caller's record a protocol lookup fills in, and that it answers 1 for
 * known protocols and 0 for others. Each table row presets all ten slots to a marker, makes the
 * call and compares the return value and the whole record, so a stray write shows as clearly as a
 * missing one. The remaining tests use another marker and a null record.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "kivbcd.h"

namespace {

using Slots = std::array<int32_t, 10>;

struct ControlCase {
    int32_t protocol;
    int result;
    Slots slots;  // with every slot preset to 7: a 7 is a slot not written
};

TEST(ControlParam, SlotsWrittenPerProtocol) {
    const Slots kEanUpc = {0, 0, 0, 5, 0, 5, 0, 0, 0, 0};
    // Identical to the BCD_CODE39 row, so for an unlisted protocol the return value of 0 is the
    // sole difference.
    const Slots kUnknown = {5, 5, 5, 5, 5, 5, 0, 0, 7, 7};
    const ControlCase cases[] = {
        {BCD_CODE39, 1, {5, 5, 5, 5, 5, 5, 0, 0, 7, 7}},
        {BCD_ITF, 1, {5, 5, 5, 5, 5, 5, 0, 0, 7, 7}},
        {BCD_UPCA, 1, kEanUpc},
        {BCD_UPCE, 1, kEanUpc},
        {BCD_EAN13, 1, kEanUpc},
        {BCD_EAN8, 1, kEanUpc},
        {BCD_CODABAR, 1, {5, 5, 5, 5, 5, 5, 0, 5, 7, 7}},
        {BCD_CODE128, 1, {5, 0, 0, 5, 5, 5, 5, 0, 7, 7}},
        {BCD_EAN128, 1, {5, 0, 0, 5, 5, 5, 5, 0, 7, 7}},
        {BCD_POSTNET, 1, {5, 0, 0, 0, 0, 0, 0, 0, 7, 7}},
        {BCD_ITF_SUM, 1, {5, 0, 0, 5, 5, 5, 0, 0, 7, 7}},
        {BCD_EAN13_ADDON2, 1, kEanUpc},
        {BCD_EAN13_ADDON5, 1, kEanUpc},
        {13, 0, kUnknown},
        {132, 0, kUnknown},
        {137, 0, kUnknown},
        {-1, 0, kUnknown},
        {INT32_MIN, 0, kUnknown},
    };
    for (const ControlCase& c : cases) {
        BcdControlParam param;
        for (int32_t& slot : param.slot) slot = 7;
        EXPECT_EQ(Bcd_GetControlParam(c.protocol, &param), c.result) << "protocol " << c.protocol;
        Slots got{};
        for (size_t i = 0; i < got.size(); ++i) got[i] = param.slot[i];
        EXPECT_EQ(got, c.slots) << "protocol " << c.protocol;
    }
}

// The slots that a protocol leaves alone keep any value, not only 7.
TEST(ControlParam, UnwrittenSlotsKeepTheCallersValues) {
    BcdControlParam param;
    // A marker that occurs in no expected row, so slots 8 and 9 can match only by being left
    // alone.
    for (int32_t& slot : param.slot) slot = -123456;
    EXPECT_EQ(Bcd_GetControlParam(BCD_CODE128, &param), 1);
    EXPECT_EQ(param.slot[8], -123456);
    EXPECT_EQ(param.slot[9], -123456);
    EXPECT_EQ(param.slot[6], 5);
}

TEST(ControlParam, NullRecordIsRefused) { EXPECT_EQ(Bcd_GetControlParam(BCD_CODE39, nullptr), 0); }

}  // namespace
