// Every encoder draws through RowWriter: modules of one width, and the
// elements of the wide/narrow symbologies as modules, from their tables or as
// runs. Its finished rows must be the ones that PutDots and PadRow leave in a
// cleared row, whatever the row held before, at every width.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/row_writer.h"
#include "reference_row.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::MakeRecord;
using testing::PadRow;
using testing::PutDots;

// One drawing step, replayed through a writer and the reference.
enum class Kind { kRun, kModules, kElements, kTableElements };

struct Step {
    Kind kind;
    int shape;         // modules or elements: which of the patterns below
    int count;         // modules of a run, or the pattern's modules or elements
    uint32_t pattern;  // module bits, wide bits, or the colour of the run (bit 0)
};

// The pattern types drawn, by their counts (and, for elements, how many may
// be wide): short, one word, across words, the lengths of the symbologies.
constexpr int kModuleCounts[] = {1, 2, 3, 5, 7, 9, 10, 11, 13, 16, 32};
struct ElementShape {
    int count;
    int mostWide;
};
constexpr ElementShape kElementShapes[] = {{3, 1}, {4, 0}, {4, 4}, {5, 2}, {8, 3},
                                           {10, 3}, {10, 4}, {10, 10}, {31, 31}};

template <int N>
void PutModules(RowWriter& row, const Step& s, const ElementModules&) {
    row.PutPattern(ModulePattern<N>{s.pattern});
}

// Through the runs, or through a table of the one pattern at every scale.
template <int N, int MostWide>
void PutElements(RowWriter& row, const Step& s, const ElementModules& e) {
    const ElementPattern<N, MostWide> pattern{s.pattern};
    if (s.kind == Kind::kElements) {
        row.PutElements(pattern, e);
        return;
    }
    const auto table = std::make_unique<ElementTable<N, MostWide, 1>>(&pattern);
    constexpr uint8_t kOnly = 0;
    row.PutCharacters(*table, e, &kOnly, 1);
}

using PutStep = void (*)(RowWriter&, const Step&, const ElementModules&);
constexpr PutStep kPutModules[] = {PutModules<1>,  PutModules<2>,  PutModules<3>, PutModules<5>,
                                   PutModules<7>,  PutModules<9>,  PutModules<10>,
                                   PutModules<11>, PutModules<13>, PutModules<16>,
                                   PutModules<32>};
constexpr PutStep kPutElements[] = {PutElements<3, 1>,  PutElements<4, 0>,  PutElements<4, 4>,
                                    PutElements<5, 2>,  PutElements<8, 3>,  PutElements<10, 3>,
                                    PutElements<10, 4>, PutElements<10, 10>, PutElements<31, 31>};

// The widths of one trial's row: a module width, or a narrow and a wide
// element width (whose modules the writer works out).
struct Widths {
    int module;
    int narrow;
    int wide;
};

// The reference: the row built one run of dots at a time from a cleared row.
BcdBarcode ReferenceRow(const Widths& w, const std::vector<Step>& steps) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    int16_t position = 0;
    const auto put = [&r, &position](int width, bool dark) {
        PutDots(r, static_cast<int16_t>(width), position, dark ? 0 : 1);
        position = static_cast<int16_t>(position + width);
    };
    for (const Step& s : steps) {
        if (s.kind == Kind::kRun) {
            put(s.count * w.module, (s.pattern & 1) != 0);
            continue;
        }
        for (int i = 0; i < s.count; ++i) {
            const bool set = ((s.pattern >> i) & 1) != 0;
            if (s.kind == Kind::kModules)
                put(w.module, set);
            else
                put(set ? w.wide : w.narrow, i % 2 == 0);
        }
    }
    PadRow(r, position);
    return r;
}

BcdBarcode WrittenRow(const Widths& w, const std::vector<Step>& steps) {
    BcdBarcode r;
    std::memset(&r, 0xA5, sizeof r);  // no clearing needed
    ModuleBits<BCD_IMAGE_SIZE> modules;
    std::memset(&modules, 0x5A, sizeof modules);
    const ElementModules e(w.narrow, w.wide);
    RowWriter row(r.image, BCD_IMAGE_SIZE, w.module, modules);
    for (const Step& s : steps) {
        if (s.kind == Kind::kRun)
            row.PutRun(s.count, (s.pattern & 1) != 0);
        else if (s.kind == Kind::kModules)
            kPutModules[s.shape](row, s, e);
        else
            kPutElements[s.shape](row, s, e);
    }
    row.Finish();
    return r;
}

// `count` random bits of which at most `most` are set.
uint32_t RandomBits(std::mt19937_64& random, int count, int most) {
    uint32_t bits = 0;
    for (int i = 0; i < most; ++i) bits |= uint32_t{1} << (random() % static_cast<unsigned>(count));
    return bits;
}

// Every other trial a row of modules and runs of one module width (the byte
// tables' widths, one dot, and beyond), else a row of elements and runs: the
// widths of a ratio rule (every table scale, and the runs past them) or any.
TEST(RowWriterTest, RandomModulesRunsAndElementsMatchTheDotWriter) {
    std::mt19937_64 random(12345);
    for (int trial = 0; trial < 4000; ++trial) {
        const bool modules = trial % 2 == 0;
        Widths w{};
        w.narrow = 1 + static_cast<int>(random() % 20);
        if (random() % 4 != 0)
            w.wide = ElementWidth(1, static_cast<int16_t>(w.narrow - 2),
                                  static_cast<int16_t>(1 + random() % 3));
        else
            w.wide = w.narrow + static_cast<int>(random() % 3) * w.narrow / 2;
        w.module = modules ? 1 + static_cast<int>(random() % 20) : ElementModules(w.narrow, w.wide).moduleDots;
        std::vector<Step> steps;
        int dots = 0;
        for (;;) {
            Step s{};
            const bool run = random() % 3 == 0;
            s.kind = run ? Kind::kRun : modules ? Kind::kModules
                     : random() % 2 == 0      ? Kind::kElements
                                              : Kind::kTableElements;
            int stepDots = 0;
            if (s.kind == Kind::kRun) {
                s.count = static_cast<int>(random() % 150);  // runs over 64 modules too
                s.pattern = static_cast<uint32_t>(random());
                stepDots = s.count * w.module;
            } else if (s.kind == Kind::kModules) {
                s.shape = static_cast<int>(random() % std::size(kModuleCounts));
                s.count = kModuleCounts[s.shape];
                s.pattern = static_cast<uint32_t>(random()) & (~0u >> (32 - s.count));
                stepDots = s.count * w.module;
            } else {
                s.shape = static_cast<int>(random() % std::size(kElementShapes));
                const ElementShape shape = kElementShapes[s.shape];
                s.count = shape.count;
                s.pattern = RandomBits(random, shape.count, shape.mostWide);
                for (int i = 0; i < s.count; ++i)
                    stepDots += ((s.pattern >> i) & 1) != 0 ? w.wide : w.narrow;
            }
            if (dots + stepDots > kRowDots) break;
            dots += stepDots;
            steps.push_back(s);
        }
        const BcdBarcode expected = ReferenceRow(w, steps);
        const BcdBarcode written = WrittenRow(w, steps);
        ASSERT_EQ(0, std::memcmp(expected.image, written.image, sizeof expected.image))
            << "trial " << trial << " module " << w.module << " narrow " << w.narrow << " wide "
            << w.wide;
        ASSERT_EQ(written.symbolWidth, static_cast<int16_t>(0xA5A5));  // the row's neighbours
        ASSERT_EQ(written.length, static_cast<int16_t>(0xA5A5));
    }
}

// The middle of three records filled with 0xA5 changed in its row alone.
void ExpectOnlyTheRowWritten(const BcdBarcode (&guarded)[3]) {
    EXPECT_EQ(guarded[1].symbolWidth, static_cast<int16_t>(0xA5A5));
    EXPECT_EQ(guarded[1].length, static_cast<int16_t>(0xA5A5));
    const auto* before = reinterpret_cast<const uint8_t*>(&guarded[0]);
    const auto* after = reinterpret_cast<const uint8_t*>(&guarded[2]);
    for (size_t i = 0; i < sizeof(BcdBarcode); ++i) {
        ASSERT_EQ(before[i], 0xA5) << i;
        ASSERT_EQ(after[i], 0xA5) << i;
    }
}

// Modules past dot 4095, or past 4096 modules: the table widths (the last
// groups reach the row's end), a width beyond them and one-dot modules, put
// as patterns, runs and elements.
TEST(RowWriterTest, ModulesBeyondTheRowStayInTheRow) {
    for (const int width : {2, 3, 7, 16, 20, 1}) {
        BcdBarcode guarded[3];
        std::memset(guarded, 0xA5, sizeof guarded);
        ModuleBits<BCD_IMAGE_SIZE> modules;
        RowWriter row(guarded[1].image, BCD_IMAGE_SIZE, width, modules);
        row.PutPattern(ModulePattern<5>{0});  // light, then dark to the end
        for (int m = 5; m < kRowDots + 200; m += 32) row.PutPattern(ModulePattern<32>{~0u});
        row.PutRun(300, true);
        row.PutElements(ElementPattern<1, 1>{1}, ElementModules(width, 3 * width));
        row.Finish();
        for (int dot = 0; dot < kRowDots; ++dot)
            ASSERT_EQ((guarded[1].image[dot / 8] >> (dot % 8)) & 1, dot >= 5 * width ? 1 : 0)
                << "width " << width << " dot " << dot;
        ExpectOnlyTheRowWritten(guarded);
    }
}

// A symbol drawn in modules, rendered at every module width, is the symbol at
// 2 dots per module with every module widened: the byte tables (up to 16
// dots) and single modules (beyond) agree.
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

// A wide/narrow symbol at every width and ratio rule is the symbol at
// widthIndex 0 (narrow 2 dots, wide 4 to 6) with every element widened: the
// tables (narrow up to 16 dots, in one to five words an entry) and single
// elements (beyond) agree, whatever the row held before.
TEST(RowWriterTest, WideNarrowSymbolsScaleWithTheElementWidths) {
    struct Symbol {
        int protocol;
        const char* data;
        int checkDigit;
    };
    const Symbol symbols[] = {
        {BCD_CODE39, "CODE 39-$/+%.", 1}, {BCD_ITF, "4006381333931", 1},
        {BCD_ITF_SUM, "400638133393", 0}, {BCD_CODABAR, "A0123456789-$:/.+B", 1},
        {BCD_CODABAR, "C40156D", 0},
    };
    for (const Symbol& s : symbols)
        for (int ratio = 1; ratio <= 3; ++ratio) {
            const int16_t rule = s.protocol == BCD_ITF_SUM ? int16_t{3} : static_cast<int16_t>(ratio);
            BcdBarcode base = MakeRecord(s.protocol, s.data, 0, s.checkDigit, ratio);
            ASSERT_EQ(Bcd_GetBarcode(&base), 1) << s.protocol;
            // The elements as their runs of dots: 2 narrow, any other wide.
            const std::string dots = Dots(base, base.symbolWidth);
            std::string wide;
            for (size_t k = 0; k < dots.size();) {
                size_t run = 1;
                while (k + run < dots.size() && dots[k + run] == dots[k]) ++run;
                wide += run == 2 ? '0' : '1';
                k += run;
            }
            for (int widthIndex = 1; widthIndex <= 20; ++widthIndex) {
                const int narrow = ElementWidth(0, static_cast<int16_t>(widthIndex), rule);
                const int wideDots = ElementWidth(1, static_cast<int16_t>(widthIndex), rule);
                std::string expected;
                for (size_t e = 0; e < wide.size(); ++e)
                    expected.append(static_cast<size_t>(wide[e] == '1' ? wideDots : narrow),
                                    e % 2 == 0 ? '1' : '0');
                if (static_cast<int>(expected.size()) > kRowDots) break;
                BcdBarcode r = MakeRecord(s.protocol, s.data, widthIndex, s.checkDigit, ratio);
                std::memset(r.image, 0x5A, sizeof r.image);
                ASSERT_EQ(Bcd_GetBarcode(&r), 1) << s.protocol << " " << widthIndex;
                ASSERT_EQ(r.symbolWidth, static_cast<int16_t>(expected.size()));
                EXPECT_EQ(Dots(r, r.symbolWidth), expected)
                    << s.protocol << " \"" << s.data << "\" ratio " << ratio << " widthIndex "
                    << widthIndex;
                for (int i = (r.symbolWidth + 7) / 8; i < BCD_IMAGE_SIZE; ++i)
                    ASSERT_EQ(r.image[i], 0) << i;
            }
        }
}

}  // namespace
}  // namespace kivbcd
