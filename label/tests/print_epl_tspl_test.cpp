// EPL2 and TSPL jobs worked out by hand, and what every printer language
// refuses. EPL2 from Zebra's EPL Programming Guide (14245L-003 Rev. A): GW
// on p. 110, Q on p. 139. TSPL from TSC's TSPL/TSPL2 Programming Manual
// (SIZE, GAP, CLS, BITMAP, PRINT). Both take 0 for a printed dot.
#include <gtest/gtest.h>

#include <string>

#include "write/print/print.h"
#include "print_test_util.h"

namespace kivbcd::label::print {
namespace {

using testing::ToBytes;

// SmallBitmap inverted, the padding white: 00 3F, 55 7F, FF BF.
const Bitmap kSmall = testing::SmallBitmap();
const std::string kSmallZeroDark("\x00\x3f\x55\x7f\xff\xbf", 6);

PrintOptions OnA2By1InchLabel() {
    PrintOptions print;
    print.labelWidth = 406;  // 50.8 x 25.4 mm at 203 dpi
    print.labelHeight = 203;
    print.originX = 16;
    print.originY = 8;
    print.copies = 2;
    return print;
}

TEST(Epl, WholeJobs) {
    // The gap: 3 mm at 203 dpi is 23.98 dots, 24; at 300 dpi 35.4, 35.
    EXPECT_EQ(WriteEpl(kSmall, PrintOptions{}, 203).value(),
              ToBytes("\nN\nq10\nQ3,24\nGW0,0,2,3," + kSmallZeroDark + "\nP1\n"));
    EXPECT_EQ(WriteEpl(kSmall, OnA2By1InchLabel(), 300).value(),
              ToBytes("\nN\nq406\nQ203,35\nGW16,8,2,3," + kSmallZeroDark + "\nP2\n"));
}

TEST(Tspl, WholeJobs) {
    EXPECT_EQ(WriteTspl(kSmall, OnA2By1InchLabel(), 203).value(),
              ToBytes("SIZE 50.8 mm,25.4 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 16,8,2,3,0," +
                      kSmallZeroDark + "\r\nPRINT 2\r\n"));
    // 10 x 3 dots at 300 dpi: 0.8467 and 0.254 mm, to the hundredth.
    EXPECT_EQ(WriteTspl(kSmall, PrintOptions{}, 300).value(),
              ToBytes("SIZE 0.85 mm,0.25 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP 0,0,2,3,0," +
                      kSmallZeroDark + "\r\nPRINT 1\r\n"));
}

TEST(PrintJobs, EveryLanguageRefusesWhatDoesNotFit) {
    using Writer = Result<Bytes> (*)(const Bitmap&, const PrintOptions&, int);
    const Writer writers[] = {WriteZpl, WriteEpl, WriteTspl, WriteEscPos};
    struct Case {
        const char* what;
        PrintOptions print;
        ErrorKind kind;
        const char* message;
    };
    const Case cases[] = {
        {"a label narrower than the symbol", {.labelWidth = 9}, ErrorKind::kOption,
         "the symbol (10 x 3 dots at 0,0) does not fit on the label (9 x 3 dots)"},
        {"the origin pushes it off the label",
         {.labelWidth = 12, .labelHeight = 10, .originX = 3, .originY = 8}, ErrorKind::kOption,
         "the symbol (10 x 3 dots at 3,8) does not fit on the label (12 x 10 dots)"},
        {"no copies", {.copies = 0}, ErrorKind::kOption,
         "copies takes a whole number from 1 to 65535"},
        {"a negative origin", {.originX = -1}, ErrorKind::kOption,
         "origin takes X,Y in whole dots from 0"},
    };
    for (const Writer write : writers) {
        for (const Case& c : cases) {
            const Result<Bytes> job = write(kSmall, c.print, 203);
            ASSERT_FALSE(job) << c.what;
            EXPECT_EQ(job.error().kind, c.kind) << c.what;
            EXPECT_EQ(Describe(job.error(), Spelling::kService), c.message) << c.what;
        }
        EXPECT_FALSE(write(Bitmap{}, PrintOptions{}, 203)) << "an empty bitmap";
    }
}

}  // namespace
}  // namespace kivbcd::label::print
