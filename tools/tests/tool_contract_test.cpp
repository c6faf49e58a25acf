// The contract cases (tests/contract/cases.tsv) through the label library
// and through the tool's command line: the library gives each row's verdict,
// kind, option and position, and the tool the exit status of that kind and,
// for an accepted row, the library's very bytes on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"
#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

namespace label = kivbcd::label;
using kivbcd::contract::Case;

TEST(Contract, TheLibraryGivesEachRowsVerdict) {
    const std::vector<Case> cases = kivbcd::contract::ReadCases();
    ASSERT_GT(cases.size(), 100u);
    for (const Case& c : cases) {
        const auto verdict = kivbcd::contract::LibraryVerdict(c);
        EXPECT_EQ(!verdict.error, c.ok) << c.Name() << ": "
                                         << (verdict.error ? verdict.error->message : "accepted");
        if (!verdict.error) continue;
        const label::Error& e = *verdict.error;
        EXPECT_EQ(kivbcd::contract::KindName(e.kind), c.kind) << c.Name() << ": " << e.message;
        EXPECT_EQ(e.option == nullptr ? std::string("-") : std::string(e.option->name), c.option)
            << c.Name() << ": " << e.message;
        EXPECT_EQ(e.position, c.position) << c.Name();
        // The message is in the request's terms: no front end's spelling.
        EXPECT_EQ(e.message.find("--"), std::string::npos) << c.Name() << ": " << e.message;
    }
}

// A NUL cannot be passed in an argument: those rows are the other front ends'.
// The exit status is the kind: 2 a usage error (option), 1 data or output.
TEST(Contract, TheToolAgrees) {
    for (const Case& c : kivbcd::contract::ReadCases()) {
        if (c.HasNul()) continue;
        std::vector<std::string> args = {c.symbology};
        for (const auto& [name, value] : c.options) args.push_back("--" + name + "=" + value);
        args.insert(args.end(), {"-o", "-", "--format", c.format, "--", c.data});
        const RunResult run = RunTool(args);
        const int status = c.ok ? 0 : c.kind == "option" ? 2 : 1;
        EXPECT_EQ(run.status, status) << c.Name() << ": " << run.err;
        const auto verdict = kivbcd::contract::LibraryVerdict(c);
        if (!c.ok) {
            EXPECT_EQ(run.out, "") << c.Name();
            // The tool's one line is the library's error (its kind, option
            // and position among it), the option as the tool spells it; a
            // format the library does not know is the tool's own usage error.
            if (label::FormatFromName(c.format) && verdict.error) {
                EXPECT_NE(run.err.find(label::Describe(*verdict.error, label::Spelling::kTool)),
                          std::string::npos)
                    << c.Name() << ": " << run.err;
            }
            if (c.option != "-") {
                EXPECT_NE(run.err.find("--" + c.option), std::string::npos) << c.Name() << ": " << run.err;
            }
            continue;
        }
        EXPECT_EQ(run.out, std::string(verdict.bytes.begin(), verdict.bytes.end())) << c.Name();
    }
}

}  // namespace
}  // namespace kivbcd::tool::testing
