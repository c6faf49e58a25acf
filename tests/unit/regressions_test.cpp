// Inputs that the fuzzers found, kept so that the faults stay fixed.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "kivbcd.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::MakeRecord;

struct RefusedCase {
    const char* what;
    int protocol;
    const char* data;
    int widthIndex;
    int ratio;
};

// A wide element of 3 narrow (or 5/2 narrow) wraps in 16 bits long before the
// narrow width does. With a wrapped, negative wide width the dot count of the
// symbol came out small (48 dots for Code 39 "*1*" at narrow 12289) and the
// record was rendered: symbolWidth said 48 while the narrow bars of 12289
// dots filled the whole row. Such a symbol is far wider than the row and
// must be refused, leaving the record as it was.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class WrappedWideWidth : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(WrappedWideWidth, IsRefusedAndTheRecordUnchanged) {
    const RefusedCase& c = GetParam();
    BcdBarcode r = MakeRecord(c.protocol, c.data, c.widthIndex, 0, c.ratio);
    std::memset(r.image, 0x5a, sizeof r.image);
    r.symbolWidth = 77;
    BcdBarcode before;
    std::memcpy(&before, &r, sizeof r);
    EXPECT_EQ(Bcd_GetBarcode(&r), 0) << c.what << " rendered, symbolWidth " << r.symbolWidth;
    EXPECT_EQ(std::memcmp(&before, &r, sizeof r), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Regressions, WrappedWideWidth,
    ::testing::Values(RefusedCase{"Code 39, 3:1", BCD_CODE39, "1", 12287, 0},
                      RefusedCase{"Code 39, 5:2", BCD_CODE39, "1", 13558, 1},
                      RefusedCase{"Interleaved 2 of 5, 3:1", BCD_ITF, "1", 12135, 0},
                      RefusedCase{"Interleaved 2 of 5, 2:1", BCD_ITF, "123", 16383, 2},
                      RefusedCase{"Interleaved 2 of 5, digit sum", BCD_ITF_SUM, "1", 12135, 2},
                      RefusedCase{"Codabar, 3:1", BCD_CODABAR, "A", 14042, 0},
                      RefusedCase{"Codabar, 5:2", BCD_CODABAR, "A", 15727, 1}));

}  // namespace
}  // namespace kivbcd
