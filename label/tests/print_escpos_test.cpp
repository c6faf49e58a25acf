// ESC/POS jobs worked out by hand from Epson's ESC/POS Application
// Programming Guide (Ver. 10.01): ESC @, GS v 0 on pp. 292-293, GS V on
// pp. 372-373, ESC d. A 1 bit prints a dot; counts go low byte first.
#include <gtest/gtest.h>

#include "write/print/print.h"
#include "print_test_util.h"

namespace kivbcd::label::print {
namespace {

using testing::FilledBitmap;

const Bitmap kSmall = testing::SmallBitmap();

TEST(EscPos, OriginAndLabelSizeAreWhiteDotsInTheRaster) {
    PrintOptions print;
    print.labelWidth = 16;
    print.labelHeight = 5;
    print.originX = 3;
    print.originY = 1;
    // Rows moved three dots right and one down on a 16 x 5 raster:
    // 00 00, 1F F8, 15 50, 00 08, 00 00.
    const Bytes raster = {0x1d, 0x76, 0x30, 0x00, 0x02, 0x00, 0x05, 0x00,  // GS v 0, 2 x 5
                          0x00, 0x00, 0x1f, 0xf8, 0x15, 0x50, 0x00, 0x08, 0x00, 0x00};
    Bytes expected = {0x1b, 0x40};  // ESC @
    expected.insert(expected.end(), raster.begin(), raster.end());
    expected.insert(expected.end(), {0x1b, 0x64, 0x04});  // ESC d 4
    EXPECT_EQ(WriteEscPos(kSmall, print, 203).value(), expected);

    // Two copies, each cut: GS V 66 0 after each raster.
    print.copies = 2;
    print.cut = true;
    expected = {0x1b, 0x40};
    for (int copy = 0; copy < 2; ++copy) {
        expected.insert(expected.end(), raster.begin(), raster.end());
        expected.insert(expected.end(), {0x1d, 0x56, 0x42, 0x00});
    }
    EXPECT_EQ(WriteEscPos(kSmall, print, 203).value(), expected);
}

TEST(EscPos, TallPicturesGoInBandsOf2047Rows) {
    // 2 049 rows of 8 dots: 2 047 (FF 07) and 2 (02 00).
    const Bytes job = WriteEscPos(FilledBitmap(8, 2049, true), PrintOptions{}, 203).value();
    ASSERT_EQ(job.size(), 2u + 8 + 2047 + 8 + 2 + 3);
    EXPECT_EQ(Bytes(job.begin() + 2, job.begin() + 10),
              (Bytes{0x1d, 0x76, 0x30, 0x00, 0x01, 0x00, 0xff, 0x07}));
    EXPECT_EQ(Bytes(job.begin() + 2057, job.begin() + 2065),
              (Bytes{0x1d, 0x76, 0x30, 0x00, 0x01, 0x00, 0x02, 0x00}));
    EXPECT_EQ(job[2065], 0xff);
}

}  // namespace
}  // namespace kivbcd::label::print
