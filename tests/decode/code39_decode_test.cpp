// Code 39 symbols read back by zbar and zxing-cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "support/decode.h"

namespace kivbcd::testing {
namespace {

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// The mod-43 check character, worked out here from the character set alone.
char CheckCharacter(const std::string& data) {
    int sum = 0;
    for (char c : data) sum += static_cast<int>(std::string(kAlphabet).find(c));
    return kAlphabet[sum % 43];
}

const char* const kData[] = {
    "A",
    "CODE 39",
    "0123456789",
    "-. $/+%",
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%",  // the whole set, 43 characters
};

using Code39Params = std::tuple<const char*, int /*widthIndex*/, int /*ratio*/, int /*checkDigit*/,
                                Decoder>;

class Code39ReadBack : public ::testing::TestWithParam<Code39Params> {};

TEST_P(Code39ReadBack, DecodesToData) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder] = GetParam();
    BcdBarcode r = MakeBarcode(BCD_CODE39, data, widthIndex, checkDigit, ratio);
    ASSERT_TRUE(Render(r));
    const Picture picture = RecordToPicture(r);
    const std::string text = data;

    if (decoder == Decoder::Zbar) {
        // zbar knows no Code 39 check: it hands the check character back.
        const std::string expected = checkDigit != 0 ? text + CheckCharacter(text) : text;
        EXPECT_TRUE(DecodesTo(decoder, picture, Expected("CODE-39", expected)));
    } else {
        // zxing-cpp confirms the check character and removes it.
        DecodeOptions options;
        options.code39Check = checkDigit != 0;
        EXPECT_TRUE(DecodesTo(decoder, picture,
                              Expected("Code39", text, false, checkDigit != 0 ? "]A3" : "]A0"), options));
    }
}

std::string ParamName(const ::testing::TestParamInfo<Code39Params>& info) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder] = info.param;
    std::string name = "data" + std::to_string(std::string(data).size()) + "_" +
                       std::to_string(static_cast<unsigned char>(data[0])) + "_w" +
                       std::to_string(widthIndex) + "_r" + std::to_string(ratio) +
                       (checkDigit != 0 ? "_check_" : "_") + DecoderName(decoder);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Code39, Code39ReadBack,
                         ::testing::Combine(::testing::ValuesIn(kData), ::testing::Values(0, 1, 2, 3),
                                            ::testing::Values(1, 2, 3), ::testing::Values(0, 1),
                                            ::testing::Values(Decoder::Zbar, Decoder::Zxing)),
                         ParamName);

// The check character is really verified: a symbol drawn without one whose
// last character is not the check of the others is not read as checked.
TEST(Code39ReadBack, WrongCheckCharacterIsRefused) {
    BcdBarcode r = MakeBarcode(BCD_CODE39, "CODE 39", 0, 0, 2);
    ASSERT_TRUE(Render(r));
    EXPECT_TRUE(DecodesToNothing(Decoder::Zxing, RecordToPicture(r), {.code39Check = true}));
}

// Data plus its check character, drawn without the check switch, is the same
// symbol as the data drawn with it.
TEST(Code39ReadBack, CheckCharacterIsPartOfTheSymbol) {
    BcdBarcode checked = MakeBarcode(BCD_CODE39, "CODE 39", 1, 1, 3);
    BcdBarcode plain = MakeBarcode(BCD_CODE39, std::string("CODE 39") + CheckCharacter("CODE 39"), 1,
                                   0, 3);
    ASSERT_TRUE(Render(checked));
    ASSERT_TRUE(Render(plain));
    ASSERT_EQ(checked.symbolWidth, plain.symbolWidth);
    EXPECT_EQ(0, std::memcmp(checked.image, plain.image, sizeof checked.image));
    EXPECT_TRUE(DecodesTo(Decoder::Zxing, RecordToPicture(plain), Expected("Code39", "CODE 39", false, "]A3"),
                          {.code39Check = true}));
    EXPECT_TRUE(DecodesTo(Decoder::Zbar, RecordToPicture(checked), Expected("CODE-39", "CODE 39R")));
}

}  // namespace
}  // namespace kivbcd::testing
