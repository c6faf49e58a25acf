// POSTNET read back by a reader written here from the USPS bar table, and
// compared bar for bar with zint's POSTNET. Neither zbar nor zxing-cpp reads
// POSTNET.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/decode.h"

namespace kivbcd::testing {
namespace {

constexpr int kAllBars = BCD_POSTNET + BCD_COMPANION;
constexpr uint8_t kBar = 0x0f;  // one bar position: 4 dark dots, 4 light
constexpr int kWeights[5] = {7, 4, 2, 1, 0};

enum class Height { Full, Half };

// The bar heights of a pair of rows: full where both rows are dark, half
// where only the row of every bar is. Fails on anything else.
::testing::AssertionResult ReadHeights(const BcdBarcode& full, const BcdBarcode& all,
                                       std::vector<Height>* heights) {
    if (full.symbolWidth != all.symbolWidth || full.symbolWidth % 8 != 0 || full.symbolWidth <= 0)
        return ::testing::AssertionFailure() << "widths " << full.symbolWidth << " and " << all.symbolWidth;
    const int bars = full.symbolWidth / 8;
    heights->clear();
    for (int k = 0; k < bars; ++k) {
        if (all.image[k] != kBar) return ::testing::AssertionFailure() << "no bar at " << k;
        if (full.image[k] != kBar && full.image[k] != 0)
            return ::testing::AssertionFailure() << "not a bar position at " << k;
        heights->push_back(full.image[k] == kBar ? Height::Full : Height::Half);
    }
    for (int i = bars; i < BCD_IMAGE_SIZE; ++i)
        if ((full.image[i] | all.image[i]) != 0)
            return ::testing::AssertionFailure() << "dots after the symbol in byte " << i;
    return ::testing::AssertionSuccess();
}

// Reads the digits, check digit included, between the frame bars; checks the
// frame, two full bars per digit and the check digit.
::testing::AssertionResult ReadPostnet(const BcdBarcode& full, const BcdBarcode& all,
                                       std::string* digits) {
    std::vector<Height> heights;
    if (auto rows = ReadHeights(full, all, &heights); !rows) return rows;
    const size_t bars = heights.size();
    if (bars < 12 || (bars - 2) % 5 != 0) return ::testing::AssertionFailure() << bars << " bars";
    if (heights.front() != Height::Full || heights.back() != Height::Full)
        return ::testing::AssertionFailure() << "frame bar missing";
    digits->clear();
    int sum = 0;
    for (size_t start = 1; start + 1 < bars; start += 5) {
        int value = 0, fullBars = 0;
        for (int bar = 0; bar < 5; ++bar)
            if (heights[start + size_t(bar)] == Height::Full) {
                value += kWeights[bar];
                ++fullBars;
            }
        if (value == 11) value = 0;
        if (fullBars != 2 || value > 9)
            return ::testing::AssertionFailure() << "no digit at bar " << start;
        *digits += char('0' + value);
        sum += value;
    }
    if (sum % 10 != 0) return ::testing::AssertionFailure() << "check digit fails in " << *digits;
    return ::testing::AssertionSuccess();
}

struct Rows {
    BcdBarcode full;
    BcdBarcode all;
};

Rows RenderRows(const std::string& data) {
    Rows rows{MakeBarcode(BCD_POSTNET, data), MakeBarcode(kAllBars, data)};
    EXPECT_TRUE(Render(rows.full));
    EXPECT_TRUE(Render(rows.all));
    return rows;
}

const char* const kData[] = {
    "12345", "123456789", "12345678901", "00000", "99999", "55555", "11111", "0123456789",
    "98765432109876543210",
};

class PostnetReadBack : public ::testing::TestWithParam<const char*> {};

TEST_P(PostnetReadBack, ReadsDataAndCheckDigit) {
    const std::string data = GetParam();
    const Rows rows = RenderRows(data);
    std::string digits;
    ASSERT_TRUE(ReadPostnet(rows.full, rows.all, &digits));
    EXPECT_EQ(digits.substr(0, digits.size() - 1), data);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows.full.text), size_t(rows.full.textLength)),
              digits);
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

// zint draws a POSTNET bar and its space as one module each: row 0 holds the
// full bars, row 1 every bar.
TEST_P(PostnetReadBack, EqualsZintBarForBar) {
    const std::string data = GetParam();
    const Rows rows = RenderRows(data);
    std::unique_ptr<zint_symbol, ZintDeleter> symbol(ZBarcode_Create());
    ASSERT_NE(symbol, nullptr);
    symbol->symbology = BARCODE_POSTNET;
    const int error = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                      int(data.size()));
    ASSERT_LT(error, ZINT_ERROR) << symbol->errtxt;
    ASSERT_EQ(symbol->rows, 2);
    const int bars = rows.full.symbolWidth / 8;
    ASSERT_EQ(symbol->width, 2 * bars - 1);
    const auto zintDark = [&](int row, int module) {
        return ((symbol->encoded_data[row][module / 8] >> (module % 8)) & 1) != 0;
    };
    for (int k = 0; k < bars; ++k) {
        EXPECT_EQ(zintDark(0, 2 * k), rows.full.image[k] == kBar) << "full row, bar " << k;
        EXPECT_EQ(zintDark(1, 2 * k), rows.all.image[k] == kBar) << "row of every bar, bar " << k;
        if (k + 1 < bars) {
            EXPECT_FALSE(zintDark(0, 2 * k + 1) || zintDark(1, 2 * k + 1)) << "space " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Postnet, PostnetReadBack, ::testing::ValuesIn(kData),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             return std::string("digits_") + param.param;
                         });

// The reader itself refuses what is not POSTNET, so passing it means
// something.
TEST(PostnetReader, RefusesDamagedRows) {
    struct Damage {
        const char* what;
        int bar;        // bar position to change
        uint8_t full;   // its new byte in the row of full bars
        uint8_t all;    // and in the row of every bar
    } damages[] = {
        {"start frame bar half", 0, 0x00, kBar},
        {"end frame bar half", 31, 0x00, kBar},
        {"digit with one full bar", 4, 0x00, kBar},     // "1": half half half FULL full
        {"digit with three full bars", 1, kBar, kBar},  // "1" gains the 7
        {"missing bar", 7, 0x00, 0x00},
        {"bar not 4 dots", 9, 0x1f, 0x1f},
    };
    for (const Damage& d : damages) {
        Rows rows = RenderRows("12345");
        rows.full.image[d.bar] = d.full;
        rows.all.image[d.bar] = d.all;
        std::string digits;
        EXPECT_FALSE(ReadPostnet(rows.full, rows.all, &digits)) << d.what;
    }
    // "1" redrawn as "2" (bars 4 and 3 swap heights): a wrong check digit.
    Rows rows = RenderRows("12345");
    rows.full.image[3] = kBar;
    rows.full.image[4] = 0x00;
    std::string digits;
    EXPECT_FALSE(ReadPostnet(rows.full, rows.all, &digits));
    EXPECT_EQ(digits, "223455");
}

}  // namespace
}  // namespace kivbcd::testing
