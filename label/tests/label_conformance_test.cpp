// What no scanner reads is refused; where a label leaves GS1's table of
// sizes for its symbology it is made with a warning, or
// refused with "compliant". Each edge just inside and just outside.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label {
namespace {

struct Case {
    const char* symbology;
    const char* data;
    std::vector<std::pair<const char*, const char*>> options;
    const char* error;                  // part of the message, or nullptr when made
    std::vector<const char*> warnings;  // a part of each warning, in order
};

// GS1 General Specifications 5.12.3: table 1 for EAN/UPC (module 0.264 to
// 0.660 mm, bars 69.24 modules high, 55.24 for EAN-8, quiet zones 11/7, 9/9,
// 9/7, 7/7), table 3 for ITF-14 and GS1-128 (0.495 to 1.016 mm, 31.75 mm,
// 10/10).
const Case kCases[] = {
    // Scannable: a bar reduction of a third of the narrow bar at the most,
    // bars of 5 modules at the least.
    {"code128", "AB", {{"narrow", "3"}, {"bar-reduction", "1"}}, nullptr, {}},
    {"code128", "AB", {{"narrow", "3"}, {"bar-reduction", "2"}}, "more than a third", {}},
    {"code128", "AB", {{"narrow", "6"}, {"bar-reduction", "2"}}, nullptr, {}},
    {"code128", "AB", {{"narrow", "6"}, {"bar-reduction", "3"}}, "more than a third", {}},
    {"code128", "AB", {{"narrow", "3"}, {"height", "15"}}, nullptr, {}},
    {"code128", "AB", {{"narrow", "3"}, {"height", "14"}}, "too short to scan", {}},
    {"ean13", "400638133393", {{"height", "1"}}, "too short to scan", {}},
    // No GS1 table for Code 128, Code 39, ITF of other lengths.
    {"code128", "AB", {{"dpi", "600"}}, nullptr, {}},
    {"itf", "123456789012", {}, nullptr, {}},
    // EAN-13: the defaults are inside the table at 203 dpi.
    {"ean13", "400638133393", {}, nullptr, {}},
    {"ean13", "400638133393", {{"dpi", "600"}}, nullptr, {"0.127 mm, below the 0.264 mm"}},
    {"ean13", "400638133393", {{"dpi", "600"}, {"compliant", ""}}, "refuses this label: the module", {}},
    {"ean13", "400638133393", {{"dpi", "288"}}, nullptr, {}},
    {"ean13", "400638133393", {{"dpi", "289"}}, nullptr, {"below the 0.264 mm"}},
    {"ean13", "400638133393", {{"narrow", "5"}, {"dpi", "193"}}, nullptr, {}},
    {"ean13", "400638133393", {{"narrow", "5"}, {"dpi", "192"}}, nullptr, {"above the 0.660 mm"}},
    {"ean13", "400638133393", {{"height", "208"}}, nullptr, {}},
    {"ean13", "400638133393", {{"height", "207"}}, nullptr, {"bars of 207 dots"}},
    {"ean13", "400638133393", {{"height", "207"}, {"compliant", ""}}, "bars of 207 dots", {}},
    {"ean8", "1234567", {{"height", "166"}}, nullptr, {}},
    {"ean8", "1234567", {{"height", "165"}}, nullptr, {"bars of 165 dots"}},
    {"ean13", "400638133393", {{"no-text", ""}, {"quiet-zone", "11"}}, nullptr, {}},
    {"ean13", "400638133393", {{"no-text", ""}, {"quiet-zone", "10"}}, nullptr, {"quiet zones"}},
    {"upca", "03600029145", {{"no-text", ""}, {"quiet-zone", "9"}}, nullptr, {}},
    {"upca", "03600029145", {{"no-text", ""}, {"quiet-zone", "8"}}, nullptr, {"quiet zones"}},
    {"ean13+5", "400638133393+52495", {{"no-text", ""}, {"quiet-zone", "4"}}, nullptr,
     {"quiet zones"}},
    // ITF-14 and GS1-128 at 203 dpi need 4-dot modules and 1.25 inch bars.
    {"itf", "1540014128876", {{"check", ""}}, nullptr, {"below the 0.495 mm", "below the 31.750 mm"}},
    {"itf", "15400141288763", {{"narrow", "4"}, {"height", "254"}}, nullptr, {}},
    {"itf", "15400141288763", {{"narrow", "4"}, {"height", "253"}}, nullptr, {"bars of 253 dots"}},
    {"ean128", "(01)09501101530003", {{"narrow", "4"}, {"height", "254"}}, nullptr, {}},
    {"ean128", "(01)09501101530003", {{"narrow", "9"}, {"height", "254"}}, nullptr,
     {"1.126 mm, above the 1.016 mm"}},
    {"ean128", "(01)09501101530003", {{"compliant", ""}}, "below the 0.495 mm", {}},
};

TEST(Conformance, RefusalsAndGs1TableWarnings) {
    for (const Case& c : kCases) {
        Options options;
        std::string name = std::string(c.symbology) + " " + c.data;
        for (const auto& [option, value] : c.options) {
            ASSERT_FALSE(SetOption(options, option, value)) << option;
            name += std::string(" --") + option + " " + value;
        }
        SCOPED_TRACE(name);
        const Result<Label> made = Render(c.symbology, c.data, options);
        if (c.error != nullptr) {
            ASSERT_FALSE(made);
            EXPECT_EQ(made.error().kind, ErrorKind::kOption);
            EXPECT_NE(made.error().message.find(c.error), std::string::npos) << made.error().message;
            // Each refusal names the option it is about: bar-reduction, height or compliant.
            ASSERT_NE(made.error().option, nullptr);
            const std::string_view about = made.error().option->name;
            EXPECT_TRUE(about == "bar-reduction" || about == "height" || about == "compliant") << about;
            continue;
        }
        ASSERT_TRUE(made) << made.error().message;
        const std::vector<std::string>& warnings = made.value().warnings;
        ASSERT_EQ(warnings.size(), c.warnings.size()) << (warnings.empty() ? "" : warnings[0]);
        for (size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
            EXPECT_NE(warnings[i].find("GS1 General Specifications 5.12.3"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace kivbcd::label
