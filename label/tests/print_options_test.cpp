// The print options by name, and the millimetres they are turned into dots
// from at the label's resolution.
#include <gtest/gtest.h>

#include <string>

#include "kivbcd/label.h"

namespace kivbcd::label {
namespace {

Options With(std::initializer_list<std::pair<const char*, const char*>> settings) {
    Options o;
    for (const auto& [name, value] : settings) {
        const std::optional<Error> error = SetOption(o, name, value);
        EXPECT_FALSE(error) << name << "=" << value << ": " << Describe(*error, Spelling::kService);
    }
    return o;
}

TEST(PrintOptions, SetByName) {
    const Options o = With({{"printer", "tspl"}, {"label", "406x203"}, {"origin", "16,8"},
                            {"copies", "3"}, {"cut", ""}});
    EXPECT_EQ(o.print.printer, Format::kTspl);
    EXPECT_EQ(o.print.labelWidth, 406);
    EXPECT_EQ(o.print.labelHeight, 203);
    EXPECT_EQ(o.print.originX, 16);
    EXPECT_EQ(o.print.originY, 8);
    EXPECT_EQ(o.print.copies, 3);
    EXPECT_TRUE(o.print.cut);
    const Options mm = With({{"label", "50.8x25.4 mm"}});
    EXPECT_EQ(mm.print.labelWidth, 0);
    EXPECT_DOUBLE_EQ(mm.print.labelWidthMm, 50.8);
    EXPECT_DOUBLE_EQ(mm.print.labelHeightMm, 25.4);
}

TEST(PrintOptions, RefusedValuesNameTheOption) {
    const std::pair<const char*, const char*> refused[] = {
        {"printer", "png"}, {"label", "50x"},      {"label", "0x10"},    {"label", "50x25cm"},
        {"label", "1.5x2"}, {"origin", "1"},       {"origin", "1,-2"},   {"copies", "0"},
        {"copies", "65536"}, {"cut", "yes"},       {"module-mm", "0"},   {"module-mm", "1e-1"},
    };
    for (const auto& [name, value] : refused) {
        Options o;
        const std::optional<Error> error = SetOption(o, name, value);
        ASSERT_TRUE(error) << name << "=" << value;
        EXPECT_EQ(error->kind, ErrorKind::kOption);
        EXPECT_EQ(Describe(*error, Spelling::kService).rfind(std::string(name) + " takes ", 0), 0u) << Describe(*error, Spelling::kService);
    }
}

TEST(PrintOptions, ModuleInMillimetresIsWholeDotsAtTheDpi) {
    // 0.33 mm is 2.64 dots at 203 dpi, 3.90 at 300 and 7.80 at 600.
    struct Case {
        const char* dpi;
        int module;
    };
    for (const Case c : {Case{"203", 3}, Case{"300", 4}, Case{"600", 8}}) {
        // The dpi set after the module still counts.
        const Options o = With({{"module-mm", "0.33"}, {"dpi", c.dpi}});
        const Result<Label> label = Render("ean13", "400638133393", o);
        ASSERT_TRUE(label) << Describe(label.error(), Spelling::kService);
        EXPECT_EQ(label.value().layout.module, c.module) << c.dpi << " dpi";
    }
    const Result<Label> tooThin = Render("ean13", "400638133393", With({{"module-mm", "0.1"}}));
    ASSERT_FALSE(tooThin);
    EXPECT_EQ(Describe(tooThin.error(), Spelling::kService),
              "module-mm 0.1 is 1 dot at 203 dpi; a module takes at least 2 dots");
    // Too wide is refused by the option given, not as a width index.
    const Result<Label> tooWide = Render("ean13", "400638133393", With({{"module-mm", "100"}}));
    ASSERT_FALSE(tooWide);
    EXPECT_EQ(tooWide.error().kind, ErrorKind::kOption);
    EXPECT_EQ(Describe(tooWide.error(), Spelling::kService),
              "module-mm 100 is 799 dots at 203 dpi; a module takes at most 202 dots");
}

TEST(PrintOptions, LabelInMillimetresIsWholeDotsInTheJob) {
    // 60 x 40 mm at 203 dpi: 479.5 and 319.7 dots, 480 and 320.
    const Result<Label> label =
        Render("ean13", "400638133393", With({{"label", "60x40mm"}, {"origin", "20,10"}}));
    ASSERT_TRUE(label);
    const Result<Bytes> job = Write(label.value(), Format::kZpl);
    ASSERT_TRUE(job) << Describe(job.error(), Spelling::kService);
    const std::string text(job.value().begin(), job.value().end());
    EXPECT_EQ(text.rfind("^XA\n^PW480\n^LL320\n^LH0,0\n^FO20,10^GFA,", 0), 0u) << text.substr(0, 60);
}

}  // namespace
}  // namespace kivbcd::label
