// The command line: usage and data errors with their messages and exit
// statuses and nothing written, --list, --help, the preview, escapes and the
// GS1 form.
#include <gtest/gtest.h>

#include "kivbcd/label.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tool_test_util.h"

namespace kivbcd::tool::testing {
namespace {

constexpr const char* kUsageLine = "usage: kivbcd SYMBOLOGY DATA";
constexpr const char* kHelpPointer = "Try 'kivbcd --help' for more information.\n";

struct ErrorCase {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of the one-line message
};

const ErrorCase kErrors[] = {
    // Usage errors: status 2, the message and a pointer to --help.
    {{}, 2, "SYMBOLOGY and DATA are needed"},
    {{"code39", "--", "-ABC", "-o", "x.png"}, 2,
     "unexpected argument '-o' (options go before --, which ends them)"},
    {{"code39", "--", "-ABC", "XYZ"}, 2, "unexpected argument 'XYZ'\n"},
    {{"code39"}, 2, "SYMBOLOGY and DATA are needed"},
    {{"code39", "A", "B"}, 2, "unexpected argument 'B'"},
    {{"qr", "A"}, 2, "unknown symbology 'qr'"},
    {{"code39", "A", "--colour"}, 2, "unknown option '--colour'"},
    {{"code39", "A", "--width-index"}, 2, "--width-index needs a value"},
    {{"code39", "A", "--width-index", "-1"}, 2, "--width-index takes a whole number from 0 to 200"},
    {{"code39", "A", "--width-index", "two"}, 2, "--width-index takes a whole number from 0 to 200"},
    {{"code39", "A", "--narrow", "1"}, 2, "--narrow takes a whole number from 2 to 202"},
    {{"code39", "A", "--ratio", "4:1"}, 2, "--ratio takes 5:2, 2:1 or 3:1"},
    {{"code39", "A", "--dpi", "0"}, 2, "--dpi takes a whole number"},
    {{"code39", "A", "--scale", "65"}, 2, "--scale takes a whole number from 1 to 64"},
    {{"code39", "A", "--check=yes"}, 2, "--check takes true or false"},
    {{"ean13", "400638133393", "--ratio", "2:1"}, 2, "--ratio does not apply to ean13"},
    {{"upca", "03600029145", "--check"}, 2, "--check does not apply to upca"},
    {{"postnet", "12345", "--width-index", "1"}, 2, "--width-index does not apply to postnet"},
    {{"code39", "A", "--escapes"}, 2, "--escapes does not apply to code39"},
    {{"code39", "A", "-o", "OUT.gif"}, 2, "cannot tell the format of"},
    {{"code39", "A", "-o", "/"}, 2, "'/' is a directory: -o takes a file name"},
    {{"code39", "A", "--scale", "2", "--format", "svg", "-o", "-"}, 2,
     "--scale does not apply to svg: it is for png and pbm"},
    {{"code39", "A", "--timeout", "2"}, 2, "--timeout is for a printer at -o tcp://HOST:PORT"},
    // Found while rendering, named as the tool's option all the same.
    {{"ean13", "400638133393", "--bar-reduction", "3"}, 2,
     "kivbcd: --bar-reduction 3 takes more than a third of the narrowest bar"},
    {{"code39", "A", "-o"}, 2, "-o needs a file name"},
    // Data errors: status 1, the character, its position, what is taken.
    {{"ean13", "4006381333x3"}, 1,
     "ean13: 'x' at position 11 is not accepted; ean13 takes the digits 0-9, 12 or 13 characters"},
    {{"ean13", "40063813339"}, 1, "ean13: 11 characters given; ean13 takes the digits 0-9"},
    {{"ean13", "4006381333932"}, 1, "ean13: check digit 2 given, 1 expected"},
    {{"upce", "123456789"}, 1, "upce: 9 characters given; upce takes the digits 0-9"},
    {{"upce", "1234567"}, 1, "upce: number system 1 at position 1; upce takes number system 0"},
    {{"code39", "AB#C"}, 1, "code39: '#' at position 3 is not accepted; code39 takes the digits, A-Z"},
    {{"code39", "*AB*"}, 1, "'*' at position 1 is not accepted"},
    {{"code39", std::string(2000, 'A')}, 1,
     "code39: the symbol is too long: Code 39 sets no limit; a row of 32704 dots holds", },
    {{"postnet", "1234567"}, 1, "7 characters given; postnet takes the digits 0-9, 5, 9 or 11 characters"},
    {{"itf-sum", "1234"}, 1, "itf-sum takes the digits 0-9, 3, 5, 7, 9, 11, 13 or 15 characters"},
    {{"itf", "12a"}, 1, "'a' at position 3 is not accepted"},
    {{"codabar", "A12B3"}, 1, "codabar: '3' at position 5 is out of place; codabar data begins and ends"},
    {{"codabar", "A1C2B"}, 1, "'C' at position 3 is out of place"},
    {{"codabar", "A"}, 1, "1 character given; codabar takes"},
    {{"code128", "AB\xD5"}, 1, "0xD5 at character 3: the data is not UTF-8 text"},
    {{"code128", "--escapes", "A\\x4G"}, 1, "unknown escape at position 2"},
    {{"code128", "--escapes", "\\q"}, 1, "unknown escape at position 1"},
    {{"code128", "--escapes", "A\\u20AC"}, 1, "unknown escape at position 2"},
    {{"ean128", "--escapes", "10A\\xE9"}, 1, "'\u00e9' (U+00E9) at character 4"},
    {{"code128", "--escapes", "A\\x80\\xFF\\x{100}"}, 1, "unknown escape at position 4"},
    {{"ean128", "(01)123"}, 1, "(01) takes 14 characters of data, 3 given"},
    {{"ean128", "(3103)12345"}, 1, "(3103) takes 6 characters of data, 5 given"},
    {{"ean128", "(01"}, 1, "expected \"(AI)\" at position 1"},
    {{"ean128", "(1)23"}, 1, "must be 2 to 4 digits"},
    {{"ean128", "(10)"}, 1, "(10) has no data"},
    {{"code39", "ABCDEFGHIJ", "--width-index", "200"}, 1,
     "holds 6 of the 10 characters in the symbol at a narrow width of 202 dots; a module of 154 "
     "dots (width index 152) holds them all (--width-index)"},
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << "kivbcd";
    for (const std::string& a : c.args) *os << " '" << a << "'";
}

class Errors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Errors, MessageStatusAndNothingWritten) {
    const ErrorCase& c = GetParam();
    ScratchDir dir;
    std::vector<std::string> args = c.args;
    const bool namesOutput = std::find(args.begin(), args.end(), "-o") != args.end();
    if (!namesOutput) args.insert(args.begin(), {"-o", dir.Path("out.png")});
    for (std::string& a : args)
        if (a == "OUT.gif") a = dir.Path("out.gif");
    const RunResult run = RunTool(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.compare(0, 8, "kivbcd: "), 0) << run.err;
    if (c.status == 2) {
        // One line for the fault and one to say where the rest is, not the
        // whole usage.
        EXPECT_EQ(run.err.find(kUsageLine), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
        EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), kHelpPointer) << run.err;
    } else {
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_TRUE(dir.Files().empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, Errors, ::testing::ValuesIn(kErrors));

TEST(Errors, AFailedRunLeavesAnOlderFileAsItWas) {
    ScratchDir dir;
    const std::string png = dir.Path("label.png");
    ASSERT_EQ(RunTool({"ean13", "400638133393", "-o", png}).status, 0);
    const std::string before = ReadFile(png);
    EXPECT_EQ(RunTool({"ean13", "40063813339x", "-o", png}).status, 1);
    EXPECT_EQ(ReadFile(png), before);
    EXPECT_EQ(dir.Files().size(), 1u);
}

TEST(Errors, AnUnwritablePlaceIsReportedWithStatusOne) {
    ScratchDir dir;
    const RunResult missing = RunTool({"ean13", "400638133393", "-o", dir.Path("no/such/dir.png")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot write"), std::string::npos) << missing.err;
    // A directory in the way of the rename: the temporary file goes again.
    const std::string inTheWay = dir.Path("taken.pbm");
    ASSERT_EQ(mkdir(inTheWay.c_str(), 0700), 0);
    const RunResult directory = RunTool({"ean13", "400638133393", "-o", inTheWay});
    EXPECT_EQ(directory.status, 1);
    EXPECT_NE(directory.err.find("cannot write '" + inTheWay + "'"), std::string::npos) << directory.err;
    EXPECT_EQ(dir.Files(), std::vector<std::string>({"taken.pbm"})) << "left behind";
    rmdir(inTheWay.c_str());
}

TEST(Errors, TheOutputNameIsOnlyAFileName) {
    ScratchDir dir;
    const std::string odd = dir.Path("$(touch x); `id` %s %n.pbm");
    ASSERT_EQ(RunTool({"code128", "%s%n%x", "-o", odd}).status, 0);
    EXPECT_TRUE(FileExists(odd));
    EXPECT_EQ(dir.Files().size(), 1u);
    const RunResult preview = RunTool({"code128", "%s%n%x%%"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_NE(preview.out.find("%s%n%x%%\n"), std::string::npos) << preview.out;
}

// --help is made from the library's option table: every option of it is
// there with its value, and nothing else the tool passes to the library.
TEST(Cli, HelpShowsEveryOptionOfTheTable) {
    const RunResult run = RunTool({"--help"});
    ASSERT_EQ(run.status, 0);
    for (const kivbcd::label::OptionInfo& o : kivbcd::label::OptionTable()) {
        std::string head = std::string("\n  --") + o.name;
        if (*o.metavar != '\0') head += std::string(" ") + o.metavar;
        EXPECT_NE(run.out.find(head + " "), std::string::npos) << o.name;
    }
}

// The manual page describes every option of the table.
TEST(Cli, ManualPageNamesEveryOptionOfTheTable) {
    std::ifstream in(KIVBCD_MANUAL);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(page.empty());
    for (const kivbcd::label::OptionInfo& o : kivbcd::label::OptionTable()) {
        std::string roff = "\\-\\-";
        for (const char* c = o.name; *c != '\0'; ++c) roff += *c == '-' ? std::string("\\-") : std::string(1, *c);
        const bool described = page.find(".B " + roff + "\n") != std::string::npos ||
                               page.find(".BI " + roff + " ") != std::string::npos;
        EXPECT_TRUE(described) << o.name;
    }
}

TEST(Cli, ListShowsEverySymbologyWithLengthsAndOptions) {
    const RunResult run = RunTool({"--list"});
    ASSERT_EQ(run.status, 0);
    const struct {
        const char* line;
    } kLines[] = {
        {"code39     0     1 or more                 --width-index/--narrow/--module-mm --ratio --check "
         "--full-ascii\n"},
        {"itf-sum    10    3, 5, 7, 9, 11, 13 or 15  --width-index/--narrow/--module-mm --bearer\n"},
        {"ean13      4     12 or 13                  --width-index/--narrow/--module-mm (two bar heights)\n"},
        {"ean13+5    12    17 or 18                  --width-index/--narrow/--module-mm (two bar heights)\n"},
        {"isbn       4     10 or 13                  --width-index/--narrow/--module-mm (two bar heights)\n"},
        {"codabar    6     3 or more                 --width-index/--narrow/--module-mm --ratio --check\n"},
        {"ean128     8     1 to 48                   --width-index/--narrow/--module-mm --escapes "
         "--gs1-nocheck\n"},
        {"postnet    9     5, 9 or 11                (two bar heights)\n"},
    };
    for (const auto& l : kLines) EXPECT_NE(run.out.find(l.line), std::string::npos) << l.line << run.out;
    for (const char* name : {"itf ", "upca", "upce", "ean8", "ean13+2", "code128", "gs1128, ucc128"})
        EXPECT_NE(run.out.find(name), std::string::npos) << name;
}

TEST(Cli, HelpNamesEveryOption) {
    const RunResult run = RunTool({"--help"});
    ASSERT_EQ(run.status, 0);
    for (const char* option : {"--width-index", "--narrow", "--ratio", "--check", "--escapes", "--height",
                               "--quiet-zone", "--no-text", "--bar-reduction", "--dpi", "--scale", "-o",
                               "--list", kUsageLine})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// The preview's last line is the human-readable text.
std::string Caption(const std::vector<std::string>& args) {
    const RunResult run = RunTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const size_t end = run.out.rfind('\n');
    const size_t begin = run.out.rfind('\n', end - 1);
    return run.out.substr(begin == std::string::npos ? 0 : begin + 1, end - begin - 1);
}

TEST(Cli, PreviewShowsTheBarsAndTheTextAsPrinted) {
    EXPECT_EQ(Caption({"ean13", "400638133393"}), "4 006381 333931");
    EXPECT_EQ(Caption({"upca", "03600029145"}), "0 36000 29145 2");
    EXPECT_EQ(Caption({"upce", "654321"}), "0 654321 7");
    EXPECT_EQ(Caption({"ean8", "1234567"}), "1234 5670");
    EXPECT_EQ(Caption({"ean13+5", "59012341234552495"}), "5 901234 123457 52495");
    EXPECT_EQ(Caption({"code39", "code 39", "--check"}), "*CODE 39R*");
    EXPECT_EQ(Caption({"itf", "123"}), "0123");
    EXPECT_EQ(Caption({"code128", "--escapes", "AB\\x1DC\\F1D"}), "ABCD");
    EXPECT_EQ(Caption({"code128", "--escapes", "\\xBD\\xE9\\t!"}), "\u00bd\u00e9!");
    EXPECT_EQ(Caption({"gs1-128", "(01)09501101530003(10)ABC123"}), "(01)09501101530003(10)ABC123");
    const RunResult run = RunTool({"ean13", "400638133393"});
    // The guard bars reach lower: the last line of bars holds only them.
    const size_t captionStart = run.out.rfind('\n', run.out.size() - 2);
    const size_t lastBarsStart = run.out.rfind('\n', captionStart - 1);
    const std::string lastBars = run.out.substr(lastBarsStart + 1, captionStart - lastBarsStart - 1);
    const std::string firstBars = run.out.substr(0, run.out.find('\n'));
    EXPECT_NE(lastBars, firstBars);
    // One module a half cell: EAN-13's guard bars are half blocks.
    EXPECT_EQ(lastBars.substr(0, lastBars.find_last_not_of(' ') + 1),
              "     \u2590\u2590" + std::string(21, ' ') + "\u2590\u2590" + std::string(21, ' ') +
                  "\u2590\u2590");
    EXPECT_EQ(Caption({"ean13", "400638133393", "--no-text"}).find("4 006381"), std::string::npos);
}

// The bars of a PBM, for comparing two ways of giving the same data.
std::string Bars(std::vector<std::string> args) {
    ScratchDir dir;
    args.insert(args.begin(), {"--no-text", "-o", dir.Path("x.pbm")});
    const RunResult run = RunTool(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(dir.Path("x.pbm"));
}

TEST(Cli, EscapesAreTheCharactersTheyName) {
    // \xHH is the character U+00HH and \t \n \r \e \G the controls they are
    // in zint and C, each the same symbol as the character typed; only the
    // function characters have no character of their own.
    const struct {
        const char* escaped;
        std::string typed;
    } kSame[] = {
        {"A\\x41\\x5C\\\\", "AA\\\\"},
        {"caf\\xE9 \\xBD", "caf\u00e9 \u00bd"},
        {"A\\tB\\x09C", "A\tB\tC"},
        {"\\r\\n\\e\\G", "\r\n\x1B\x1D"},
        {"\\x0D\\x0A\\x1B\\x1D", "\r\n\x1B\x1D"},
    };
    for (const auto& c : kSame) {
        EXPECT_EQ(Bars({"code128", "--escapes", c.escaped}), Bars({"code128", c.typed})) << c.escaped;
    }
    // A control character typed is taken as it is, as its escape is.
    EXPECT_EQ(Bars({"code128", "A\tB"}), Bars({"code128", "--escapes", "A\\tB"}));
    // FNC1 is no character: \F1 and \xD1 (Ñ) differ.
    EXPECT_NE(Bars({"code128", "--escapes", "A\\F1B"}), Bars({"code128", "--escapes", "A\\xD1" "B"}));
    EXPECT_EQ(Bars({"code128", "--escapes", "A\\xD1" "B"}), Bars({"code128", "A\u00d1" "B"}));
    // In ean128 GS is the FNC1 that GS1 readers send: \G, \x1D and \F1 are one.
    EXPECT_EQ(Bars({"ean128", "--escapes", "10AB\\F10109501101530003"}),
              Bars({"ean128", "--escapes", "10AB\\G0109501101530003"}));
    EXPECT_EQ(Bars({"ean128", "--escapes", "10AB\\F10109501101530003"}),
              Bars({"ean128", "--escapes", "10AB\\x1D" "0109501101530003"}));
    // Without --escapes a backslash is data.
    EXPECT_NE(Bars({"code128", "A\\F1"}), Bars({"code128", "--escapes", "A\\F1"}));
}

TEST(Cli, Gs1FormPutsFnc1AfterVariableLengthElementStringsOnly) {
    struct {
        const char* gs1;
        const char* raw;
    } kForms[] = {
        {"(01)09501101530003(10)ABC123", "0109501101530003" "10ABC123"},
        {"(10)ABC123(01)09501101530003", "10ABC123\\F1" "0109501101530003"},
        {"(10)ABC(21)XYZ", "10ABC\\F1" "21XYZ"},
        {"(3103)000500(17)251231(21)A1", "3103000500" "17251231" "21A1"},
        {"(00)123456789012345675(21)A1", "00123456789012345675" "21A1"},
        {"(412)5012345678900(8020)AB12", "4125012345678900" "8020AB12"},
        {"(400)PO-1(02)09501101530003", "400PO-1\\F1" "0209501101530003"},
        {"[10]ABC[21]XYZ", "10ABC\\F1" "21XYZ"},
    };
    for (const auto& f : kForms)
        EXPECT_EQ(Bars({"ean128", f.gs1}), Bars({"ean128", "--escapes", f.raw})) << f.gs1;
}

TEST(Cli, SymbologyNamesAndOptionForms) {
    EXPECT_EQ(Bars({"gs1-128", "(10)X"}), Bars({"ean128", "(10)X"}));
    EXPECT_EQ(Bars({"code39", "A", "--narrow", "4"}), Bars({"code39", "A", "--width-index", "2"}));
    EXPECT_EQ(Bars({"code39", "A", "--width-index=2", "--ratio=2:1"}), Bars({"code39", "A", "--width-index", "2", "--ratio", "2:1"}));
    EXPECT_EQ(Bars({"code39", "--", "-A-"}), Bars({"code39", "--width-index", "1", "--", "-A-"}));
    EXPECT_NE(Bars({"code39", "A", "--ratio", "5:2"}), Bars({"code39", "A", "--ratio", "3:1"}));
    EXPECT_NE(Bars({"code39", "A", "--check"}), Bars({"code39", "A"}));
    EXPECT_EQ(Bars({"code39", "abc"}), Bars({"code39", "ABC"}));
}

}  // namespace
}  // namespace kivbcd::tool::testing
