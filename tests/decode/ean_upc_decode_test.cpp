// UPC-A, EAN-13, EAN-8, UPC-E and EAN-13 with add-ons read back by zbar and
// zxing-cpp. The decoders verify the check digits and parities themselves,
// so a symbol that reads back carries the right ones.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <tuple>

#include "support/decode.h"

namespace kivbcd::testing {
namespace {

struct Family {
    const char* name;
    int protocol;
    int dataDigits;    // digits the caller gives
    int addOnDigits;   // of them, the trailing add-on digits
    const char* zbarName;
    const char* zxingName;
};

constexpr Family kFamilies[] = {
    {"UpcA", BCD_UPCA, 11, 0, "UPC-A", "UPC-A"},
    {"Ean13", BCD_EAN13, 12, 0, "EAN-13", "EAN-13"},
    {"Ean8", BCD_EAN8, 7, 0, "EAN-8", "EAN-8"},
    {"UpcE", BCD_UPCE, 6, 0, "UPC-E", "UPC-E"},
    {"Ean13AddOn2", BCD_EAN13_ADDON2, 14, 2, "COMPOSITE", "EAN-13"},
    {"Ean13AddOn5", BCD_EAN13_ADDON5, 17, 5, "COMPOSITE", "EAN-13"},
};

constexpr int kSamples = 12;

void PrintTo(const Family& family, std::ostream* os) { *os << family.name; }

// An EAN-13 number with leading digit 0 is a UPC-A number, and the decoders
// report it as one; the EAN-13 families draw their first digit from 1 to 9.
std::string RandomDigits(std::mt19937& random, int count, bool nonZeroFirst) {
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> first(1, 9);
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + (i == 0 && nonZeroFirst ? first(random) : digit(random)));
    return out;
}

std::string RecordText(const BcdBarcode& r) {
    return std::string(reinterpret_cast<const char*>(r.text), static_cast<size_t>(r.textLength));
}

using ReadBackParams = std::tuple<Family, int /*widthIndex*/, Decoder>;

class EanUpcReadBack : public ::testing::TestWithParam<ReadBackParams> {};

TEST_P(EanUpcReadBack, RandomDigitsDecodeToTheText) {
    const auto& [family, widthIndex, decoder] = GetParam();
    std::mt19937 random(static_cast<unsigned>(family.protocol * 131 + widthIndex));
    const int mainDigits = family.dataDigits - family.addOnDigits;
    for (int sample = 0; sample < kSamples; ++sample) {
        const bool ean13 = family.protocol == BCD_EAN13 || family.addOnDigits != 0;
        const std::string data = RandomDigits(random, family.dataDigits, ean13);
        SCOPED_TRACE(data);
        BcdBarcode r = MakeBarcode(family.protocol, data, widthIndex);
        ASSERT_TRUE(Render(r));
        const std::string text = RecordText(r);
        const Picture picture = RecordToPicture(r);

        // What the decoders hand back: the main symbol's digits with its
        // check digit (UPC-E: number system 0 first), then any add-on.
        const std::string addOn = data.substr(size_t(mainDigits));
        std::string main = family.protocol == BCD_UPCE ? "0" + data : data.substr(0, size_t(mainDigits));
        ASSERT_EQ(text.substr(0, main.size()), main);
        main += text[main.size()];
        ASSERT_EQ(text, main + addOn);

        DecodeOptions options;
        options.addOns = family.addOnDigits != 0;
        const char* symbology = decoder == Decoder::Zbar ? family.zbarName : family.zxingName;
        EXPECT_TRUE(DecodesTo(decoder, picture, Expected(symbology, main + addOn, false, {}, addOn),
                              options));
    }
}

std::string ParamName(const ::testing::TestParamInfo<ReadBackParams>& info) {
    const auto& [family, widthIndex, decoder] = info.param;
    std::string name = std::string(family.name) + "_w" + std::to_string(widthIndex) + "_" +
                       DecoderName(decoder);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EanUpc, EanUpcReadBack,
                         ::testing::Combine(::testing::ValuesIn(kFamilies),
                                            ::testing::Values(0, 1, 3, 6),
                                            ::testing::Values(Decoder::Zbar, Decoder::Zxing)),
                         ParamName);

// Leading digit 0: the EAN-13 symbol is the UPC-A symbol of the other digits.
TEST(EanUpcReadBack, Ean13WithLeadingZeroReadsAsUpcA) {
    BcdBarcode r = MakeBarcode(BCD_EAN13, "003600029145", 2);
    ASSERT_TRUE(Render(r));
    const Picture picture = RecordToPicture(r);
    EXPECT_TRUE(DecodesTo(Decoder::Zbar, picture, Expected("UPC-A", "036000291452")));
    EXPECT_TRUE(DecodesTo(Decoder::Zxing, picture, Expected("UPC-A", "036000291452")));
}

// Without add-on reading the EAN-13 part of an add-on row is a plain EAN-13.
TEST(EanAddOnReadBack, Ean13PartAlone) {
    for (const char* data : {"59012341234512", "59012341234552495"}) {
        const int protocol = std::string(data).size() == 14 ? BCD_EAN13_ADDON2 : BCD_EAN13_ADDON5;
        BcdBarcode r = MakeBarcode(protocol, data, 1);
        ASSERT_TRUE(Render(r));
        const Picture picture = RecordToPicture(r);
        EXPECT_TRUE(DecodesTo(Decoder::Zbar, picture, Expected("EAN-13", "5901234123457")));
        EXPECT_TRUE(DecodesTo(Decoder::Zxing, picture, Expected("EAN-13", "5901234123457")));
    }
}

// The companion rows carry guards (and for UPC-A two characters) alone:
// nothing a decoder can read.
TEST(EanUpcReadBack, CompanionRowsReadAsNothing) {
    const struct {
        int protocol;
        const char* data;
    } cases[] = {
        {BCD_UPCA, "03600029145"},        {BCD_EAN13, "590123412345"},
        {BCD_EAN8, "9638507"},            {BCD_UPCE, "654321"},
        {BCD_EAN13_ADDON2, "59012341234512"}, {BCD_EAN13_ADDON5, "59012341234552495"},
    };
    DecodeOptions options;
    options.addOns = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.protocol);
        BcdBarcode r = MakeBarcode(c.protocol + BCD_COMPANION, c.data, 1);
        ASSERT_TRUE(Render(r));
        const Picture picture = RecordToPicture(r);
        EXPECT_TRUE(DecodesToNothing(Decoder::Zbar, picture, options));
        EXPECT_TRUE(DecodesToNothing(Decoder::Zxing, picture, options));
    }
}

}  // namespace
}  // namespace kivbcd::testing
