// Both edges of every limit of the options and of the output budget: the
// option table's ranges and exclusions over the whole table, the budget of
// pictures and jobs just inside and just outside for each format, the label
// and origin against the symbol, and millimetres rounded to whole dots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "made.h"
#include "write/writers.h"

namespace kivbcd::label {

// write.cpp: the budget of a printer job, checked before any of it is made.
std::optional<Error> CheckJobSize(const Label& label, Format format);

namespace {

std::string Said(const std::optional<Error>& error) {
    return error ? Describe(*error, Spelling::kService) : std::string("accepted");
}

// Every whole-number option at low, low - 1, high and high + 1, as text
// (the tool, the service) and as a typed value (the bindings); rotate takes
// its right angles only, so its edges are 0 and 270 with 271 beyond.
TEST(OptionLimits, EveryRangeAtBothEdges) {
    int checked = 0;
    for (const OptionInfo& o : OptionTable()) {
        if (o.type != OptionType::kInt) continue;
        ++checked;
        const struct {
            long long value;
            bool ok;
        } kEdges[] = {{o.low, true}, {o.low - 1LL, false}, {o.high, true}, {o.high + 1LL, false}};
        for (const auto& edge : kEdges) {
            const std::string text = std::to_string(edge.value);
            Options byText;
            const std::optional<Error> e = SetOption(byText, o.name, text);
            EXPECT_EQ(!e, edge.ok) << o.name << "=" << text << ": " << Said(e);
            if (e) {
                EXPECT_EQ(e->option, &o) << o.name << "=" << text;
            }
            Options typed;
            const std::optional<Error> t = SetOption(typed, o, OptionValue(edge.value));
            EXPECT_EQ(!t, edge.ok) << o.name << " = " << edge.value << " typed: " << Said(t);
            // What SetOption takes, Render's own range check takes too.
            if (edge.ok && !t) {
                EXPECT_FALSE(CheckOptions(*FindSymbology("code128"), typed, std::nullopt) &&
                             CheckOptions(*FindSymbology("code128"), typed, std::nullopt)->option == &o)
                    << o.name << " = " << edge.value;
            }
        }
    }
    EXPECT_GE(checked, 9);
    // The other kinds of range, each edge once.
    const struct {
        const char* option;
        const char* value;
        bool ok;
    } kCases[] = {
        {"module-mm", "100", true},         {"module-mm", "100.1", false},
        {"module-mm", "0.01", true},        {"module-mm", "0", false},
        {"label", "32000x32000", true},     {"label", "32001x1", false},
        {"label", "1x32001", false},        {"label", "1x1", true},
        {"label", "0x1", false},            {"label", "1x0", false},
        {"label", "2000x2000mm", true},     {"label", "2000.1x1mm", false},
        {"label", "1x2000.1mm", false},     {"label", "0.1x0.1mm", true},
        {"label", "0x1mm", false},          {"label", "1x0mm", false},
        {"origin", "0,0", true},            {"origin", "32000,32000", true},
        {"origin", "32001,0", false},       {"origin", "0,32001", false},
        {"rotate", "271", false},           {"rotate", "269", false},
    };
    for (const auto& c : kCases) {
        Options o;
        const std::optional<Error> e = SetOption(o, c.option, c.value);
        EXPECT_EQ(!e, c.ok) << c.option << "=" << c.value << ": " << Said(e);
        if (e) {
            EXPECT_EQ(e->option, FindOption(c.option)) << c.option << "=" << c.value;
        }
    }
}

// Print options filled in by hand (C++ callers) are held to the same
// ranges by Render, and a job written from a label changed after Render
// to its own.
TEST(OptionLimits, PrintOptionsByHandAtBothEdges) {
    const struct {
        void (*set)(PrintOptions&);
        const char* option;  // nullptr: accepted
    } kCases[] = {
        {[](PrintOptions& p) { p.copies = 65535; }, nullptr},
        {[](PrintOptions& p) { p.copies = 65536; }, "copies"},
        {[](PrintOptions& p) { p.copies = 0; }, "copies"},
        {[](PrintOptions& p) { p.originX = 32000; }, nullptr},
        {[](PrintOptions& p) { p.originX = 32001; }, "origin"},
        {[](PrintOptions& p) { p.originY = 32001; }, "origin"},
        {[](PrintOptions& p) { p.labelWidth = 32001; }, "label"},
        {[](PrintOptions& p) { p.labelHeight = 32001; }, "label"},
        {[](PrintOptions& p) { p.labelWidthMm = 2000; }, nullptr},
        {[](PrintOptions& p) { p.labelWidthMm = 2000.1; }, "label"},
        {[](PrintOptions& p) { p.labelHeightMm = 2000.1; }, "label"},
    };
    for (const auto& c : kCases) {
        Options o;
        c.set(o.print);
        const Result<Label> made = Render("code128", "AB", o);
        ASSERT_EQ(made.ok(), c.option == nullptr) << (c.option ? c.option : "accepted");
        if (!made) {
            EXPECT_EQ(made.error().option, FindOption(c.option)) << Said(made.error());
        }
    }
    Label label = Made("code128", "AB");
    for (const int copies : {65535, 65536}) {
        label.options.print.copies = copies;
        const Result<Bytes> job = Write(label, Format::kZpl);
        EXPECT_EQ(job.ok(), copies == 65535) << copies;
    }
}

// A value for an option that its range takes.
const char* AnyValue(const OptionInfo& o) {
    switch (o.type) {
        case OptionType::kDecimal: return "0.5";
        case OptionType::kInt: return std::string_view(o.name) == "narrow" ? "5" : "1";
        default: return "1";
    }
}

// Every two options of the table that set one thing, in both orders, and
// no refusal between options that set different things.
TEST(OptionLimits, EveryExclusionPairInBothOrders) {
    int pairs = 0;
    for (const OptionInfo& a : OptionTable())
        for (const OptionInfo& b : OptionTable()) {
            if (&a == &b || a.sets == nullptr || b.sets == nullptr ||
                std::string_view(a.sets) != b.sets)
                continue;
            ++pairs;
            Options o;
            ASSERT_FALSE(SetOption(o, a.name, AnyValue(a))) << a.name;
            const std::optional<Error> e = SetOption(o, b.name, AnyValue(b));
            ASSERT_TRUE(e) << a.name << " then " << b.name;
            EXPECT_EQ(e->kind, ErrorKind::kOption);
            // Named in the table's order, whichever came first.
            const bool inOrder = &a < &b;
            EXPECT_EQ(e->option, inOrder ? &a : &b) << a.name << " then " << b.name;
            EXPECT_EQ(e->other, inOrder ? &b : &a) << a.name << " then " << b.name;
        }
    // width-index, narrow, module-mm: three pairs; text, no-text: one; each both ways.
    EXPECT_GE(pairs, 8);
    Options o;
    for (const char* name : {"width-index", "text", "height"}) ASSERT_FALSE(SetOption(o, name, "1")) << name;
}

// A label made by hand of `width` x `height` dots for the checks of the
// budget, which look at the sizes and the options only (the layout's for a
// label without its bitmap).
Label OfSize(int width, int height, int scale = 1) {
    Label label;
    label.bitmap.width = label.layout.width = width;
    label.bitmap.height = label.layout.height = height;
    label.options.scale = scale;
    return label;
}

// The picture: 32767 pixels a side and 512 Mi pixels, scale included.
TEST(OutputLimits, PictureAtBothEdges) {
    const struct {
        int width, height, scale;
        bool ok;
    } kCases[] = {
        {32767, 1, 1, true},      {32768, 1, 1, false},     {1, 32767, 1, true},
        {1, 32768, 1, false},     {4681, 1, 7, true},       {4682, 1, 7, false},  // 32767 = 4681 x 7
        {1, 4681, 7, true},       {1, 4682, 7, false},
        // 32767 x 16384 = 536 854 528 pixels, within 2^29; 16385 rows over.
        {32767, 16384, 1, true},  {32767, 16385, 1, false}, {16384, 32767, 1, true},
        {16385, 32767, 1, false},
    };
    for (const auto& c : kCases) {
        const std::optional<Error> e = CheckPictureSize(OfSize(c.width, c.height, c.scale));
        EXPECT_EQ(!e, c.ok) << c.width << " x " << c.height << " x" << c.scale << ": " << Said(e);
        if (e) {
            EXPECT_EQ(e->kind, ErrorKind::kOutput);
            EXPECT_EQ(e->option, c.scale > 1 ? FindOption("scale") : nullptr);
        }
    }
}

// Printer jobs: 64 MiB of rows (ZPL's hex two bytes a byte of rows, every
// ESC/POS copy counted), the label's size or the origin plus the symbol.
TEST(OutputLimits, JobsAtBothEdgesInEveryLanguage) {
    struct Case {
        Format format;
        int labelWidth, labelHeight, originX, originY, copies;
        double widthMm, heightMm;
        int dpi;
        bool ok;
    };
    const Case kCases[] = {
        // 4000 bytes a row: 16777 rows are 67 108 000 bytes, 16778 over 64 MiB.
        {Format::kEpl, 32000, 16777, 0, 0, 1, 0, 0, 203, true},
        {Format::kEpl, 32000, 16778, 0, 0, 1, 0, 0, 203, false},
        {Format::kTspl, 32000, 16777, 0, 0, 1, 0, 0, 203, true},
        {Format::kTspl, 32000, 16778, 0, 0, 1, 0, 0, 203, false},
        {Format::kEscPos, 32000, 16777, 0, 0, 1, 0, 0, 203, true},
        {Format::kEscPos, 32000, 16778, 0, 0, 1, 0, 0, 203, false},
        // A part byte counts whole: 31993 dots take 4000 bytes a row too.
        {Format::kEpl, 31993, 16778, 0, 0, 1, 0, 0, 203, false},
        {Format::kEpl, 31992, 16778, 0, 0, 1, 0, 0, 203, true},
        // ZPL's hex: 8388 rows of 4000 bytes are 67 104 000 characters.
        {Format::kZpl, 32000, 8388, 0, 0, 1, 0, 0, 203, true},
        {Format::kZpl, 32000, 8389, 0, 0, 1, 0, 0, 203, false},
        // Copies: ESC/POS sends the raster each time, ZPL once.
        {Format::kEscPos, 800, 100, 0, 0, 6710, 0, 0, 203, true},
        {Format::kEscPos, 800, 100, 0, 0, 6711, 0, 0, 203, false},
        {Format::kZpl, 32000, 8388, 0, 0, 65535, 0, 0, 203, true},
        {Format::kEpl, 32000, 16777, 0, 0, 65535, 0, 0, 203, true},
        {Format::kTspl, 32000, 16777, 0, 0, 65535, 0, 0, 203, true},
        // No label: the origin and the 1 x 1 symbol make its size.
        {Format::kEpl, 0, 0, 31999, 16776, 1, 0, 0, 203, true},
        {Format::kEpl, 0, 0, 31999, 16777, 1, 0, 0, 203, false},
        {Format::kZpl, 0, 0, 31999, 8387, 1, 0, 0, 203, true},
        {Format::kZpl, 0, 0, 31999, 8388, 1, 0, 0, 203, false},
        // Millimetres in dots at the dpi: 2000 mm at 2540 dpi is 200 000
        // dots, 25 000 bytes a row; 26.84 mm 2684 rows, 26.85 mm 2685 over.
        {Format::kEpl, 0, 0, 0, 0, 1, 2000, 26.84, 2540, true},
        {Format::kEpl, 0, 0, 0, 0, 1, 2000, 26.85, 2540, false},
    };
    for (const Case& c : kCases) {
        Label label = OfSize(1, 1);
        PrintOptions& p = label.options.print;
        p.labelWidth = c.labelWidth;
        p.labelHeight = c.labelHeight;
        p.originX = c.originX;
        p.originY = c.originY;
        p.copies = c.copies;
        p.labelWidthMm = c.widthMm;
        p.labelHeightMm = c.heightMm;
        label.options.dpi = c.dpi;
        const std::optional<Error> e = CheckJobSize(label, c.format);
        EXPECT_EQ(!e, c.ok) << FormatName(c.format) << " " << c.labelWidth << " x " << c.labelHeight
                            << " at " << c.originX << "," << c.originY << " x" << c.copies << " "
                            << c.widthMm << " x " << c.heightMm << " mm: " << Said(e);
        if (e) {
            EXPECT_EQ(e->kind, ErrorKind::kOutput);
            const bool copies = c.copies > 1 && c.format == Format::kEscPos;
            const bool labelGiven = c.labelWidth > 0 || c.widthMm > 0;
            EXPECT_EQ(e->option, copies ? FindOption("copies") : labelGiven ? FindOption("label") : nullptr)
                << Said(e);
        }
    }
}

// The symbol on the label: it fits to the last dot, one dot more is
// refused, in every language, with the origin counted.
TEST(PrintLimits, TheSymbolJustFitsOrIsOneDotTooBig) {
    Options plain;
    const Label made = Made("code128", "AB", plain);
    const int w = made.Width(), h = made.Height();
    const struct {
        int labelWidth, labelHeight, originX, originY;
        bool ok;
    } kCases[] = {
        {w, h, 0, 0, true},           {w - 1, h, 0, 0, false},          {w, h - 1, 0, 0, false},
        {w + 7, h + 5, 7, 5, true},   {w + 7, h + 5, 8, 5, false},      {w + 7, h + 5, 7, 6, false},
    };
    for (const auto& c : kCases) {
        Options o;
        o.print.labelWidth = c.labelWidth;
        o.print.labelHeight = c.labelHeight;
        o.print.originX = c.originX;
        o.print.originY = c.originY;
        const Label label = Made("code128", "AB", o);
        for (const Format f : {Format::kZpl, Format::kEpl, Format::kTspl, Format::kEscPos}) {
            const Result<Bytes> job = Write(label, f);
            EXPECT_EQ(job.ok(), c.ok) << FormatName(f) << " " << c.labelWidth << "x" << c.labelHeight
                                      << " at " << c.originX << "," << c.originY << ": "
                                      << (job ? "written" : Describe(job.error(), Spelling::kService));
            if (!job) {
                EXPECT_EQ(job.error().kind, ErrorKind::kOption);
                EXPECT_NE(job.error().message.find("does not fit on the label"), std::string::npos);
            }
        }
    }
}

// Millimetres become the nearest whole dots, halves up (at 254 dpi a
// millimetre is 10 dots): the module at least 2 dots, the label its size.
TEST(PrintLimits, MillimetresRoundToTheNearestDotHalvesUp) {
    const struct {
        const char* mm;
        int module;  // 0: refused
    } kModules[] = {
        {"0.25", 3}, {"0.24", 2}, {"0.45", 5}, {"0.15", 2}, {"0.14", 0}, {"20.2", 202}, {"20.25", 0},
    };
    for (const auto& c : kModules) {
        Options o;
        ASSERT_FALSE(SetOption(o, "dpi", "254"));
        ASSERT_FALSE(SetOption(o, "module-mm", c.mm));
        const Result<Label> label = Render("code128", "AB", o);
        ASSERT_EQ(label.ok(), c.module > 0) << c.mm << " mm: "
                                            << (label ? "made" : Describe(label.error(), Spelling::kService));
        if (label) {
            EXPECT_EQ(label.value().layout.module, c.module) << c.mm << " mm";
        } else {
            EXPECT_EQ(label.error().option, FindOption("module-mm"));
        }
    }
    // 50.05 x 30.04 mm: 500.5 and 300.4 dots, so 501 and 300.
    Options o;
    ASSERT_FALSE(SetOption(o, "dpi", "254"));
    ASSERT_FALSE(SetOption(o, "label", "50.05x30.04mm"));
    const Result<Bytes> job = Write(Made("code128", "AB", o), Format::kZpl);
    ASSERT_TRUE(job) << Describe(job.error(), Spelling::kService);
    const std::string text(job.value().begin(), job.value().end());
    EXPECT_EQ(text.rfind("^XA\n^PW501\n^LL300\n", 0), 0u) << text.substr(0, 40);
}

}  // namespace
}  // namespace kivbcd::label
