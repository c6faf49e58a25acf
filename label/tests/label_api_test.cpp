// The label library through its interface: options by name, the checks of
// Render, the layout in dots for each shape, rotation, and the errors a bad
// size request gets. The writers have their own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kivbcd.h"
#include "kivbcd/label.h"
#include "made.h"
#include "input/refused.h"
#include "input/symbology.h"
#include "kivbcd/core.hpp"

namespace kivbcd::label {
namespace {

TEST(SetOption, EveryNameAndWhatItRefuses) {
    struct Case {
        const char* name;
        const char* value;
        bool ok;
    };
    const Case kCases[] = {
        {"width-index", "0", true},   {"width-index", "200", true}, {"width-index", "201", false},
        {"width-index", "-1", false}, {"width-index", "", false},   {"narrow", "2", true},
        {"narrow", "1", false},       {"ratio", "5:2", true},       {"ratio", "4:1", false},
        {"check", "", true},          {"check", "yes", false},      {"escapes", "true", true},
        {"gs1-nocheck", "1", true},   {"full-ascii", "0", true},    {"height", "1", true},
        {"height", "0", false},       {"quiet-zone", "100", true},  {"quiet-zone", "101", false},
        {"text", "false", true},      {"no-text", "", true},        {"bar-reduction", "1000", true},
        {"dpi", "9", false},          {"dpi", "10000", true},       {"rotate", "90", true},
        {"rotate", "45", false},      {"rotate", "360", false},     {"scale", "64", true},
        {"scale", "65", false},       {"colour", "red", false},     {"fg", "00ff00", true},
        {"fg", "#00FF00", true},      {"fg", "0f0", false},         {"fg", "transparent", false},
        {"bg", "transparent", true},  {"bg", "12345g", false},      {"bearer", "frame", true},
        {"bearer", "bars", true},     {"bearer", "box", false},     {"compliant", "", true},
        {"compliant", "maybe", false},
    };
    for (const Case& c : kCases) {
        Options options;
        const std::optional<Error> error = SetOption(options, c.name, c.value);
        EXPECT_EQ(!error, c.ok) << c.name << " " << c.value;
        if (error) {
            EXPECT_EQ(error->kind, ErrorKind::kOption);
            EXPECT_NE(Describe(*error, Spelling::kService).find(c.name), std::string::npos) << Describe(*error, Spelling::kService);
        }
    }
    Options options;
    ASSERT_FALSE(SetOption(options, "narrow", "5"));
    EXPECT_EQ(options.widthIndex, 3);
    ASSERT_FALSE(SetOption(options, "ratio", "2:1"));
    EXPECT_EQ(options.ratio, 2);
    ASSERT_FALSE(SetOption(options, "no-text", "1"));
    EXPECT_FALSE(options.text);
    // text and no-text both set the text: refused together, in either order.
    const std::optional<Error> both = SetOption(options, "text", "1");
    ASSERT_TRUE(both);
    EXPECT_EQ(Describe(*both, Spelling::kTool), "--text and --no-text both set the text; give one");
    ASSERT_FALSE(SetOption(options, "fg", "#1a2B3c"));
    EXPECT_EQ(options.foreground, 0x1A2B3Cu);
    ASSERT_FALSE(SetOption(options, "bg", "transparent"));
    EXPECT_FALSE(options.background);
    ASSERT_FALSE(SetOption(options, "bearer", "none"));
    EXPECT_EQ(options.bearer, Bearer::kNone);
    ASSERT_FALSE(SetOption(options, "compliant", "1"));
    EXPECT_TRUE(options.compliant);
}

TEST(Render, RefusesWithTheKindOfFault) {
    struct Case {
        const char* symbology;
        std::string_view data;
        Options options;
        ErrorKind kind;
        const char* message;
        int position;
    };
    Options ratio;
    ratio.ratio = 2;
    Options scale;
    scale.scale = 0;
    Options rotate;
    rotate.rotate = 45;
    Options escapes;
    escapes.escapes = true;
    static const std::string kCode128Inside(16416, 'A');
    static const std::string kCode128Outside(16417, 'A');
    static const std::string kEanOutside = "400638133393" + std::string(69, ' ');
    Options reduced;
    reduced.barReduction = 3;  // the whole of EAN-13's 3-dot module
    const Case kCases[] = {
        {"qr", "A", {}, ErrorKind::kOption, "unknown symbology 'qr'", 0},
        {"ean13", "400638133393", ratio, ErrorKind::kOption, "ratio does not apply to ean13", 0},
        {"code39", "A", scale, ErrorKind::kOption, "scale takes a whole number from 1 to 64", 0},
        {"code39", "A", rotate, ErrorKind::kOption, "rotate takes 0, 90, 180 or 270", 0},
        {"ean13", "400638133393", reduced, ErrorKind::kOption,
         "bar-reduction 3 takes more than a third of the narrowest bar of 3 dots; take off at most 1",
         0},
        {"ean13", "4006381333x3", {}, ErrorKind::kData, "'x' at position 11 is not accepted", 11},
        {"ean13", "40063813339", {}, ErrorKind::kData, "11 characters given", 0},
        // A NUL is Code 128's control character; elsewhere it would cut the
        // record short.
        {"ean13", std::string_view("4006\0" "381333931", 13), {}, ErrorKind::kData,
         "0x00 at position 5 cannot be passed on; ean13 takes", 5},
        {"code39", std::string_view("A\0B", 3), {}, ErrorKind::kData,
         "0x00 at position 2 cannot be passed on", 2},
        // Data far beyond the longest symbol is refused by its size, before
        // any work on it: 4 bytes a character of the core's 4 096 and 32
        // more; within that, the symbol is too long for the row.
        {"code128", kCode128Inside, {}, ErrorKind::kData,
         "the symbol is too long: Code 128 sets no limit; a row of 32704 dots holds", 0},
        {"code128", kCode128Outside, {}, ErrorKind::kData, "16417 bytes given; code128 takes", 0},
        {"ean13", kEanOutside, {}, ErrorKind::kData, "81 bytes given; ean13 takes", 0},
        // 49 characters in the symbol, one past GS1-128's 48 (the 48 are
        // read back in tools/tests/tool_decode_test.cpp): (10) is of
        // variable length, so FNC1 follows it.
        {"ean128", "(01)09501101530003(10)ABCDEFGHIJKLMNOPQRST(21)12345678", {},
         ErrorKind::kData,
         "the symbol is too long: GS1-128 takes at most 48 data characters, and these come to 49 "
         "with the FNC1 separators; a row of 32704 dots holds 49 of the 49 characters in the "
         "symbol at a narrow width of 3 dots; shorten the data", 0},
        // The brackets would be data: a symbol of no element string at all.
        {"ean128", "(01)09501101530003", escapes, ErrorKind::kOption,
         "escapes does not read the GS1 form", 0},
    };
    for (const Case& c : kCases) {
        const Result<Label> made = Render(c.symbology, c.data, c.options);
        ASSERT_FALSE(made) << c.message;
        EXPECT_EQ(made.error().kind, c.kind) << Describe(made.error(), Spelling::kService);
        EXPECT_NE(Describe(made.error(), Spelling::kService).find(c.message), std::string::npos) << Describe(made.error(), Spelling::kService);
        EXPECT_EQ(made.error().position, c.position) << Describe(made.error(), Spelling::kService);
    }
}

// Data the checks above are close to refusing, taken as the same symbol as
// its plain form.
TEST(Render, ControlCharactersAndTrailingSpacesAreTakenAsTheyAre) {
    const struct {
        const char* symbology;
        std::string data;
        std::string same;  // the same symbol
        bool escapes;
    } kCases[] = {
        {"code128", std::string("AB\0C", 4), "AB\\x00C", true},
        {"code128", "A\tB", "A\\tB", true},
        // Just inside the size bound: 80 bytes, 68 of them trailing spaces.
        {"ean13", "400638133393" + std::string(68, ' '), "400638133393", false},
        {"ean13", "4 006381 333931", "400638133393", false},
    };
    for (const auto& c : kCases) {
        Options options;
        options.escapes = c.escapes;
        const Result<Label> made = Render(c.symbology, c.data, {});
        ASSERT_TRUE(made) << c.same << ": " << made.error().message;
        const Result<Label> same = Render(c.symbology, c.same, options);
        ASSERT_TRUE(same) << same.error().message;
        EXPECT_EQ(made.value().bitmap.bits, same.value().bitmap.bits) << c.same;
    }
}

// What the core refused is reported, not guessed. Render's own checks of
// characters and lengths come first, so a record the core refuses for its
// text or a character is made here directly and given to the error the
// render path uses.
TEST(Render, ACoreRefusalNamesTheCoresReason) {
    Options wide;
    wide.widthIndex = 200;
    const Result<Label> tooWide = Render("code39", "ABCDEFGHIJ", wide);
    ASSERT_FALSE(tooWide);
    // Too large an output at this module, and the module is what makes it
    // smaller.
    EXPECT_EQ(tooWide.error().kind, ErrorKind::kOutput);
    // 12 characters of 7 narrow and 3 wide elements and a narrow gap, 16
    // narrow widths each: 6 of the 10 data characters fit 28720 dots (the
    // picture's 32767 less 20 narrow widths of quiet zone) at 202 dots a
    // narrow width, all of them at 154.
    EXPECT_EQ(Describe(tooWide.error(), Spelling::kTool),
              "the symbol is too long: Code 39 sets no limit; a row of 28720 dots holds 6 of the "
              "10 characters in the symbol at a narrow width of 202 dots; a module of 154 dots "
              "(width index 152) holds them all (--width-index)");

    const struct {
        int protocol;
        std::string data;
        int widthIndex;
        const char* message;
    } kCases[] = {
        {BCD_CODE128, "AB\x01C", 0,
         "the core refused the symbol: the data holds a character this symbology cannot "
         "encode"},
        {BCD_EAN13, "40063813339A", 1,
         "the core refused the symbol: the data holds a character this symbology cannot "
         "encode"},
    };
    for (const auto& c : kCases) {
        core::Request request;
        request.protocol = static_cast<int16_t>(c.protocol);
        request.widthIndex = static_cast<int16_t>(c.widthIndex);
        request.checkDigit = 1;
        request.data = reinterpret_cast<const uint8_t*>(c.data.data());
        request.length = static_cast<int32_t>(c.data.size());
        std::vector<uint8_t> row(512);
        std::vector<uint8_t> text(64);
        core::Symbol symbol{row.data(), 512, text.data(), 64};
        const Refusal why = core::Encode(request, symbol);
        const Error error = Refused(*SymbologyOf(c.protocol), Options{}, request, why);
        EXPECT_EQ(error.kind, ErrorKind::kData) << c.data;
        EXPECT_EQ(error.message, c.message) << c.data;
    }
}

// The dark runs of the core's own row for the same record.
std::vector<std::pair<int, int>> CoreRuns(int protocol, const char* data, int widthIndex) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(widthIndex);
    r.ratio = 3;
    r.length = static_cast<int16_t>(std::strlen(data));
    std::memcpy(r.data, data, std::strlen(data));
    EXPECT_EQ(Bcd_GetBarcode(&r), 1);
    std::vector<std::pair<int, int>> runs;
    for (int k = 0; k < r.symbolWidth;) {
        if (((r.image[k / 8] >> (k % 8)) & 1) == 0) {
            ++k;
            continue;
        }
        const int start = k;
        while (k < r.symbolWidth && ((r.image[k / 8] >> (k % 8)) & 1) != 0) ++k;
        runs.emplace_back(start, k - start);
    }
    return runs;
}

// Every shape: the bars are the core's row moved right by the quiet zone,
// in one or two heights, and the text runs sit where the shape puts them.
TEST(Layout, EachShapeInDots) {
    struct Case {
        const char* symbology;
        const char* data;
        int protocol;
        int quietLeft;  // modules
        int longBars;   // bars 5 modules longer than the others
        size_t texts;   // text runs
        int above;      // text runs above the bars (the add-on's digits)
    };
    const Case kCases[] = {
        {"code128", "Kivbcd", BCD_CODE128, 10, 0, 1, 0},
        {"ean13", "400638133393", BCD_EAN13, 11, 6, 13, 0},
        {"upca", "03600029145", BCD_UPCA, 9, 10, 12, 0},
        {"upce", "654321", BCD_UPCE, 9, 5, 8, 0},
        {"ean8", "1234567", BCD_EAN8, 7, 6, 8, 0},
        {"ean13+5", "59012341234552495", BCD_EAN13_ADDON5, 11, 6 + 16, 18, 5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.symbology);
        Options options;
        options.height = 60;
        const Label label = Made(c.symbology, c.data, options);
        const Layout& layout = label.layout;
        ASSERT_EQ(layout.module, 3);
        const auto core = CoreRuns(c.protocol, c.data, 1);
        ASSERT_EQ(layout.bars.size(), core.size());
        int longer = 0;
        for (size_t i = 0; i < core.size(); ++i) {
            EXPECT_EQ(layout.bars[i].x, c.quietLeft * 3 + core[i].first) << i;
            EXPECT_EQ(layout.bars[i].width, core[i].second) << i;
            const int height = layout.bars[i].bottom - layout.bars[i].top;
            if (height != 60) ++longer;
        }
        EXPECT_EQ(longer, c.longBars);
        EXPECT_EQ(layout.texts.size(), c.texts);
        int above = 0;
        for (const TextRun& run : layout.texts) {
            above += run.baseline < layout.bars.front().top + 60;
            EXPECT_LE(run.baseline, layout.height);
        }
        EXPECT_EQ(above, c.above);
        EXPECT_EQ(label.Width(), layout.width);
        EXPECT_EQ(label.Height(), layout.height);
    }
}

TEST(Layout, PostnetTallAndShortBarsAtTheDpi) {
    Options options;
    options.text = false;
    options.dpi = 400;
    const Label label = Made("postnet", "12345", options);
    std::vector<int> heights;
    for (const Bar& bar : label.layout.bars) heights.push_back(bar.bottom - bar.top);
    EXPECT_EQ(std::count(heights.begin(), heights.end(), 50), 14);  // 1/8 inch
    EXPECT_EQ(std::count(heights.begin(), heights.end(), 20), 18);  // 40 % of it
    EXPECT_TRUE(label.layout.texts.empty());
    EXPECT_EQ(label.text, "123455");
}

TEST(Render, TheBitmapHoldsTheBarsAndTheText) {
    Options options;
    const Label label = Made("ean13", "400638133393", options);
    const Bar& bar = label.layout.bars.front();
    EXPECT_TRUE(label.bitmap.Dark(bar.x, bar.top));
    EXPECT_FALSE(label.bitmap.Dark(bar.x - 1, bar.top));
    EXPECT_FALSE(label.bitmap.Dark(bar.x, bar.top - 1));
    options.text = false;
    const Label bare = Made("ean13", "400638133393", options);
    EXPECT_NE(label.bitmap.bits, bare.bitmap.bits);  // the digits
    EXPECT_EQ(label.bitmap.stride, static_cast<size_t>((label.Width() + 7) / 8));
}

TEST(Render, RotationTurnsTheWholeBitmapClockwise) {
    Options options;
    const Label upright = Made("code128", "Turn", options);
    const int w = upright.Width();
    const int h = upright.Height();
    for (const int degrees : {90, 180, 270}) {
        options.rotate = degrees;
        const Label turned = Made("code128", "Turn", options);
        const bool quarter = degrees != 180;
        ASSERT_EQ(turned.Width(), quarter ? h : w);
        ASSERT_EQ(turned.Height(), quarter ? w : h);
        EXPECT_EQ(turned.layout.width, w);  // the layout stays upright
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool dark = degrees == 90    ? turned.bitmap.Dark(h - 1 - y, x)
                                  : degrees == 180 ? turned.bitmap.Dark(w - 1 - x, h - 1 - y)
                                                   : turned.bitmap.Dark(y, w - 1 - x);
                ASSERT_EQ(dark, upright.bitmap.Dark(x, y)) << degrees << " " << x << " " << y;
            }
    }
}

// The layout alone writes the same SVG and PDF as the drawn label, and
// refuses what needs the bitmap, whatever the options.
TEST(RenderLayout, TheVectorFormatsWithoutTheBitmap) {
    Options options;
    options.rotate = 270;
    options.quietZone = 2;
    for (const auto& [symbology, data] :
         {std::pair{"ean13+2", "59012341234512"}, std::pair{"code128", "AB-1234-cdEF-5678-gh"},
          std::pair{"postnet", "555551237"}}) {
        const Label drawn = Made(symbology, data, options);
        const Result<Label> laid = RenderLayout(symbology, data, options);
        ASSERT_TRUE(laid) << Describe(laid.error(), Spelling::kService);
        EXPECT_TRUE(laid.value().bitmap.bits.empty());
        EXPECT_EQ(laid.value().text, drawn.text);
        for (const Format format : {Format::kSvg, Format::kPdf})
            EXPECT_EQ(Write(laid.value(), format).value(), Write(drawn, format).value())
                << symbology << " " << FormatName(format);
        for (const Format format : {Format::kPng, Format::kPbm, Format::kZpl}) {
            const Result<Bytes> refused = Write(laid.value(), format);
            ASSERT_FALSE(refused) << FormatName(format);
            EXPECT_EQ(refused.error().kind, ErrorKind::kOutput);
        }
    }
    EXPECT_EQ(RenderLayout("ean13", "40063813339A", options).error().position, 12);
}

// A layout's bitmap drawn afterwards is Render's, at every rotation; and
// the output budget is checked from the layout alone, both edges of it.
TEST(RenderLayout, DrawnAfterwardsAndCheckedBeforehand) {
    for (const int rotate : {0, 90, 180, 270}) {
        Options options;
        options.rotate = rotate;
        options.scale = 3;
        const Label drawn = Made("code128", "AB-1234", options);
        Label laid = RenderLayout("code128", "AB-1234", options).value();
        EXPECT_FALSE(CheckWrite(laid, Format::kPng)) << rotate;
        DrawBitmap(laid);
        EXPECT_EQ(laid.Width(), drawn.Width()) << rotate;
        EXPECT_EQ(laid.bitmap.bits, drawn.bitmap.bits) << rotate;
        EXPECT_EQ(Write(laid, Format::kPng).value(), Write(drawn, Format::kPng).value()) << rotate;
    }
    // A picture just inside kMostOutputDots and one scale step over it (a
    // label about square, so that no side reaches kLargestPictureSide
    // first): the same verdict from the layout as from Write.
    Options options;
    options.rotate = 90;
    options.height = 800;
    Label laid = RenderLayout("code128", "WWWWWWWWWWWWWWWWWWWW", options).value();
    const long long dots = static_cast<long long>(laid.layout.width) * laid.layout.height;
    int inside = 1;
    while (dots * (inside + 1) * (inside + 1) <= kMostOutputDots) ++inside;
    ASSERT_LT(std::max(laid.layout.width, laid.layout.height) * (inside + 1), kLargestPictureSide);
    for (const int scale : {inside, inside + 1}) {
        laid.options.scale = scale;
        const std::optional<Error> checked = CheckWrite(laid, Format::kPbm);
        EXPECT_EQ(checked.has_value(), scale > inside) << scale;
        Label whole = laid;
        DrawBitmap(whole);
        const std::optional<Error> written = CheckWrite(whole, Format::kPbm);
        ASSERT_EQ(written.has_value(), checked.has_value()) << scale;
        if (checked) {
            EXPECT_EQ(checked->kind, ErrorKind::kOutput);
            EXPECT_EQ(checked->message, written->message);
        }
    }
}

TEST(Render, ManyThreadsAtOnceGetWhatOneGets) {
    Options options;
    options.rotate = 90;
    const Label alone = Made("ean13+5", "59012341234552495", options);
    const Bytes png = Write(alone, Format::kPng).value();
    std::vector<std::thread> threads;
    std::vector<int> same(8, 0);
    for (size_t t = 0; t < same.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                const Result<Label> made = Render("ean13+5", "59012341234552495", options);
                if (!made) return;
                same[t] += made.value().bitmap.bits == alone.bitmap.bits &&
                           Write(made.value(), Format::kPng).value() == png;
            }
        });
    for (std::thread& t : threads) t.join();
    for (const int n : same) EXPECT_EQ(n, 20);
}

TEST(Symbologies, FoundByNameAndAlias) {
    ASSERT_EQ(Symbologies().size(), 18u);  // with isbn and the UPC add-on symbologies
    EXPECT_EQ(FindSymbology("gs1-128"), FindSymbology("ean128"));
    EXPECT_EQ(FindSymbology("nope"), nullptr);
    const SymbologyInfo* code39 = FindSymbology("code39");
    ASSERT_NE(code39, nullptr);
    EXPECT_EQ(code39->protocol, BCD_CODE39);
    EXPECT_EQ(code39->lengths, "1 or more");
    EXPECT_EQ(FindSymbology("ean128")->lengths, "1 to 48");
    EXPECT_EQ(FindSymbology("itf")->lengths, "1 to 30");
    EXPECT_TRUE(code39->ratio && code39->check && !code39->twoHeights);
    EXPECT_TRUE(FindSymbology("postnet")->twoHeights);
    EXPECT_NE(ListSymbologies().find("gs1128, ucc128"), std::string::npos);
}

}  // namespace
}  // namespace kivbcd::label

namespace kivbcd::label {
namespace {

// Names as people type them, from zint's, bwip-js's and python-barcode's
// names and the standards' own; every alias of the table leads to a
// symbology of that name.
TEST(Symbologies, NamesAsPeopleTypeThem) {
    const std::pair<const char*, const char*> kNames[] = {
        {"EAN13", "ean13"},     {"EAN-13", "ean13"},        {"ean_13", "ean13"},
        {"UPC-A", "upca"},      {"upc", "upca"},            {"UPC-E", "upce"},
        {"gs1_128", "ean128"},  {"GS1-128", "ean128"},      {"ucc128", "ean128"},
        {"UCC/EAN-128", nullptr}, {"interleaved2of5", "itf"}, {"i2of5", "itf"},
        {"nw-7", "codabar"},    {"code-39", "code39"},      {"Code128", "code128"},
        {"ITF-SUM", "itf-sum"}, {"EAN13+2", "ean13+2"},     {"ISBN", "isbn"},
        {"ean", "ean13"},       {"code 128", "code128"},    {"qr", nullptr},
        {"", nullptr},
    };
    for (const auto& [typed, name] : kNames) {
        const SymbologyInfo* s = FindSymbology(typed);
        if (name == nullptr) {
            EXPECT_EQ(s, nullptr) << typed;
        } else {
            ASSERT_NE(s, nullptr) << typed;
            EXPECT_STREQ(s->name, name) << typed;
        }
    }
    EXPECT_EQ(FindSymbology(std::string_view("ean13\0x", 7)), nullptr);
    for (const SymbologyAlias& a : SymbologyAliases()) {
        ASSERT_NE(FindSymbology(a.alias), nullptr) << a.alias;
        EXPECT_STREQ(FindSymbology(a.alias)->name, a.name);
    }
    for (const SymbologyInfo& s : Symbologies()) EXPECT_EQ(FindSymbology(s.name), &s);
    const Error unknown = UnknownSymbology("qr");
    EXPECT_EQ(unknown.kind, ErrorKind::kOption);
    EXPECT_NE(unknown.message.find("unknown symbology 'qr'; the symbologies are code39, itf,"),
              std::string::npos);
    EXPECT_EQ(Render("qr", "A", {}).error().message, unknown.message);
}

// Every option by every spelling, and the typed values the bindings give:
// the table is the one list.
TEST(OptionTable, EveryNameInEverySpelling) {
    for (const OptionInfo& o : OptionTable()) {
        for (const Spelling sp : {Spelling::kTool, Spelling::kService, Spelling::kPython,
                                  Spelling::kJavaScript})
            EXPECT_EQ(FindOption(OptionName(o, sp), sp), &o) << o.name;
        EXPECT_NE(std::string_view(o.help), "");
        EXPECT_NE(std::string_view(o.byDefault), "");
        EXPECT_EQ(o.type == OptionType::kFlag, std::string_view(o.metavar).empty()) << o.name;
    }
    EXPECT_EQ(FindOption("width_index"), nullptr);
    EXPECT_EQ(FindOption("width-index", Spelling::kTool), nullptr);
}

TEST(OptionTable, OptionsThatSetOneThingAreRefusedTogetherInEitherOrder) {
    const std::pair<const char*, const char*> kPairs[] = {
        {"width-index", "narrow"}, {"width-index", "module-mm"}, {"narrow", "module-mm"},
        {"text", "no-text"},
    };
    for (const auto& [a, b] : kPairs) {
        for (const bool reversed : {false, true}) {
            Options o;
            const char* first = reversed ? b : a;
            const char* second = reversed ? a : b;
            const char* value = [](const char* n) {
                return std::string_view(n) == "module-mm" ? "0.5" : std::string_view(n) == "narrow" ? "5" : "1";
            }(first);
            ASSERT_FALSE(SetOption(o, first, value)) << first;
            const char* value2 = std::string_view(second) == "module-mm" ? "0.5"
                                 : std::string_view(second) == "narrow"  ? "5" : "1";
            const std::optional<Error> e = SetOption(o, second, value2);
            ASSERT_TRUE(e) << first << " then " << second;
            EXPECT_EQ(e->kind, ErrorKind::kOption);
            // Named in the table's order whichever came first.
            EXPECT_EQ(Describe(*e, Spelling::kTool),
                      std::string("--") + a + " and --" + b + " both set " + e->option->sets + "; give one");
            EXPECT_EQ(Describe(*e, Spelling::kPython).find("--"), std::string::npos);
        }
    }
    // The same option again replaces its value.
    Options o;
    ASSERT_FALSE(SetOption(o, "height", "50"));
    ASSERT_FALSE(SetOption(o, "height", "60"));
    EXPECT_EQ(o.height, 60);
    // Filled in by hand: module-mm and a width index.
    Options hand;
    hand.moduleMm = 0.5;
    hand.widthIndex = 2;
    ASSERT_FALSE(Render("code128", "A", hand));
    EXPECT_EQ(Describe(Render("code128", "A", hand).error(), Spelling::kService),
              "width-index and module-mm both set the module; give one");
}

// One rule for options that do not apply: to the symbology in Render, to
// the format in Write, options given by name and filled in by hand alike.
TEST(OptionTable, AnOptionThatDoesNotApplyIsRefused) {
    struct Case {
        const char* symbology;
        const char* option;
        const char* value;
        std::optional<Format> format;
        const char* message;  // Describe, service spelling
    };
    const Case kCases[] = {
        {"ean13", "ratio", "2:1", std::nullopt, "ratio does not apply to ean13"},
        {"ean13", "check", "1", std::nullopt, "check does not apply to ean13"},
        {"postnet", "escapes", "1", std::nullopt, "escapes does not apply to postnet"},
        {"code128", "full-ascii", "1", std::nullopt, "full-ascii does not apply to code128"},
        {"code39", "gs1-nocheck", "1", std::nullopt, "gs1-nocheck does not apply to code39"},
        {"code128", "scale", "2", Format::kSvg, "scale does not apply to svg: it is for png and pbm"},
        {"code128", "copies", "2", Format::kPng,
         "copies does not apply to png: it is for printer jobs (zpl, epl, tspl, escpos)"},
        {"code128", "printer", "escpos", Format::kPng,
         "printer does not apply to png: it is for printer jobs (zpl, epl, tspl, escpos)"},
        {"code128", "printer", "zpl", Format::kEscPos, "printer zpl does not match the format escpos"},
        {"code128", "cut", "1", Format::kZpl, "cut does not apply to zpl: it is for escpos"},
        {"code128", "label", "400x200", Format::kPdf,
         "label does not apply to pdf: it is for printer jobs (zpl, epl, tspl, escpos)"},
    };
    for (const Case& c : kCases) {
        Options o;
        ASSERT_FALSE(SetOption(o, c.option, c.value)) << c.option;
        const Result<Label> made = Render(c.symbology, "AB12", o);
        if (!c.format) {
            ASSERT_FALSE(made) << c.option;
            EXPECT_EQ(made.error().kind, ErrorKind::kOption);
            EXPECT_EQ(Describe(made.error(), Spelling::kService), c.message);
            continue;
        }
        ASSERT_TRUE(made) << c.option;
        const Result<Bytes> written = Write(made.value(), *c.format);
        ASSERT_FALSE(written) << c.option;
        EXPECT_EQ(written.error().kind, ErrorKind::kOption);
        EXPECT_EQ(Describe(written.error(), Spelling::kService), c.message);
        EXPECT_EQ(CheckOptions(*FindSymbology(c.symbology), o, c.format)->message,
                  written.error().message);
    }
    // By hand: a scale on an SVG.
    Options scaled;
    scaled.scale = 3;
    EXPECT_FALSE(Write(Render("code128", "A", scaled).value(), Format::kSvg));
    EXPECT_TRUE(Write(Render("code128", "A", scaled).value(), Format::kPng));
}

// Values as the bindings give them: each type the table says, and both
// edges of each range.
TEST(OptionTable, TypedValues) {
    struct Case {
        const char* option;
        OptionValue value;
        bool ok;
        bool wrongType;
    };
    const Case kCases[] = {
        {"height", 1LL, true, false},          {"height", 10000LL, true, false},
        {"height", 0LL, false, false},         {"height", 10001LL, false, false},
        {"height", 1LL << 40, false, false},   {"height", -1LL, false, false},
        {"height", 5.0, false, true},          {"height", true, false, true},
        {"height", std::string_view("5"), false, true},
        {"check", true, true, false},          {"check", 1LL, false, true},
        {"module-mm", 0.5, true, false},       {"module-mm", 1LL, true, false},
        {"module-mm", 0.0, false, false},      {"module-mm", 100.0, true, false},
        {"module-mm", 100.01, false, false},   {"module-mm", 1e308 * 10, false, false},
        {"ratio", std::string_view("2:1"), true, false}, {"ratio", 3LL, true, false},
        {"ratio", 4LL, false, false},          {"ratio", 2.0, false, true},
        {"rotate", 90LL, true, false},         {"rotate", 45LL, false, false},
        {"printer", std::string_view("zpl"), true, false},
        {"printer", std::string_view("zpl\0png", 7), false, false},
        {"printer", std::string_view("png"), false, false},
        {"label", std::string_view("50x25mm"), true, false},
        {"label", std::string_view("32001x10"), false, false},
        {"origin", std::string_view("0,32000"), true, false},
        {"copies", 65535LL, true, false},      {"copies", 65536LL, false, false},
        {"scale", 64LL, true, false},          {"scale", 65LL, false, false},
    };
    for (const Case& c : kCases) {
        Options o;
        const std::optional<Error> e = SetOption(o, *FindOption(c.option), c.value);
        EXPECT_EQ(!e, c.ok) << c.option << " " << c.value.index();
        if (e) {
            EXPECT_EQ(e->wrongType, c.wrongType) << c.option;
            EXPECT_EQ(e->option, FindOption(c.option));
        }
    }
    // Text with a NUL splits nothing: the whole value is refused.
    Options o;
    EXPECT_TRUE(SetOption(o, "height", std::string_view("100\0dpi\0300", 11)));
    EXPECT_EQ(o.dpi, 203);
    EXPECT_TRUE(SetOption(o, "text", std::string_view("false\0rotate\090", 15)));
    EXPECT_EQ(o.rotate, 0);
}

// One budget for every output, checked before the output is made: just
// inside and just outside, for pictures and every printer language.
TEST(OutputBudget, PicturesAndJobs) {
    Options o;
    const Result<Label> small = Render("code128", "A", o);
    ASSERT_TRUE(small);
    Options many;
    ASSERT_FALSE(SetOption(many, "copies", "65535"));
    const Result<Label> copies = Render("code128", "A", many);
    ASSERT_TRUE(copies);
    const Result<Bytes> escpos = Write(copies.value(), Format::kEscPos);
    ASSERT_FALSE(escpos);
    EXPECT_EQ(escpos.error().kind, ErrorKind::kOutput);
    EXPECT_EQ(escpos.error().option, FindOption("copies"));
    // ZPL prints its copies from one graphic.
    EXPECT_TRUE(Write(copies.value(), Format::kZpl));

    Options big;
    ASSERT_FALSE(SetOption(big, "label", "32000x32000"));
    const Result<Label> onBig = Render("code128", "A", big);
    ASSERT_TRUE(onBig);
    for (const Format f : {Format::kZpl, Format::kEpl, Format::kTspl, Format::kEscPos}) {
        const Result<Bytes> job = Write(onBig.value(), f);
        ASSERT_FALSE(job) << FormatName(f);
        EXPECT_EQ(job.error().kind, ErrorKind::kOutput);
        EXPECT_EQ(job.error().option, FindOption("label"));
    }
    // 16776 x 32000 dots is within the budget of 512 Mi dots and 64 MiB,
    // 16800 x 32000 not.
    Options edge;
    ASSERT_FALSE(SetOption(edge, "label", "16776x32000"));
    const Result<Label> onEdge = Render("code128", "A", edge);
    EXPECT_TRUE(Write(onEdge.value(), Format::kEpl));
    Options over;
    ASSERT_FALSE(SetOption(over, "label", "16800x32000"));
    const Result<Label> onOver = Render("code128", "A", over);
    EXPECT_FALSE(Write(onOver.value(), Format::kEpl));
    // A picture: sides up to 32767 pixels and the dots within the budget.
    Options scaled;
    ASSERT_FALSE(SetOption(scaled, "scale", "64"));
    ASSERT_FALSE(SetOption(scaled, "height", "500"));
    const Result<Label> large = Render("code128", "ABCDEFGH", scaled);
    ASSERT_TRUE(large);
    const Result<Bytes> png = Write(large.value(), Format::kPbm);
    ASSERT_FALSE(png);
    EXPECT_EQ(png.error().kind, ErrorKind::kOutput);
    EXPECT_EQ(png.error().option, FindOption("scale"));
}

// ITF-14's bearer bars: twice the narrow bar wide, above and below the bars
// across the quiet zones, and for the frame at the sides outside them.
TEST(Layout, Itf14BearerFrameBarsOrNone) {
    struct Case {
        const char* data;
        std::optional<Bearer> bearer;
        int horizontal;  // bearer bars across the label
        int vertical;
    };
    const Case kCases[] = {
        {"15400141288763", std::nullopt, 2, 2},  // ITF-14: the frame unless asked otherwise
        {"15400141288763", Bearer::kFrame, 2, 2},
        {"15400141288763", Bearer::kBars, 2, 0},
        {"15400141288763", Bearer::kNone, 0, 0},
        {"123456789012", std::nullopt, 0, 0},    // other ITF: none
        {"123456789012", Bearer::kBars, 2, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.data) + " " + std::to_string(c.bearer ? int(*c.bearer) : -1));
        Options options;
        options.widthIndex = 2;  // narrow 4 dots: bearers of 8
        options.bearer = c.bearer;
        const Label label = Made("itf", c.data, options);
        const Layout& l = label.layout;
        int horizontal = 0, vertical = 0, firstBar = l.width, lastBar = 0, top = l.height;
        for (const Bar& bar : l.bars) {
            if (bar.width == l.width) {
                ++horizontal;
                EXPECT_EQ(bar.bottom - bar.top, 8);
            } else if (bar.x == 0 || bar.x + bar.width == l.width) {
                ++vertical;
                EXPECT_EQ(bar.width, 8);
            } else {
                firstBar = std::min(firstBar, bar.x);
                lastBar = std::max(lastBar, bar.x + bar.width);
                top = std::min(top, bar.top);
            }
        }
        EXPECT_EQ(horizontal, c.horizontal);
        EXPECT_EQ(vertical, c.vertical);
        // Ten modules of quiet zone between the symbol and the frame.
        const int sides = c.vertical > 0 ? 8 : 0;
        EXPECT_EQ(firstBar, sides + 10 * 4);
        EXPECT_EQ(l.width - lastBar, sides + 10 * 4);
        EXPECT_EQ(top, 8 + (c.horizontal > 0 ? 8 : 0));  // the margin, the bearer
    }
    Options code128;
    code128.bearer = Bearer::kFrame;
    EXPECT_EQ(Describe(Render("code128", "A", code128).error(), Spelling::kService),
              "bearer does not apply to code128");
}

TEST(Render, UpcAWithAnAddOnIsLaidOutAsUpcA) {
    // The bars of EAN-13 0036000291452 and the add-on; the text as UPC-A.
    for (const char* data : {"03600029145 12", "036000291452+12"}) {
        const Label upca = Made("upca", data);
        ASSERT_NE(upca.symbology, nullptr);
        EXPECT_STREQ(upca.symbology->name, "upca+2");
        EXPECT_EQ(upca.text, "0 36000 29145 2 12");
        Label ean = Made("ean13", "0036000291452+12");
        std::vector<int> upcaBars, eanBars;
        for (const Bar& b : upca.layout.bars) upcaBars.push_back(b.x - upca.layout.bars[0].x);
        for (const Bar& b : ean.layout.bars) eanBars.push_back(b.x - ean.layout.bars[0].x);
        EXPECT_EQ(upcaBars, eanBars);
    }
    EXPECT_STREQ(Made("upca", "03600029145+12345").symbology->name, "upca+5");
    // UPC-E: its own bars, the add-on's 9 modules after its 51.
    const Label upce = Made("upce", "654321+12");
    EXPECT_STREQ(upce.symbology->name, "upce+2");
    EXPECT_EQ(upce.text, "0 654321 7 12");
    const Label plain = Made("upce", "654321");
    ASSERT_LT(plain.layout.bars.size(), upce.layout.bars.size());
    for (size_t i = 0; i < plain.layout.bars.size(); ++i)
        EXPECT_EQ(upce.layout.bars[i].x - upce.layout.bars[0].x,
                  plain.layout.bars[i].x - plain.layout.bars[0].x);
    const Bar& addOnStart = upce.layout.bars[plain.layout.bars.size()];
    EXPECT_EQ(addOnStart.x - upce.layout.bars[0].x, (51 + 9) * 3);
}

}  // namespace
}  // namespace kivbcd::label
