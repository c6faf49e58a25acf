#include <gtest/gtest.h>

#include <cstring>

#include "core/element_width.h"
#include "reference_row.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::HexBytes;
using testing::PadRow;
using testing::PutDots;
using testing::PutPattern;

class RowTest : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&r, 0, sizeof r); }
    BcdBarcode r;
};

TEST_F(RowTest, DotsEnterTheirByteFromTheTop) {
    PutDots(r, 3, 0, 0);
    EXPECT_EQ(r.image[0], 0xe0);
    PutDots(r, 5, 3, 1);
    EXPECT_EQ(r.image[0], 0x07);
}

TEST_F(RowTest, PadRowCompletesTheLastByte) {
    PutDots(r, 10, 0, 0);
    PadRow(r, 10);
    EXPECT_EQ(HexBytes(r.image, 3), "ff 03 00");
}

TEST_F(RowTest, PadRowAtAWholeByteWritesNothing) {
    PutDots(r, 16, 0, 0);
    r.image[2] = 0x80;  // a dark dot already waiting in the next byte
    PadRow(r, 16);
    EXPECT_EQ(r.image[2], 0x80);
    PadRow(r, 17);  // seven light dots push it down to bit 0
    EXPECT_EQ(r.image[2], 0x01);
}

TEST_F(RowTest, RunsAcrossBytesMatchOneDotAtATime) {
    // Reference: the row written one dot at a time with the same colours.
    BcdBarcode ref;
    std::memset(&ref, 0, sizeof ref);
    const int16_t runs[] = {3, 1, 9, 17, 2, 8, 8, 5, 24, 1, 7};
    int16_t position = 0;
    int16_t refPosition = 0;
    for (int i = 0; i < 11; ++i) {
        const int16_t light = static_cast<int16_t>(i % 2);
        PutDots(r, runs[i], position, light);
        position = static_cast<int16_t>(position + runs[i]);
        for (int d = 0; d < runs[i]; ++d, ++refPosition) PutDots(ref, 1, refPosition, light);
    }
    PadRow(r, position);
    PadRow(ref, refPosition);
    EXPECT_EQ(0, std::memcmp(r.image, ref.image, sizeof r.image));
    EXPECT_EQ(testing::Dots(r, 13), "1110111111111");
}

TEST_F(RowTest, PutPatternShiftsOutItsBits) {
    EXPECT_EQ(PutPattern(r, 3, 0, 2, 5), 6);
    PadRow(r, 6);
    EXPECT_EQ(r.image[0], 0x33);
}

TEST_F(RowTest, NothingIsWrittenForEmptyCounts) {
    EXPECT_EQ(PutPattern(r, 0, 40, 2, 5), 40);
    PutDots(r, 0, 0, 0);
    PutDots(r, -3, 0, 0);
    EXPECT_EQ(testing::UsedBytes(r), 0);
}

TEST_F(RowTest, ElementsAfterTheEighthAreLight) {
    EXPECT_EQ(PutPattern(r, 10, 0, 1, 255), 10);
    PadRow(r, 10);
    EXPECT_EQ(HexBytes(r.image, 2), "ff 00");
}

TEST_F(RowTest, NoDotLandsOutsideTheRow) {
    BcdBarcode guarded[3];
    std::memset(guarded, 0xA5, sizeof guarded);
    BcdBarcode& middle = guarded[1];
    std::memset(middle.image, 0, sizeof middle.image);
    PutDots(middle, 4000, 4090, 0);  // runs past dot 4095
    PutDots(middle, 5, -8, 0);       // a negative position writes nothing
    for (int i = 0; i < 511; ++i) ASSERT_EQ(middle.image[i], 0) << i;
    EXPECT_EQ(middle.image[511], 0xfc);
    EXPECT_EQ(middle.symbolWidth, static_cast<int16_t>(0xA5A5));
    EXPECT_EQ(middle.length, static_cast<int16_t>(0xA5A5));
}

struct WidthCase {
    int16_t wide, widthIndex, ratio, expected;
};

TEST(ElementWidthTest, Table) {
    const WidthCase cases[] = {
        {1, 1, 1, 8}, {1, 3, 1, 12}, {1, 0, 0, 6}, {1, 0, 7, 6}, {1, 0, 2, 4}, {0, 4, 1, 6},
        {1, 0, 1, 5}, {1, 2, 1, 10}, {1, 4, 1, 15}, {1, 5, 1, 17}, {1, 6, 1, 20},
        {1, 5, 2, 14}, {1, 6, 3, 24}, {1, 2, -4, 12}, {0, 0, 2, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElementWidth(c.wide, c.widthIndex, c.ratio), c.expected)
            << "wide " << c.wide << " widthIndex " << c.widthIndex << " ratio " << c.ratio;
}

}  // namespace
}  // namespace kivbcd
