// Where the tool puts things: both bar heights, the human-readable digits,
// the quiet zone and bar reduction, measured in PBM files (one pixel a dot).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

// Writes a PBM with the arguments and reads it back.
::testing::AssertionResult Pbm(std::vector<std::string> args, Grey& picture) {
    ScratchDir dir;
    const std::string path = dir.Path("label.pbm");
    args.insert(args.end(), {"-o", path});
    const RunResult run = RunTool(args);
    if (run.status != 0) return ::testing::AssertionFailure() << run.err;
    if (!LoadPbm(path, picture)) return ::testing::AssertionFailure() << "not a PBM";
    return ::testing::AssertionSuccess();
}

struct Heights {
    int top;     // first dark row of the bar
    int bottom;  // row after its last
    int count;
};

// The bars crossing row y, grouped by their top and bottom.
std::vector<Heights> BarHeights(const Grey& picture, int y) {
    std::vector<Heights> groups;
    for (const DotRun& run : DarkRuns(picture, y)) {
        const Span span = DarkSpan(picture, run.x);
        auto it = std::find_if(groups.begin(), groups.end(), [&](const Heights& h) {
            return h.top == span.top && h.bottom == span.bottom;
        });
        if (it == groups.end()) groups.push_back({span.top, span.bottom, 1});
        else ++it->count;
    }
    std::sort(groups.begin(), groups.end(),
              [](const Heights& a, const Heights& b) { return a.bottom - a.top < b.bottom - b.top; });
    return groups;
}

// Module 2 dots (--width-index 0), bars 40 dots tall from row 4, guard bars
// 5 modules (10 dots) longer.
struct TwoHeightsCase {
    const char* symbology;
    const char* data;
    int normalBars;
    int longBars;  // guards, and UPC-A's first and last characters
};

constexpr TwoHeightsCase kTwoHeights[] = {
    {"ean13", "400638133393", 24, 6},
    {"upca", "03600029145", 20, 10},
    {"upce", "654321", 12, 5},
    {"ean8", "1234567", 16, 6},
};

class TwoHeights : public ::testing::TestWithParam<TwoHeightsCase> {};

TEST_P(TwoHeights, GuardBarsReachFiveModulesLower) {
    const TwoHeightsCase& c = GetParam();
    for (const bool text : {false, true}) {
        std::vector<std::string> args = {c.symbology, c.data, "--width-index", "0", "--height", "40"};
        if (!text) args.push_back("--no-text");
        Grey picture;
        ASSERT_TRUE(Pbm(args, picture));
        const std::vector<Heights> groups = BarHeights(picture, 5);
        ASSERT_EQ(groups.size(), 2u) << "text " << text;
        EXPECT_EQ(groups[0].top, 4);
        EXPECT_EQ(groups[0].bottom, 44);
        EXPECT_EQ(groups[0].count, c.normalBars);
        EXPECT_EQ(groups[1].top, 4);
        EXPECT_EQ(groups[1].bottom, 54);
        EXPECT_EQ(groups[1].count, c.longBars);
    }
}

INSTANTIATE_TEST_SUITE_P(EanUpc, TwoHeights, ::testing::ValuesIn(kTwoHeights),
                         [](const ::testing::TestParamInfo<TwoHeightsCase>& p) {
                             return std::string(p.param.symbology);
                         });

TEST(TwoHeights, PostnetTallBarsFullShortBarsFortyPercent) {
    // POSTNET's bar width of 4 dots at 203 dpi is its module: bars from row 8.
    Grey picture;
    ASSERT_TRUE(Pbm({"postnet", "12345", "--height", "40", "--no-text"}, picture));
    const std::vector<Heights> groups = BarHeights(picture, 47);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].top, 48 - 16);  // 40 % of 40 dots
    EXPECT_EQ(groups[0].bottom, 48);
    EXPECT_EQ(groups[0].count, 18);     // three short bars in each of six digits
    EXPECT_EQ(groups[1].top, 8);
    EXPECT_EQ(groups[1].bottom, 48);
    EXPECT_EQ(groups[1].count, 14);     // two frame bars, two tall bars a digit
    // Default height: 1/8 inch at the DPI (bars 8 dots wide there, so
    // from row 16).
    ASSERT_TRUE(Pbm({"postnet", "12345", "--no-text", "--dpi", "400"}, picture));
    const std::vector<Heights> tall = BarHeights(picture, 17);
    ASSERT_EQ(tall.size(), 1u);
    EXPECT_EQ(tall[0].bottom - tall[0].top, 50);
}

// POSTNET measured in the PBM against the USPS figures: 20 to 24 bars an
// inch, bars 0.015 to 0.025 in wide, full bars 0.115 to 0.135 in, half bars
// 0.040 to 0.060 in.
TEST(TwoHeights, PostnetAtTheUspsPitchAtEveryDpi) {
    for (const int dpi : {203, 300, 600}) {
        SCOPED_TRACE(dpi);
        Grey picture;
        ASSERT_TRUE(Pbm({"postnet", "555551237", "--no-text", "--dpi", std::to_string(dpi)},
                        picture));
        // The row just above the bottom crosses every bar.
        int bottom = picture.height - 1;
        while (bottom > 0 && [&] {
            for (int x = 0; x < picture.width; ++x)
                if (picture.Dark(x, bottom)) return false;
            return true;
        }()) --bottom;
        std::vector<std::pair<int, int>> bars;  // start, width
        for (int x = 0; x < picture.width; ++x)
            if (picture.Dark(x, bottom) && (x == 0 || !picture.Dark(x - 1, bottom)))
                bars.push_back({x, 1});
            else if (picture.Dark(x, bottom))
                ++bars.back().second;
        ASSERT_EQ(bars.size(), 52u);  // 10 digits of 5 bars and the two frame bars
        const double inches = (bars.back().first - bars.front().first) / double(dpi);
        const double perInch = static_cast<double>(bars.size() - 1) / inches;
        EXPECT_GE(perInch, 20.0);
        EXPECT_LE(perInch, 24.0);
        for (const auto& [start, width] : bars) {
            EXPECT_GE(width / double(dpi), 0.015);
            EXPECT_LE(width / double(dpi), 0.025);
        }
        std::vector<int> heights;
        for (const auto& bar : bars) {
            int top = bottom;
            while (top > 0 && picture.Dark(bar.first, top - 1)) --top;
            heights.push_back(bottom + 1 - top);
        }
        const auto [shortest, tallest] = std::minmax_element(heights.begin(), heights.end());
        EXPECT_GE(*tallest / double(dpi), 0.115);
        EXPECT_LE(*tallest / double(dpi), 0.135);
        EXPECT_GE(*shortest / double(dpi), 0.040);
        EXPECT_LE(*shortest / double(dpi), 0.060);
        std::printf("postnet at %d dpi: %.1f bars an inch, bars %d dots, full %d, half %d\n",
                    dpi, perInch, bars[0].second, *tallest, *shortest);
    }
}

TEST(TwoHeights, AddOnBarsStartBelowTheirDigitsAndEndWithTheGuards) {
    Grey picture;
    ASSERT_TRUE(Pbm({"ean13+5", "59012341234552495", "--width-index", "0", "--height", "40"}, picture));
    // EAN-13 starts after 11 modules of quiet zone; the add-on 104 modules later.
    const int addOnStart = 22 + 104 * 2;
    int addOnTop = picture.height;
    int addOnBottom = 0;
    for (int x = addOnStart; x < addOnStart + 47 * 2; ++x) {
        const Span bar = [&] {
            // The first dark stretch below the digits.
            int y = 4 + 20;
            while (y < picture.height && !picture.Dark(x, y)) ++y;
            int end = y;
            while (end < picture.height && picture.Dark(x, end)) ++end;
            return Span{y, end};
        }();
        if (bar.top < picture.height && bar.bottom - bar.top > 20) {
            addOnTop = std::min(addOnTop, bar.top);
            addOnBottom = std::max(addOnBottom, bar.bottom);
        }
    }
    EXPECT_GT(addOnTop, 4 + 10);   // below the digits
    EXPECT_EQ(addOnBottom, 54);    // as low as the guard bars
    // The digits above the add-on bars: ink between the top and the bars.
    int ink = 0;
    for (int y = 4; y < addOnTop - 1; ++y)
        for (int x = addOnStart; x < addOnStart + 47 * 2; ++x) ink += picture.Dark(x, y) ? 1 : 0;
    EXPECT_GT(ink, 50);
}

// Ink in a rectangle of the picture.
int InkIn(const Grey& picture, int x0, int x1, int y0, int y1) {
    int ink = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, picture.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, picture.width); ++x)
            ink += picture.Dark(x, y) ? 1 : 0;
    return ink;
}

// Digits outside the guards: EAN-13's first digit left of the start guard,
// UPC-A's first and last, UPC-E's number system and check digit.
struct OutsideCase {
    const char* symbology;
    const char* data;
    int symbolModules;  // drawn modules, the end guard's last
    bool left;
    bool right;
};

constexpr OutsideCase kOutside[] = {
    {"ean13", "400638133393", 95, true, false},
    {"upca", "03600029145", 95, true, true},
    {"upce", "654321", 51, true, true},
    {"ean8", "1234567", 67, false, false},
};

TEST(HumanReadable, DigitsOutsideTheGuardsWhereTheSymbologyHasThem) {
    for (const OutsideCase& c : kOutside) {
        SCOPED_TRACE(c.symbology);
        Grey picture;
        ASSERT_TRUE(Pbm({c.symbology, c.data, "--width-index", "1", "--height", "60"}, picture));
        const int x0 = DarkRuns(picture, 10).front().x;  // the start guard
        const int x1 = x0 + c.symbolModules * 3;
        const int below = 6 + 60;                         // top margin 6, bars 60
        const int leftInk = InkIn(picture, 0, x0, below, picture.height);
        const int rightInk = InkIn(picture, x1, picture.width, below, picture.height);
        EXPECT_EQ(leftInk > 0, c.left) << leftInk;
        EXPECT_EQ(rightInk > 0, c.right) << rightInk;
        EXPECT_GT(InkIn(picture, x0, x1, below + 15, picture.height), 0);  // digits under the bars
        Grey bare;
        ASSERT_TRUE(Pbm({c.symbology, c.data, "--width-index", "1", "--height", "60", "--no-text"}, bare));
        EXPECT_EQ(InkIn(bare, 0, bare.width, below + 15, bare.height), 0);
    }
}

TEST(Geometry, QuietZoneIsModulesOfLightOnEachSide) {
    Grey picture;
    ASSERT_TRUE(Pbm({"code128", "Quiet", "--width-index", "2", "--quiet-zone", "7", "--no-text"}, picture));
    const std::vector<DotRun> runs = DarkRuns(picture, 10);
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().x, 7 * 4);
    // The symbol ends with the stop's 2-module bar.
    EXPECT_EQ(picture.width - (runs.back().x + runs.back().width), 7 * 4);
}

TEST(Geometry, BarReductionShavesTheRightEdgeAndKeepsEveryBar) {
    // A third of the narrow bar at the most: 1 of 3 dots, 2 of 6.
    for (const auto& [reduction, widthIndex] : {std::pair{"1", "1"}, std::pair{"2", "4"}}) {
        SCOPED_TRACE(reduction);
        Grey plain;
        Grey reduced;
        ASSERT_TRUE(Pbm({"code128", "Ink 12", "--width-index", widthIndex, "--no-text"}, plain));
        ASSERT_TRUE(Pbm({"code128", "Ink 12", "--width-index", widthIndex, "--no-text", "--bar-reduction", reduction},
                        reduced));
        ASSERT_EQ(plain.width, reduced.width);
        const std::vector<DotRun> before = DarkRuns(plain, 10);
        const std::vector<DotRun> after = DarkRuns(reduced, 10);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].width, before[i].width - std::stoi(reduction));
        }
    }
}

TEST(Geometry, HeightSetsTheBars) {
    Grey picture;
    ASSERT_TRUE(Pbm({"code39", "H", "--height", "33", "--no-text", "--width-index", "0"}, picture));
    const std::vector<Heights> groups = BarHeights(picture, 10);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].bottom - groups[0].top, 33);
}

}  // namespace
}  // namespace kivbcd::tool::testing

namespace kivbcd::tool::testing {
namespace {

// The first digit of EAN-13 4006381333931 at the default 3-dot module: the
// OCR-B "4" (open top, the diagonal into the crossbar) set in a font of 27
// dots, 21 dots tall, in whole dots without grey. Made once from the tool's
// PBM and checked by eye against the face.
constexpr const char* kOcrBFour[] = {
    ".......#.....",
    "......###....",
    ".....###.....",
    ".....###.....",
    "....###......",
    "....###......",
    "...###.......",
    "...###.......",
    "...##........",
    "..###....#...",
    "..###...###..",
    ".###....###..",
    ".###....###..",
    "###.....###..",
    "#############",
    "#############",
    ".###########.",
    "........###..",
    "........###..",
    "........###..",
    "........###..",
};

struct InkBox {
    int left = 1 << 20;
    int right = -1;  // exclusive
    int top = 1 << 20;
    int bottom = -1;
};

InkBox InkBetween(const Grey& picture, int x0, int x1, int y0, int y1) {
    InkBox box;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (picture.Dark(x, y)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST(HumanReadable, Ean13DigitsAreOcrBGlyphsOfTheirSizeUnderTheirCharacters) {
    ScratchDir dir;
    ASSERT_EQ(RunTool({"ean13", "400638133393", "-o", dir.Path("e.png")}).status, 0);
    Grey picture;
    ASSERT_TRUE(LoadPng(dir.Path("e.png"), picture));
    for (const uint8_t p : picture.pixels) ASSERT_TRUE(p == 0 || p == 255) << "grey " << int(p);
    // Quiet zone 11 modules, bars from row 6 to 214 (69.24 modules, the
    // least GS1 gives), guards 15 dots longer.
    const int start = 33;
    const int barsEnd = 6 + 208;
    const InkBox four = InkBetween(picture, 0, start, barsEnd, picture.height);
    ASSERT_EQ(four.bottom - four.top, 21);
    ASSERT_EQ(four.right - four.left, 13);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(picture.Dark(four.left + x, four.top + y), kOcrBFour[y][x] == '#')
                << "x " << x << " y " << y;
    // The twelve digits under the halves: each centred under its seven
    // modules, the tops on one line below the bars, all of the height of the
    // "4" (0, 3, 6, 8 and 9 overshoot the line by a dot).
    const int characterStarts[12] = {3, 10, 17, 24, 31, 38, 50, 57, 64, 71, 78, 85};
    for (const int modules : characterStarts) {
        const int x0 = start + modules * 3;
        const InkBox digit = InkBetween(picture, x0, x0 + 21, barsEnd, picture.height);
        SCOPED_TRACE(modules);
        EXPECT_NEAR((digit.left + digit.right) / 2.0, x0 + 10.5, 1.5);
        EXPECT_NEAR(digit.top, four.top, 1);
        EXPECT_NEAR(digit.bottom, four.bottom, 1);
    }
}

}  // namespace
}  // namespace kivbcd::tool::testing
