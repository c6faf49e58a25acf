// The encoders draw through RowWriter; its finished row must be the one that
// PutDots, PutPattern and PadRow leave in a cleared row, whatever the row
// held before, at every width.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/row.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::MakeRecord;

// One drawing step, replayed through both writers.
enum class Kind { kDots, kModules, kWideNarrow };

struct Step {
    Kind kind;
    int count;         // dots, modules or elements
    int width;         // module width, or narrow width
    int wide;          // wide width
    uint64_t pattern;  // module bits, wide bits, or the colour of the dots (bit 0)
};

// Appends `elements` elements alternating dark and light, the first dark,
// each wide when its bit of `wideBits` is set (first element in bit 0).
// Returns the new position.
int16_t PutWideNarrow(BcdBarcode& barcode, int16_t position, uint16_t wideBits, int elements,
                      int16_t narrow, int16_t wide) {
    for (int i = 0; i < elements; ++i) {
        const int16_t width = ((wideBits >> i) & 1) != 0 ? wide : narrow;
        PutDots(barcode, width, position, static_cast<int16_t>(i & 1));
        position = static_cast<int16_t>(position + width);
    }
    return position;
}

// The reference: the row writer of the core, from a cleared row.
BcdBarcode ReferenceRow(const std::vector<Step>& steps) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    int16_t position = 0;
    for (const Step& s : steps) {
        if (s.kind == Kind::kDots) {
            PutDots(r, static_cast<int16_t>(s.count), position, (s.pattern & 1) != 0 ? 0 : 1);
            position = static_cast<int16_t>(position + s.count);
            continue;
        }
        if (s.kind == Kind::kWideNarrow) {
            position = PutWideNarrow(r, position, static_cast<uint16_t>(s.pattern), s.count,
                                     static_cast<int16_t>(s.width), static_cast<int16_t>(s.wide));
            continue;
        }
        for (int m = 0; m < s.count; ++m) {
            PutDots(r, static_cast<int16_t>(s.width), position,
                    ((s.pattern >> m) & 1) != 0 ? 0 : 1);
            position = static_cast<int16_t>(position + s.width);
        }
    }
    PadRow(r, position);
    return r;
}

BcdBarcode WrittenRow(const std::vector<Step>& steps) {
    BcdBarcode r;
    std::memset(&r, 0xA5, sizeof r);  // no clearing needed
    RowWriter row(r);
    for (const Step& s : steps) {
        if (s.kind == Kind::kModules)
            row.Modules(s.pattern, s.count, s.width);
        else if (s.kind == Kind::kWideNarrow)
            row.WideNarrow(static_cast<uint32_t>(s.pattern), s.count,
                           WideNarrowWidths(s.width, s.wide));
        else
            row.Dots(s.count, (s.pattern & 1) != 0);
    }
    row.Finish();
    return r;
}

TEST(RowWriterTest, RandomRunsModulesAndElementsMatchTheDotWriter) {
    std::mt19937_64 random(12345);
    for (int trial = 0; trial < 2000; ++trial) {
        std::vector<Step> steps;
        int dots = 0;
        for (;;) {
            Step s{};
            s.kind = static_cast<Kind>(random() % 3);
            s.width = 1 + static_cast<int>(random() % 20);  // table and wide paths
            // The widths of a ratio rule (the run tables up to 16 dots), or any.
            if (random() % 2 == 0)
                s.wide = ElementWidth(1, static_cast<int16_t>(s.width - 2),
                                      static_cast<int16_t>(1 + random() % 3));
            else
                s.wide = s.width + static_cast<int>(random() % 3) * s.width / 2;
            s.pattern = random();
            int stepDots = 0;
            if (s.kind == Kind::kDots) {
                s.count = static_cast<int>(random() % 150);  // runs over 64 dots too
                stepDots = s.count;
            } else if (s.kind == Kind::kModules) {
                s.count = 1 + static_cast<int>(random() % 64);
                stepDots = s.count * s.width;
            } else {
                s.count = 1 + static_cast<int>(random() % 16);  // odd counts end on a bar
                for (int i = 0; i < s.count; ++i)
                    stepDots += ((s.pattern >> i) & 1) != 0 ? s.wide : s.width;
            }
            if (dots + stepDots > kRowDots) break;
            dots += stepDots;
            steps.push_back(s);
        }
        const BcdBarcode expected = ReferenceRow(steps);
        const BcdBarcode written = WrittenRow(steps);
        ASSERT_EQ(0, std::memcmp(expected.image, written.image, sizeof expected.image))
            << "trial " << trial;
        ASSERT_EQ(written.symbolWidth, static_cast<int16_t>(0xA5A5));  // the row's neighbours
        ASSERT_EQ(written.length, static_cast<int16_t>(0xA5A5));
    }
}

TEST(RowWriterTest, AFullRowAndBeyondStaysInTheRow) {
    BcdBarcode guarded[3];
    std::memset(guarded, 0xA5, sizeof guarded);
    RowWriter row(guarded[1]);
    row.Dots(kRowDots - 3, false);
    row.Dots(200, true);  // runs past dot 4095
    row.Modules(~uint64_t{0}, 64, 20);
    row.Finish();
    for (int i = 0; i < BCD_IMAGE_SIZE - 1; ++i) ASSERT_EQ(guarded[1].image[i], 0) << i;
    EXPECT_EQ(guarded[1].image[BCD_IMAGE_SIZE - 1], 0xe0);
    EXPECT_EQ(guarded[1].symbolWidth, static_cast<int16_t>(0xA5A5));
    EXPECT_EQ(guarded[1].length, static_cast<int16_t>(0xA5A5));
    const auto* before = reinterpret_cast<const uint8_t*>(&guarded[0]);
    const auto* after = reinterpret_cast<const uint8_t*>(&guarded[2]);
    for (size_t i = 0; i < sizeof(BcdBarcode); ++i) {
        ASSERT_EQ(before[i], 0xA5) << i;
        ASSERT_EQ(after[i], 0xA5) << i;
    }
}

// A symbol drawn in modules, rendered at every module width, is the symbol at
// 2 dots per module with every module widened: the expanded tables (up to 9
// dots), the four-module table (up to 16) and single modules (beyond) agree.
TEST(RowWriterTest, ModuleSymbolsScaleWithTheModuleWidth) {
    struct Symbol {
        int protocol;
        const char* data;
    };
    const Symbol symbols[] = {
        {BCD_EAN13, "590123412345"},        {BCD_UPCA, "03600029145"},
        {BCD_UPCE, "654321"},               {BCD_EAN8, "9638507"},
        {BCD_EAN13_ADDON2, "59012341234512"}, {BCD_EAN13_ADDON5, "59012341234512345"},
        {BCD_CODE128, "AB-1234-cdEF"},      {BCD_EAN128, "0109501101530003"},
        {BCD_EAN13 + BCD_COMPANION, "590123412345"}, {BCD_UPCA + BCD_COMPANION, "03600029145"},
    };
    for (const Symbol& s : symbols) {
        BcdBarcode base = MakeRecord(s.protocol, s.data, 0);
        ASSERT_EQ(Bcd_GetBarcode(&base), 1) << s.protocol;
        std::string modules;
        for (int k = 0; k < base.symbolWidth; k += 2) modules += Dots(base, k + 1).back();
        for (int widthIndex = 1; widthIndex <= 20; ++widthIndex) {
            const int module = widthIndex + 2;
            if (static_cast<int>(modules.size()) * module > kRowDots) break;
            BcdBarcode r = MakeRecord(s.protocol, s.data, widthIndex);
            std::memset(r.image, 0x5A, sizeof r.image);
            ASSERT_EQ(Bcd_GetBarcode(&r), 1) << s.protocol << " " << widthIndex;
            const int dots = static_cast<int>(modules.size()) * module;
            EXPECT_EQ(Dots(r, dots), testing::ModulesToDots(modules, module))
                << s.protocol << " widthIndex " << widthIndex;
            for (int i = (dots + 7) / 8; i < BCD_IMAGE_SIZE; ++i) ASSERT_EQ(r.image[i], 0) << i;
        }
    }
}

}  // namespace
}  // namespace kivbcd
