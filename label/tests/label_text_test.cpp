// The human-readable line: every character a symbol carries is printed, from
// OCR-B, from letters composed of OCR-B's letters and accents, or from the
// second face; a character no face has is refused, never left blank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "input/utf8.h"
#include "kivbcd/label.h"
#include "layout/bitmap.h"
#include "layout/text.h"
#include "made.h"

namespace kivbcd::label {
namespace {

// Rows below the longest bar: the text band of a linear symbol.
int TextBandTop(const Label& label) {
    int top = 0;
    for (const Bar& bar : label.layout.bars) top = std::max(top, bar.bottom);
    return top;
}

int DarkDotsBelow(const Label& label, int top) {
    int dark = 0;
    for (int y = top; y < label.bitmap.height; ++y)
        for (int x = 0; x < label.bitmap.width; ++x) dark += label.bitmap.Dark(x, y);
    return dark;
}

// "A" and the character, in UTF-8 (appended: GCC 12 warns falsely on "A" + ...).
std::string AfterA(char32_t c) {
    std::string s = "A";
    AppendUtf8(s, c);
    return s;
}

TEST(HumanReadable, EveryLatin1CharacterOfCode128IsPrintedInEveryFormat) {
    // "A" and a space: two characters, set at the size the pairs are.
    const Label alone = Made("code128", "A ");
    const int aloneDots = DarkDotsBelow(alone, TextBandTop(alone));
    const size_t aloneSvg = Write(alone, Format::kSvg).value().size();
    ASSERT_GT(aloneDots, 0);
    // 0xA0, the no-break space, is the one blank among them.
    for (char32_t c = 0xA1; c <= 0xFF; ++c) {
        SCOPED_TRACE(static_cast<int>(c));
        const Label label = Made("code128", AfterA(c));
        ASSERT_EQ(label.text, AfterA(c));
        EXPECT_GT(DarkDotsBelow(label, TextBandTop(label)), aloneDots + 3);
        // The vector formats trace the same outlines.
        EXPECT_GT(Write(label, Format::kSvg).value().size(), aloneSvg + 30);
    }
}

// Picture of a glyph in a 2-dot-module Code 128 (a font of 18 dots): the
// second character of "A" + letter, cut out between the characters' cells.
std::vector<std::string> SecondGlyph(const std::string& data) {
    Options options;
    options.widthIndex = 0;
    const Label label = Made("code128", data, options);
    const int top = TextBandTop(label);
    const TextRun& run = label.layout.texts.at(0);
    const std::vector<PlacedGlyph> placed = PlaceText(run);
    const int x0 = placed.at(1).x;
    const int x1 = x0 + static_cast<int>(OcrBMetrics().advance * run.size);
    int y0 = label.bitmap.height, y1 = top;
    for (int y = top; y < label.bitmap.height; ++y)
        for (int x = x0; x < x1; ++x)
            if (label.bitmap.Dark(x, y)) {
                y0 = std::min(y0, y);
                y1 = std::max(y1, y + 1);
            }
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) {
        std::string row;
        for (int x = x0; x < x1; ++x) row += label.bitmap.Dark(x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Made once and checked by eye: é (OCR-B's e under its acute), Ñ (N under
// the tilde, raised above the capital), ç (c on OCR-B's cedilla) and £
// (DejaVu Sans Mono's, scaled to OCR-B's capitals).
struct Reference {
    char32_t letter;
    std::vector<std::string> rows;
};
const Reference kReferences[] = {
    {0xE9, {
        "......##.....",
        "......##.....",
        ".....##......",
        ".............",
        ".....###.....",
        "....######...",
        "...##...##...",
        "...#.....##..",
        "..#########..",
        "..########...",
        "..##.........",
        "...##........",
        "...#######...",
        "....#####....",
    }},
    {0xD1, {
        "...####..#...",
        "..#########..",
        "..##..####...",
        ".............",
        "...#.....#...",
        "..###....##..",
        "..####...##..",
        "..####...##..",
        "..####...##..",
        "..##.##..##..",
        "..##.##..##..",
        "..##..##.##..",
        "..##..##.##..",
        "..##...####..",
        "..##...####..",
        "..##....###..",
        "..##....###..",
    }},
    {0xE7, {
        "......##.....",
        "....######...",
        "....##..##...",
        "...##........",
        "...##........",
        "...##........",
        "...##........",
        "...##...##...",
        "....######...",
        ".....####....",
        "......#......",
        "......#......",
        "......#......",
    }},
    {0xA3, {
        "......####...",
        ".....###..#..",
        ".....##......",
        ".....#.......",
        "....##.......",
        "....##.......",
        "...######....",
        "...######....",
        "....##.......",
        "....##.......",
        "....##.......",
        "....###......",
        "..#########..",
    }},
};

TEST(HumanReadable, ComposedAndSecondFaceLettersAsDrawn) {
    for (const Reference& r : kReferences) {
        SCOPED_TRACE(static_cast<int>(r.letter));
        EXPECT_EQ(SecondGlyph(AfterA(r.letter)), r.rows);
    }
    if (std::getenv("KIVBCD_SHOW_GLYPHS") != nullptr)
        for (const char32_t c : {U'\u00E9', U'\u00D1', U'\u00E7', U'\u00A3'}) {
            std::printf("    {0x%X, {\n", static_cast<unsigned>(c));
            for (const std::string& row : SecondGlyph(AfterA(c)))
                std::printf("        \"%s\",\n", row.c_str());
            std::printf("    }},\n");
        }
}

TEST(HumanReadable, ACharacterNoFaceHasIsAnErrorNotABlank) {
    const std::vector<TextRun> cjk = {{"A\xE4\xB8\x80", 50, 50, 18, 0}};  // U+4E00
    const std::optional<Error> error = CheckGlyphs(cjk);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, ErrorKind::kData);
    EXPECT_NE(error->message.find("U+4E00"), std::string::npos) << error->message;
    EXPECT_FALSE(CheckGlyphs({{"A \u00A0\u00E9\u00A3\u0131", 50, 50, 18, 0}}));
    EXPECT_TRUE(CheckGlyphs({{"A\xFF", 50, 50, 18, 0}}));  // no UTF-8
}

// Text that falls partly off the bitmap, across each side and corner, keeps
// the dots that fall inside, each where the same text drawn well inside a
// larger bitmap has it, and leaves the padding bits of a row light: small
// and large glyphs (one and two words of dots a row), every place within a
// byte, a width of no whole bytes.
TEST(HumanReadable, TextPartlyOffTheBitmapKeepsTheDotsInside) {
    constexpr int kWidth = 61;
    constexpr int kHeight = 45;
    constexpr int kMargin = 200;
    for (const double size : {18.0, 27.0, 130.0}) {
        const auto reach = static_cast<int>(size);
        for (int dx = -reach; dx <= kWidth + reach; dx += 3) {
            for (int baseline = -reach / 2; baseline <= kHeight + reach; baseline += 7) {
                // A centre a fraction off whole dots, the same fraction inside
                // the larger bitmap, so that every pen rounds alike.
                const double centre = dx + 0.3;
                const std::vector<TextRun> small = {{"Ag@W", centre, static_cast<double>(baseline), size, 0}};
                const std::vector<TextRun> large = {
                    {"Ag@W", centre + kMargin, static_cast<double>(baseline + kMargin), size, 0}};
                Bitmap part = MakeBitmap(kWidth, kHeight);
                Bitmap whole = MakeBitmap(kWidth + 2 * kMargin, kHeight + 2 * kMargin);
                DrawTexts(part, small);
                DrawTexts(whole, large);
                int wrong = 0;
                for (int y = 0; y < kHeight; ++y) {
                    for (int x = 0; x < kWidth; ++x)
                        wrong += part.Dark(x, y) != whole.Dark(x + kMargin, y + kMargin);
                    const uint8_t last = part.bits[static_cast<size_t>(y) * part.stride + part.stride - 1];
                    wrong += (last & ((1u << (8 * part.stride - kWidth)) - 1)) != 0;
                }
                ASSERT_EQ(wrong, 0) << "size " << size << ", centre " << centre << ", baseline " << baseline;
            }
        }
    }
}

// A thread keeps at most a few megabytes of glyphs, whatever sizes its
// labels ask for: a run of glyphs that together outgrow that (twelve
// letters of about a megabyte of dots each) empties the cache while it is
// being drawn, and is drawn the same again from a cache holding other
// glyphs, every letter there.
TEST(HumanReadable, GlyphsLargerThanTheThreadKeepsAreDrawnAlike) {
    const std::vector<TextRun> run = {{"ABCDEFGHIJKL", 6000, 1400, 1600, 0}};
    Bitmap first = MakeBitmap(12000, 1700);
    Bitmap again = MakeBitmap(12000, 1700);
    DrawTexts(first, run);
    DrawTexts(again, {{"xyz", 600, 300, 300, 0}});
    again = MakeBitmap(12000, 1700);
    DrawTexts(again, run);
    EXPECT_EQ(first.bits, again.bits);
    for (int letter = 0; letter < 12; ++letter) {
        int dark = 0;
        for (int y = 0; y < first.height; y += 4)
            for (int x = letter * 1000; x < (letter + 1) * 1000 && x < first.width; x += 4)
                dark += first.Dark(x, y);
        EXPECT_GT(dark, 1000) << "letter " << letter;
    }
}

}  // namespace
}  // namespace kivbcd::label
