// Every symbology drawn by the tool into a PNG file and read back from that
// file by zbar and zxing-cpp, with and without text, at two widths and with
// bar reduction. POSTNET, which neither decoder reads, is read back by a
// reader of its bar heights written here.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tool_test_util.h"

#if KIVBCD_TOOL_DECODERS
#include "support/decode.h"
#endif

namespace kivbcd::tool::testing {
namespace {

struct Variant {
    int widthIndex;
    bool text;
    int barReduction;
};

constexpr Variant kVariants[] = {
    {1, true, 0}, {1, false, 0}, {3, true, 0}, {3, false, 0}, {1, true, 1}, {3, false, 1},
};

std::string VariantName(const Variant& v);

void PrintTo(const Variant& v, std::ostream* os) { *os << VariantName(v); }

std::string VariantName(const Variant& v) {
    std::string name = "w";
    name += std::to_string(v.widthIndex);
    name += v.text ? "_text" : "_notext";
    if (v.barReduction != 0) name += "_reduced";
    return name;
}

#if KIVBCD_TOOL_DECODERS

using kivbcd::testing::DecodeOptions;
using kivbcd::testing::Decoded;
using kivbcd::testing::Decoder;
using kivbcd::testing::Picture;

std::vector<std::string> VariantArgs(const Variant& v) {
    std::vector<std::string> args = {"--width-index", std::to_string(v.widthIndex)};
    if (!v.text) args.push_back("--no-text");
    if (v.barReduction != 0) args.insert(args.end(), {"--bar-reduction", std::to_string(v.barReduction)});
    return args;
}

struct Symbol {
    const char* symbology;
    const char* data;
    std::vector<std::string> extraArgs;
    std::string text;  // what both decoders read
    bool gs1;
    std::string addOn;
};

const Symbol kSymbols[] = {
    {"code39", "CODE 39", {}, "CODE 39", false, ""},
    {"itf", "1234567", {"--check"}, "12345670", false, ""},
    {"itf-sum", "12345", {}, "123455", false, ""},
    {"upca", "03600029145", {}, "036000291452", false, ""},
    {"upce", "654321", {}, "06543217", false, ""},
    {"ean13", "400638133393", {}, "4006381333931", false, ""},
    {"ean8", "1234567", {}, "12345670", false, ""},
    {"ean13+2", "59012341234512", {}, "590123412345712", false, "12"},
    {"ean13+5", "59012341234552495", {}, "590123412345752495", false, "52495"},
    // UPC-A with an add-on: EAN-13's bars with a leading 0 (zint's UPC-A+2/+5).
    {"upca+2", "03600029145 12", {}, "03600029145212", false, "12"},
    {"upca+5", "03600029145212345", {}, "03600029145212345", false, "12345"},
    // UPC-E with an add-on (zint's UPC-E+2/+5): the add-on 9 modules after it.
    {"upce+2", "654321 12", {}, "0654321712", false, "12"},
    {"upce+5", "06543217+12345", {}, "0654321712345", false, "12345"},
    {"codabar", "A40156B", {"--ratio", "2:1"}, "A40156B", false, ""},
    {"code128", "Hello, 128!", {}, "Hello, 128!", false, ""},
    {"ean128", "(01)09501101530003(10)ABC123", {}, "0109501101530003" "10ABC123", true, ""},
    {"gs1-128", "(10)ABC123(01)09501101530003", {}, "10ABC123\x1d" "0109501101530003", true, ""},
};

Picture ToPicture(const Grey& grey) { return Picture{grey.width, grey.height, grey.pixels}; }

class ToolReadBack : public ::testing::TestWithParam<std::tuple<Symbol, Variant>> {};

TEST_P(ToolReadBack, BothDecodersReadThePng) {
    const auto& [symbol, variant] = GetParam();
    ScratchDir dir;
    const std::string png = dir.Path("symbol.png");
    std::vector<std::string> args = {symbol.symbology, symbol.data, "-o", png};
    args.insert(args.end(), symbol.extraArgs.begin(), symbol.extraArgs.end());
    const std::vector<std::string> more = VariantArgs(variant);
    args.insert(args.end(), more.begin(), more.end());
    const RunResult run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    Grey grey;
    ASSERT_TRUE(LoadPng(png, grey));
    const Picture picture = ToPicture(grey);
    const DecodeOptions options{.addOns = !symbol.addOn.empty()};
    Decoded expected;
    expected.text = symbol.text;
    expected.gs1 = symbol.gs1;
    expected.addOn = symbol.addOn;
    for (const Decoder decoder : {Decoder::Zbar, Decoder::Zxing}) {
        if (symbol.addOn.empty() || !variant.text) {
            EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, picture, expected, options))
                << kivbcd::testing::DecoderName(decoder);
            continue;
        }
        // Lines through the add-on's digits cross the EAN-13 symbol alone,
        // and zxing-cpp reports that reading too.
        const std::vector<Decoded> read = kivbcd::testing::Decode(decoder, picture, options);
        const std::string main = symbol.text.substr(0, symbol.text.size() - symbol.addOn.size());
        bool whole = false;
        for (const Decoded& d : read) {
            whole = whole || (d.text == symbol.text && d.addOn == symbol.addOn);
            EXPECT_TRUE(d.text == symbol.text || (d.text == main && d.addOn.empty()))
                << kivbcd::testing::Describe(read);
        }
        EXPECT_TRUE(whole) << kivbcd::testing::DecoderName(decoder) << " read "
                           << kivbcd::testing::Describe(read);
    }
}

// ITF-14 in its bearer frame, between bearer bars and bare, read from the
// tool's PNG by both decoders: with and without the text, at scale 1 and 3.
TEST(ToolReadBack, Itf14WithBearerBars) {
    for (const char* bearer : {"frame", "bars", "none"})
        for (const bool text : {true, false})
            for (const char* scale : {"1", "3"}) {
                SCOPED_TRACE(std::string(bearer) + (text ? " text" : "") + " scale " + scale);
                ScratchDir dir;
                const std::string png = dir.Path("itf14.png");
                std::vector<std::string> args = {"itf", "1540014128876", "--check", "--bearer",
                                                 bearer, "--scale", scale, "-o", png};
                if (!text) args.push_back("--no-text");
                const RunResult run = RunTool(args);
                ASSERT_EQ(run.status, 0) << run.err;
                Grey grey;
                ASSERT_TRUE(LoadPng(png, grey));
                Decoded expected;
                expected.text = "15400141288763";
                for (const Decoder decoder : {Decoder::Zbar, Decoder::Zxing})
                    EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, ToPicture(grey), expected, {}))
                        << kivbcd::testing::DecoderName(decoder);
            }
}

void PrintTo(const Symbol& symbol, std::ostream* os) { *os << symbol.symbology << " " << symbol.data; }

std::string SymbolName(const ::testing::TestParamInfo<std::tuple<Symbol, Variant>>& info) {
    std::string name = std::string(std::get<0>(info.param).symbology) + "_" +
                       VariantName(std::get<1>(info.param));
    for (char& c : name)
        if (c == '-' || c == '+') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySymbology, ToolReadBack,
                         ::testing::Combine(::testing::ValuesIn(kSymbols),
                                            ::testing::ValuesIn(kVariants)),
                         SymbolName);

// Symbols longer than a record holds (30 data characters, 4096 dots), read
// back from the tool's PNG: GS1-128 at its standard's 48 data characters,
// FNC1 separators included; Code 128 of many code set changes; Latin-1 in
// Code 128 through FNC4 (zbar does not implement FNC4 and hands out the
// bytes 0x80 lower, zxing-cpp the Latin-1 bytes); the longest Code 128 of
// code set B that the row holds at the narrowest width, 1 484 characters
// ((1 484 + 3) x 11 + 2 modules of 2 dots within 32 720 dots, the picture's
// 32 767 less 20 modules of quiet zone), which only zxing-cpp reads: zbar's
// decoders hold at most 256 characters (and lose code set C digits past
// them); Code 39 and Codabar past 30.
TEST(ToolReadBack, LongSymbolsReadBack) {
    std::string latin1Utf8;
    std::string latin1;
    for (int i = 0; i < 40; ++i) {
        latin1Utf8 += "\xC3\xA9";  // U+00E9
        latin1 += '\xE9';
    }
    // Upper and lower case, runs of digits and a control character (a tab,
    // typed as itself): changes of code set all along.
    std::string code128;
    for (int i = 0; i < 10; ++i)
        code128 += "Kivbcd-" + std::to_string(100000 + 37 * i) + "-long\t";
    const std::string code128Text = code128;
    const struct {
        const char* symbology;
        std::string data;
        std::vector<std::string> extraArgs;
        std::string zbarText;
        std::string zxingText;
        bool gs1;
        bool zbarReads = true;
    } kLong[] = {
        {"ean128", "(01)09501101530003(10)ABCDEFGHIJKLMNOPQRST(21)1234567", {},
         "0109501101530003" "10ABCDEFGHIJKLMNOPQRST\x1d" "211234567",
         "0109501101530003" "10ABCDEFGHIJKLMNOPQRST\x1d" "211234567", true},
        {"code128", code128, {}, "", "", false},
        {"code128", latin1Utf8, {}, std::string(40, '\x69'), latin1, false},
        {"code128", std::string(1484, 'A'), {"--width-index", "0", "--no-text"}, "",
         std::string(1484, 'A'), false, false},
        {"code39", std::string(60, 'K') + "-39", {}, std::string(60, 'K') + "-39",
         std::string(60, 'K') + "-39", false},
        {"codabar", "A" + std::string(60, '7') + "B", {}, "A" + std::string(60, '7') + "B",
         "A" + std::string(60, '7') + "B", false},
    };
    for (const auto& s : kLong) {
        SCOPED_TRACE(std::string(s.symbology) + " of " + std::to_string(s.data.size()) + " bytes");
        ScratchDir dir;
        const std::string png = dir.Path("long.png");
        std::vector<std::string> args = {s.symbology, s.data, "-o", png};
        args.insert(args.end(), s.extraArgs.begin(), s.extraArgs.end());
        const RunResult run = RunTool(args);
        ASSERT_EQ(run.status, 0) << run.err;
        Grey grey;
        ASSERT_TRUE(LoadPng(png, grey));
        for (const Decoder decoder : {Decoder::Zbar, Decoder::Zxing}) {
            if (decoder == Decoder::Zbar && !s.zbarReads) continue;
            Decoded expected;
            expected.text = decoder == Decoder::Zbar ? s.zbarText : s.zxingText;
            if (expected.text.empty()) expected.text = code128Text;
            expected.gs1 = s.gs1;
            EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, ToPicture(grey), expected))
                << kivbcd::testing::DecoderName(decoder);
        }
    }
    // One character more than the row holds at the narrowest width.
    ScratchDir dir;
    const RunResult over = RunTool(
        {"code128", std::string(1485, 'A'), "--width-index", "0", "-o", dir.Path("over.png")});
    EXPECT_EQ(over.status, 1);
    EXPECT_TRUE(dir.Files().empty());
    EXPECT_NE(over.err.find("a row of 32720 dots holds 1484 of the 1485 characters in the symbol "
                            "at a narrow width of 2 dots; no width holds them all"),
              std::string::npos)
        << over.err;
}

// A turned label is read by zbar, which scans the picture across and down,
// from the PNG the tool wrote; its size is the upright one turned.
TEST(ToolReadBack, ZbarReadsTheTurnedLabels) {
    const struct {
        const char* symbology;
        const char* data;
        const char* text;
    } kTurned[] = {{"ean13", "400638133393", "4006381333931"}, {"code128", "Turn 128", "Turn 128"}};
    for (const auto& s : kTurned) {
        ScratchDir dir;
        ASSERT_EQ(RunTool({s.symbology, s.data, "-o", dir.Path("0.png")}).status, 0);
        Grey upright;
        ASSERT_TRUE(LoadPng(dir.Path("0.png"), upright));
        for (const char* rotate : {"90", "180", "270"}) {
            SCOPED_TRACE(std::string(s.symbology) + " " + rotate);
            const std::string png = dir.Path(std::string(rotate) + ".png");
            const RunResult run = RunTool({s.symbology, s.data, "--rotate", rotate, "-o", png});
            ASSERT_EQ(run.status, 0) << run.err;
            Grey grey;
            ASSERT_TRUE(LoadPng(png, grey));
            const bool quarter = std::string(rotate) != "180";
            EXPECT_EQ(grey.width, quarter ? upright.height : upright.width);
            EXPECT_EQ(grey.height, quarter ? upright.width : upright.height);
            Decoded expected;
            expected.text = s.text;
            EXPECT_TRUE(kivbcd::testing::DecodesTo(Decoder::Zbar, ToPicture(grey), expected));
        }
    }
}

#endif  // KIVBCD_TOOL_DECODERS

// POSTNET from the picture: bars at the row that crosses most of them, each
// measured from its top; full bars count 7, 4, 2, 1, 0 in a group of five.
::testing::AssertionResult ReadPostnet(const Grey& picture, std::string& digits) {
    int bestRow = -1;
    size_t most = 0;
    for (int y = 0; y < picture.height; ++y)
        if (const size_t n = DarkRuns(picture, y).size(); n > most) {
            most = n;
            bestRow = y;
        }
    if (bestRow < 0) return ::testing::AssertionFailure() << "no bars";
    std::vector<int> heights;
    int tallest = 0;
    for (const DotRun& run : DarkRuns(picture, bestRow)) {
        const Span span = DarkSpan(picture, run.x + run.width / 2);
        heights.push_back(span.bottom - span.top);
        tallest = std::max(tallest, span.bottom - span.top);
    }
    const size_t bars = heights.size();
    if (bars < 12 || (bars - 2) % 5 != 0) return ::testing::AssertionFailure() << bars << " bars";
    auto full = [&](size_t i) { return heights[i] * 10 > tallest * 7; };
    if (!full(0) || !full(bars - 1)) return ::testing::AssertionFailure() << "no frame bar";
    constexpr int kWeights[5] = {7, 4, 2, 1, 0};
    digits.clear();
    int sum = 0;
    for (size_t start = 1; start + 1 < bars; start += 5) {
        int value = 0;
        int fullBars = 0;
        for (size_t k = 0; k < 5; ++k)
            if (full(start + k)) {
                value += kWeights[k];
                ++fullBars;
            }
        if (fullBars != 2) return ::testing::AssertionFailure() << "digit with " << fullBars << " full bars";
        if (value == 11) value = 0;
        digits += static_cast<char>('0' + value);
        sum += value;
    }
    if (sum % 10 != 0) return ::testing::AssertionFailure() << "check digit wrong in " << digits;
    return ::testing::AssertionSuccess();
}

class PostnetReadBack : public ::testing::TestWithParam<Variant> {};

TEST_P(PostnetReadBack, BarHeightsGiveTheDigits) {
    const Variant& variant = GetParam();
    ScratchDir dir;
    const std::string png = dir.Path("postnet.png");
    std::vector<std::string> args = {"postnet", "555551237", "-o", png};
    if (!variant.text) args.push_back("--no-text");
    if (variant.barReduction != 0) args.insert(args.end(), {"--bar-reduction", "1"});
    // POSTNET's widths are fixed; the two sizes come from the scale.
    args.insert(args.end(), {"--scale", std::to_string(variant.widthIndex)});
    const RunResult run = RunTool(args);
    ASSERT_EQ(run.status, 0) << run.err;
    Grey picture;
    ASSERT_TRUE(LoadPng(png, picture));
    std::string digits;
    ASSERT_TRUE(ReadPostnet(picture, digits));
    EXPECT_EQ(digits, "5555512372");
}

INSTANTIATE_TEST_SUITE_P(Postnet, PostnetReadBack, ::testing::ValuesIn(kVariants),
                         [](const ::testing::TestParamInfo<Variant>& p) {
                             return VariantName(p.param);
                         });

}  // namespace
}  // namespace kivbcd::tool::testing
