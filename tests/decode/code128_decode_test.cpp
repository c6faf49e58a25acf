// Code 128 and UCC/EAN-128 symbols read back by zbar and zxing-cpp.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "support/decode.h"

namespace kivbcd::testing {
namespace {

struct ReadBackCase {
    const char* name;
    std::string data;  // control bytes 0xB0 + ASCII code, FNC1 0xD1
    int protocol;
};

std::string Range(int first, int last) {
    std::string out;
    for (int b = first; b <= last; ++b) out += char(b);
    return out;
}

// A \x escape is closed by splitting the literal so that a following letter
// is not read as a hex digit.
const std::vector<ReadBackCase>& Cases() {
    static const std::vector<ReadBackCase> cases = {
        {"AsciiSpaceToO", Range(0x20, 0x4F), BCD_CODE128},
        {"AsciiPToDel", Range(0x50, 0x7F), BCD_CODE128},
        {"ControlBytes", Range(0xB0, 0xCF), BCD_CODE128},
        {"ControlsAmongText", "AB\xBD" "C\xB0" "x\xCF", BCD_CODE128},
        // digit runs: Start C with even, odd and short runs; odd runs after
        // code sets A and B; runs after lower case and before the end
        {"FourDigits", "1234", BCD_CODE128},
        {"FiveDigits", "12345", BCD_CODE128},
        {"SevenDigitsThenNul", "1234567\xB0", BCD_CODE128},
        {"ThreeDigits", "123", BCD_CODE128},
        {"OneDigit", "7", BCD_CODE128},
        {"EvenRunInB", "AB1234cd", BCD_CODE128},
        {"OddRunInB", "AB12345CD", BCD_CODE128},
        {"RunAfterLowerCase", "a1234", BCD_CODE128},
        {"OddRunAfterLowerCase", "ab123456789", BCD_CODE128},
        {"RunsOfOneToSeven", "a1b12c123d1234e12345f123456g1234567", BCD_CODE128},
        {"OddRunInA", "\xBA" "98765\xBA", BCD_CODE128},
        {"StartCThenLowerCase", "1234a\xB5" "b", BCD_CODE128},
        // Shift both ways, and the change at the end of the data
        {"ShiftInB", "ab\xB9" "cd", BCD_CODE128},
        {"ShiftInA", "\xBA" "a\xBA", BCD_CODE128},
        {"ChangeToBAtEnd", "\xBA" "a", BCD_CODE128},
        {"ChangeToAAtEnd", "ab\xBA", BCD_CODE128},
        {"ControlsAndLowerCase", "\xB1\xB2" "abc\xB3", BCD_CODE128},
        {"Fnc1AfterDigitPairs", "1234\xD1" "1234", BCD_CODE128},
        // UCC/EAN-128: FNC1 after the start, FNC1 as field separator
        {"Gs1Gtin", "0112345678901231", BCD_EAN128},
        {"Gs1Batch", "10ABC123", BCD_EAN128},
        {"Gs1TwoFields", "0112345\xD1" "10X", BCD_EAN128},
        {"Gs1ThreeFields", "0109501101530003\xD1" "17250101\xD1" "10AB-12", BCD_EAN128},
    };
    return cases;
}

// What the decoders give back: the ASCII control characters for the control
// bytes and GS for an FNC1 inside the data.
std::string DecodedText(const std::string& data) {
    std::string out;
    for (char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xB0 && b <= 0xCF) out += char(b - 0xB0);
        else if (b == 0xD1) out += '\x1D';
        else out += c;
    }
    return out;
}

using Code128Params = std::tuple<size_t /*case*/, int /*widthIndex*/, Decoder>;

class Code128ReadBack : public ::testing::TestWithParam<Code128Params> {};

TEST_P(Code128ReadBack, DecodesToData) {
    const auto& [index, widthIndex, decoder] = GetParam();
    const ReadBackCase& c = Cases()[index];
    BcdBarcode r = MakeBarcode(c.protocol, c.data, widthIndex);
    ASSERT_TRUE(Render(r));
    const Picture picture = RecordToPicture(r);
    const bool gs1 = c.protocol == BCD_EAN128;
    const std::string text = DecodedText(c.data);
    if (decoder == Decoder::Zbar) {
        EXPECT_TRUE(DecodesTo(decoder, picture, Expected("CODE-128", text, gs1)));
    } else {
        EXPECT_TRUE(
            DecodesTo(decoder, picture, Expected("Code128", text, gs1, gs1 ? "]C1" : "]C0")));
    }
}

std::string ParamName(const ::testing::TestParamInfo<Code128Params>& info) {
    const auto& [index, widthIndex, decoder] = info.param;
    std::string name = std::string(Cases()[index].name) + "_w" + std::to_string(widthIndex) +
                       "_" + DecoderName(decoder);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Code128, Code128ReadBack,
                         ::testing::Combine(::testing::Range(size_t{0}, Cases().size()),
                                            ::testing::Range(0, 4),
                                            ::testing::Values(Decoder::Zbar, Decoder::Zxing)),
                         ParamName);

// FNC2, FNC3 and FNC4 carry no text of their own: both decoders drop FNC2
// and FNC3; zxing-cpp adds 0x80 to the character after FNC4, zbar ignores it.
TEST(Code128ReadBack, FunctionCharacters) {
    struct Case {
        std::string data, zbar, zxing;
    };
    const Case cases[] = {
        {"X\xD2" "Y\xD3" "Z\xD4" "a", "XYZa", "XYZ\xE1"},  // FNC4 in code set B
        {"\xBA\xD4" "B", "\nB", "\n\xC2"},               // FNC4 in code set A
    };
    for (const Case& c : cases) {
        for (int widthIndex = 0; widthIndex <= 3; ++widthIndex) {
            SCOPED_TRACE(Printable(c.data) + " widthIndex " + std::to_string(widthIndex));
            BcdBarcode r = MakeBarcode(BCD_CODE128, c.data, widthIndex);
            ASSERT_TRUE(Render(r));
            const Picture picture = RecordToPicture(r);
            EXPECT_TRUE(DecodesTo(Decoder::Zbar, picture, Expected("CODE-128", c.zbar)));
            EXPECT_TRUE(
                DecodesTo(Decoder::Zxing, picture, Expected("Code128", c.zxing, false, "]C0")));
        }
    }
}

}  // namespace
}  // namespace kivbcd::testing
