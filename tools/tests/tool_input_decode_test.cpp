// The data as people type it, read back by zbar and zxing-cpp from the PNG
// the tool writes: GS1 element strings with FNC1 where it belongs, EAN/UPC
// numbers with their check digits given or as printed, UPC-E from UPC-A,
// ISBN, add-ons after '+', control characters and Latin-1 in Code 128 and
// full ASCII Code 39.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "gs1_valid_cases.h"
#include "tool_test_util.h"

#if KIVBCD_TOOL_DECODERS
#include "support/decode.h"

namespace kivbcd::tool::testing {
namespace {

using kivbcd::testing::DecodeOptions;
using kivbcd::testing::Decoded;
using kivbcd::testing::Decoder;
using kivbcd::testing::Picture;

Picture Draw(const std::vector<std::string>& args) {
    ScratchDir dir;
    const std::string png = dir.Path("symbol.png");
    std::vector<std::string> all = args;
    all.insert(all.end(), {"-o", png});
    const RunResult run = RunTool(all);
    EXPECT_EQ(run.status, 0) << run.err;
    Grey grey;
    EXPECT_TRUE(LoadPng(png, grey)) << args[1];
    return Picture{grey.width, grey.height, grey.pixels};
}

struct ReadBack {
    std::vector<std::string> args;
    std::string zbar;   // what zbar reads; "" when it is not asked
    std::string zxing;  // what zxing-cpp reads
    bool gs1;
    DecodeOptions options;
};

// GS1 beyond the valid cases of the label library's tests (read back below
// as well): the square brackets, and a check digit let through by
// --gs1-nocheck.
const ReadBack kGs1[] = {
    {{"ean128", "[01]09501101530003[10]A(B)"}, "0109501101530003" "10A(B)",
     "0109501101530003" "10A(B)", true, {}},
    {{"ean128", "(7003)2512312359(3922)12"}, "70032512312359\x1D" "392212",
     "70032512312359\x1D" "392212", true, {}},
    {{"ean128", "--gs1-nocheck", "(01)09501101530004"}, "0109501101530004", "0109501101530004",
     true, {}},
    // Element strings without brackets: FNC1 as \F1, as GS, and none after
    // data of predefined length.
    {{"ean128", "010950110153000310AB"}, "0109501101530003" "10AB", "0109501101530003" "10AB",
     true, {}},
    {{"ean128", "--escapes", "10AB\\F10109501101530003"}, "10AB\x1D" "0109501101530003",
     "10AB\x1D" "0109501101530003", true, {}},
    {{"ean128", "10AB\x1D" "0109501101530003"}, "10AB\x1D" "0109501101530003",
     "10AB\x1D" "0109501101530003", true, {}},
};

// Numbers with their check digits, from the forms the label library's
// tests list.
const ReadBack kNumbers[] = {
    {{"ean13", "4006381333931"}, "4006381333931", "4006381333931", false, {}},
    {{"upca", "036000291452"}, "036000291452", "036000291452", false, {}},
    {{"ean8", "96385074"}, "96385074", "96385074", false, {}},
    {{"upce", "06543217"}, "06543217", "06543217", false, {}},
    {{"upce", "065100004327"}, "06543217", "06543217", false, {}},
    {{"upce", "01234500005"}, "01234558", "01234558", false, {}},
    {{"isbn", "3-16-148410-X"}, "9783161484100", "9783161484100", false, {}},
    // As printed under the bars, and with a space after it.
    {{"ean13", "4 006381 333931"}, "4006381333931", "4006381333931", false, {}},
    {{"ean13", "4006381333931 "}, "4006381333931", "4006381333931", false, {}},
    {{"upca", "0 36000 29145 2"}, "036000291452", "036000291452", false, {}},
    {{"ean8", "9638 5074"}, "96385074", "96385074", false, {}},
    // Without the text: lines through the add-on's digits would cross the
    // EAN-13 alone, and zxing-cpp reports that reading too.
    {{"ean13", "4006381333931+12", "--no-text"}, "400638133393112", "400638133393112", false,
     {.addOns = true}},
    {{"ean13", "400638133393 52495", "--no-text"}, "400638133393152495", "400638133393152495",
     false, {.addOns = true}},
};

// Text: zxing-cpp reads FNC4 as 128 above the next character (Latin-1);
// zbar does not implement FNC4 and gives the character 128 below. zxing-cpp
// reads full ASCII Code 39 in its extended mode.
const ReadBack kText[] = {
    {{"code128", "Gr\xC3\xBC\xC3\x9F" "e"}, "Gr|_e", "Gr\xFC\xDF" "e", false, {}},
    {{"code128", "\xC2\xA9 2026 \xC3\x85"}, ") 2026 E", "\xA9 2026 \xC5", false, {}},
    // Control characters as typed, and escapes as the characters they name.
    {{"code128", "A\tB\r\n"}, "A\tB\r\n", "A\tB\r\n", false, {}},
    {{"code128", "--escapes", "caf\\xE9\\t1\\G"}, "cafi\t1\x1D", "caf\xE9\t1\x1D", false, {}},
    {{"code39", "--full-ascii", "Hello, World!"}, "", "Hello, World!", false,
     {.code39Extended = true}},
    {{"code39", "--full-ascii", "a+b=c;"}, "", "a+b=c;", false, {.code39Extended = true}},
    {{"code39", "--full-ascii", "ab", "--check"}, "", "ab", false,
     {.code39Check = true, .code39Extended = true}},
};

void ExpectReadBack(const ReadBack& r) {
    const Picture picture = Draw(r.args);
    for (const Decoder decoder : {Decoder::Zbar, Decoder::Zxing}) {
        const std::string& text = decoder == Decoder::Zbar ? r.zbar : r.zxing;
        if (text.empty()) continue;
        Decoded expected;
        expected.text = text;
        expected.gs1 = r.gs1;
        EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, picture, expected, r.options))
            << kivbcd::testing::DecoderName(decoder) << ": " << r.args[1];
    }
}

// Every valid case of the label library's GS1 tests that fits in the
// record's 30 characters, FNC1 read as GS (0x1D) after an element string of
// variable length that is not the last.
TEST(InputReadBack, Gs1ElementStringsWithFnc1WhereTheyBelong) {
    int drawn = 0;
    for (const auto& v : kivbcd::label::gs1::testing::kValidGs1) {
        if (v.bytes.size() > 30) continue;
        std::string text = v.bytes;
        for (char& c : text)
            if (c == '\xD1') c = '\x1D';
        ExpectReadBack({{"ean128", v.text}, text, text, true, {}});
        ++drawn;
    }
    EXPECT_GE(drawn, 25);
    for (const ReadBack& r : kGs1) ExpectReadBack(r);
}

TEST(InputReadBack, NumbersInTheFormsPeopleType) {
    for (const ReadBack& r : kNumbers) ExpectReadBack(r);
}

TEST(InputReadBack, TextBeyondAscii) {
    for (const ReadBack& r : kText) ExpectReadBack(r);
}

TEST(InputErrors, FaultsAreNamedAndNothingIsWritten) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } kCases[] = {
        {{"ean128", "(01)09501101530004"}, 1,
         "kivbcd: ean128: (01): check digit 4 at position 14, 3 expected\n"},
        {{"ean128", "(17)251331"}, 1, "kivbcd: ean128: (17): month 13 at position 3\n"},
        // Without brackets the same checks, and data that is no element
        // strings sent to code128.
        {{"ean128", "0109501101530004"}, 1,
         "kivbcd: ean128: (01): check digit 4 at position 14, 3 expected\n"},
        {{"ean128", "ABC"}, 1,
         "kivbcd: ean128: the data is not GS1 element strings (an application identifier of 2 "
         "to 4 digits, then its data, as 0109501101530003 or (01)09501101530003): 'A' at "
         "position 1 is not a digit; for plain data use code128\n"},
        {{"ean128", "--gs1-nocheck", "(01)123"}, 1,
         "kivbcd: ean128: (01) takes 14 characters of data, 3 given\n"},
        {{"ean13", "4006381333932"}, 1, "kivbcd: ean13: check digit 2 given, 1 expected\n"},
        {{"code128", "Gr\xC3\xBC\xE2\x82\xAC"}, 1,
         "kivbcd: code128: '\xE2\x82\xAC' (U+20AC) at character 4: code128 takes ASCII and "
         "Latin-1 (U+0020 to U+00FF)\n"},
        {{"code39", "\xC3\xBC"}, 1,
         "kivbcd: code39: '\xC3\xBC' (U+00FC) at character 1: code39 takes the digits, A-Z, "
         "space and - . $ / + % (lower case is read as upper case), 1 or more characters\n"},
        // Every lower-case letter is two characters in the symbol.
        {{"code39", "--full-ascii", std::string(1200, 'a')}, 1,
         "kivbcd: code39: the symbol is too long: Code 39 sets no limit; a row of 32704 dots "
         "holds 679 of the 2400 characters in the symbol at a narrow width of 3 dots; no width "
         "holds them all: shorten the data\n"},
        {{"code128", "--full-ascii", "A"}, 2, "kivbcd: --full-ascii does not apply to code128"},
        {{"code39", "--gs1-nocheck", "A"}, 2, "kivbcd: --gs1-nocheck does not apply to code39"},
    };
    for (const auto& c : kCases) {
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", dir.Path("x.png")});
        const RunResult run = RunTool(args);
        EXPECT_EQ(run.status, c.status) << c.args[1];
        EXPECT_EQ(run.err.compare(0, c.message.size(), c.message), 0) << run.err;
        EXPECT_TRUE(dir.Files().empty());
    }
}

TEST(InputWarnings, AnIdentifierWithoutItsCompanionIsWrittenWithAWarning) {
    ScratchDir dir;
    // At the size GS1 asks for (0.5 mm module, 31.75 mm bars), so that the
    // data's warning is the one.
    const RunResult run = RunTool({"ean128", "(17)251231", "--narrow", "4", "--height", "254",
                                   "-o", dir.Path("x.png")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "kivbcd: ean128: warning: (17) goes with (01), (02), (03), (255), (8006) or (8026) "
              "on the same item, and none is in this symbol\n");
    EXPECT_TRUE(FileExists(dir.Path("x.png")));
}

TEST(InputWarnings, BatchLinesNameTheirWarnings) {
    ScratchDir dir;
    std::ofstream(dir.Path("in.txt")) << "(01)09501101530003(17)251231\n(3103)000500\n";
    const RunResult run =
        RunTool({"ean128", "--batch", dir.Path("in.txt"), "--narrow", "4", "--height", "254",
                 "-o", dir.Path("{n}.png")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "kivbcd: line 2: ean128: warning: (3103) goes with (01) or (02) on the same item, "
              "and none is in this symbol\n");
    EXPECT_TRUE(FileExists(dir.Path("1.png")) && FileExists(dir.Path("2.png")));
}

}  // namespace
}  // namespace kivbcd::tool::testing

#endif  // KIVBCD_TOOL_DECODERS
