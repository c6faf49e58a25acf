// The layout defaults users rely on, pinned once against their sources: the
// quiet zones and the bar heights of each symbology with no option given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kivbcd/label.h"
#include "made.h"

namespace kivbcd::label {
namespace {

struct Default {
    const char* symbology;
    const char* data;
    int quietLeft;   // modules
    int quietRight;
    int endsLight;   // light modules the symbol's own row ends with
    double barHeight;  // modules, the shortest bar, rounded up to whole dots
    int guardExtra;  // modules the longest bars reach below the others
};

// EAN/UPC: GS1 General Specifications, the EAN/UPC quiet zones (EAN-13 11X
// and 7X, EAN-8 7X each side, UPC-A 9X each side, UPC-E 9X and 7X, 5X after
// an add-on) and the nominal bar heights at X = 0.330 mm (22.85 mm = 69.24X,
// EAN-8 18.23 mm = 55.24X, in whole dots rounded up), the guard bars 5X
// longer; ISO/IEC 15420 the same.
// Code 128 and GS1-128 10X (ISO/IEC 15417), Code 39 10X (ISO/IEC 16388),
// ITF 10X (ISO/IEC 16390), Codabar 10X (EN 798). The other linear
// symbols' height, 50X, is this library's own default (16.5 mm at 0.33 mm,
// over the 15 % of the length that ISO/IEC 15417 asks for labels of up to
// 20 characters). The quiet zone after the last bar is the standard's
// plus the light modules the core's row ends with: the gap after the last
// character of Code 39 and Codabar, after the add-on, and two after UPC-E.
const Default kDefaults[] = {
    {"ean13", "400638133393", 11, 7, 0, 69.24, 5},
    {"ean13+2", "40063813339312", 11, 5, 1, 69.24, 5},
    {"ean13+5", "40063813339352495", 11, 5, 1, 69.24, 5},
    {"ean8", "9638507", 7, 7, 0, 55.24, 5},
    {"upca", "03600029145", 9, 9, 0, 69.24, 5},
    {"upce", "654321", 9, 7, 2, 69.24, 5},
    {"code128", "Kivbcd", 10, 10, 0, 50, 0},
    {"ean128", "(01)09501101530003", 10, 10, 0, 50, 0},
    {"code39", "KIVBCD", 10, 10, 1, 50, 0},
    {"itf", "1234", 10, 10, 0, 50, 0},
    {"codabar", "A1234B", 10, 10, 1, 50, 0},
};

TEST(LayoutDefaults, QuietZonesAndBarHeightsOfEachSymbology) {
    for (const Default& d : kDefaults) {
        SCOPED_TRACE(d.symbology);
        // Without text the label is the symbol in its quiet zones; the
        // digits under the bars may widen them, never narrow them.
        for (const bool text : {false, true}) {
            Options options;
            options.text = text;
            const Label label = Made(d.symbology, d.data, options);
            const Layout& layout = label.layout;
            ASSERT_FALSE(layout.bars.empty());
            const int x = layout.module;
            const int barDots = static_cast<int>(std::ceil(d.barHeight * x - 1e-9));
            const int left = layout.bars.front().x;
            const int right = layout.width - (layout.bars.back().x + layout.bars.back().width);
            if (text) {
                EXPECT_GE(left, d.quietLeft * x);
                EXPECT_GE(right, (d.quietRight + d.endsLight) * x);
            } else {
                EXPECT_EQ(left, d.quietLeft * x);
                EXPECT_EQ(right, (d.quietRight + d.endsLight) * x);
            }
            int shortest = layout.height;
            int longest = 0;
            int top = layout.height;
            for (const Bar& bar : layout.bars) {
                shortest = std::min(shortest, bar.bottom - bar.top);
                longest = std::max(longest, bar.bottom - bar.top);
                top = std::min(top, bar.top);
            }
            // The main symbol's bars (an add-on's may begin lower, under
            // its digits).
            int mainShortest = layout.height;
            for (const Bar& bar : layout.bars)
                if (bar.top == top) mainShortest = std::min(mainShortest, bar.bottom - bar.top);
            EXPECT_EQ(mainShortest, barDots);
            if (!text) {
                EXPECT_EQ(shortest, barDots);
                EXPECT_EQ(longest - shortest, d.guardExtra * x);
            }
            // The digits stand below the main bars, but an add-on's above
            // its own.
            const int addOnDigits = std::string_view(d.symbology).find('+') == std::string_view::npos
                                        ? 0
                                        : static_cast<int>(std::string_view(d.data).size()) - 12;
            int below = 0;
            for (const TextRun& run : layout.texts) below += run.baseline > top + barDots;
            if (text) {
                EXPECT_EQ(below, static_cast<int>(layout.texts.size()) - addOnDigits);
            }
        }
    }
}

}  // namespace
}  // namespace kivbcd::label
