// Codabar and Interleaved 2 of 5 (both check rules) read back by zbar and
// zxing-cpp at every ratio.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <tuple>
#include <vector>

#include "support/decode.h"

namespace kivbcd::testing {
namespace {

// Codabar ---------------------------------------------------------------------

constexpr char kCodabarSet[] = "0123456789-$:/.+ABCD";

// The modulo-16 check character, worked out here from the character set
// alone, and put before the stop character.
std::string WithCodabarCheck(const std::string& data) {
    int sum = 0;
    for (char c : data) sum += static_cast<int>(std::string(kCodabarSet).find(c));
    std::string text = data;
    text.insert(text.size() - 1, 1, kCodabarSet[(16 - sum % 16) % 16]);
    return text;
}

const char* const kCodabarData[] = {
    "A1B",  // 4 with the check character only
    "A40156B",
    "B0123456789C",
    "C-$:/.+D",
    "D31117013206375A",
};

using CodabarParams = std::tuple<const char*, int /*widthIndex*/, int /*ratio*/, int /*checkDigit*/,
                                 Decoder>;

class CodabarReadBack : public ::testing::TestWithParam<CodabarParams> {};

TEST_P(CodabarReadBack, DecodesToText) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder] = GetParam();
    const std::string text = checkDigit != 0 ? WithCodabarCheck(data) : std::string(data);
    BcdBarcode r = MakeBarcode(BCD_CODABAR, data, widthIndex, checkDigit, ratio);
    ASSERT_TRUE(Render(r));
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(r.text), size_t(r.textLength)), text);
    // Neither decoder knows our check character: both hand it back.
    EXPECT_TRUE(DecodesTo(decoder, RecordToPicture(r),
                          Expected("Codabar", text),
                          {.codabarStartStop = true}));
}

std::string CaseName(std::string data, int widthIndex, int ratio, int checkDigit, Decoder decoder) {
    for (char& c : data)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    std::string name = data + "_w" + std::to_string(widthIndex) + "_r" + std::to_string(ratio) +
                       (checkDigit != 0 ? "_check_" : "_") + DecoderName(decoder);
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

std::string CodabarName(const ::testing::TestParamInfo<CodabarParams>& info) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder] = info.param;
    return CaseName(data, widthIndex, ratio, checkDigit, decoder);
}

// Every data, width, ratio and check switch in both decoders, except texts
// shorter than 4 characters (start and stop included), which neither reads.
std::vector<CodabarParams> CodabarCases() {
    std::vector<CodabarParams> cases;
    for (const char* data : kCodabarData)
        for (int widthIndex = 0; widthIndex <= 3; ++widthIndex)
            for (int ratio = 1; ratio <= 3; ++ratio)
                for (int check = 0; check <= 1; ++check)
                    for (Decoder decoder : {Decoder::Zbar, Decoder::Zxing})
                        if (std::string(data).size() + size_t(check) >= 4)
                            cases.emplace_back(data, widthIndex, ratio, check, decoder);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Codabar, CodabarReadBack, ::testing::ValuesIn(CodabarCases()), CodabarName);

// Interleaved 2 of 5 ------------------------------------------------------------

// The digits the symbol carries, worked out here: a leading zero to make the
// count even, then the check digit.
std::string ItfText(int protocol, const std::string& data, bool check) {
    const bool withCheck = protocol == BCD_ITF_SUM || check;
    std::string text = (data.size() + (withCheck ? 1 : 0)) % 2 != 0 ? "0" + data : data;
    if (!withCheck) return text;
    int sum = 0;
    if (protocol == BCD_ITF_SUM) {
        for (char c : data) sum += c - '0';
        return text + char('0' + sum % 10);
    }
    // Weight 3 on the last digit, then 1, 3, ... towards the front.
    for (size_t i = 0; i < text.size(); ++i)
        sum += (text[text.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return text + char('0' + (10 - sum % 10) % 10);
}

const char* const kItfData[] = {
    "12",
    "8",
    "12345",
    "123456",
    "0123456789",
    "4006381333931",
    "98765432109876543210987654321",
};

using ItfParams = std::tuple<const char*, int /*widthIndex*/, int /*ratio*/, int /*checkDigit*/,
                             Decoder, int /*protocol*/>;

class ItfReadBack : public ::testing::TestWithParam<ItfParams> {};

TEST_P(ItfReadBack, DecodesToText) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder, protocol] = GetParam();
    const std::string text = ItfText(protocol, data, checkDigit != 0);
    BcdBarcode r = MakeBarcode(protocol, data, widthIndex, checkDigit, ratio);
    ASSERT_TRUE(Render(r));
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(r.text), size_t(r.textLength)), text);
    EXPECT_TRUE(DecodesTo(decoder, RecordToPicture(r),
                          Expected(decoder == Decoder::Zbar ? "I2/5" : "ITF", text),
                          {.itfMinLength2 = true}));
}

std::string ItfName(const ::testing::TestParamInfo<ItfParams>& info) {
    const auto& [data, widthIndex, ratio, checkDigit, decoder, protocol] = info.param;
    return (protocol == BCD_ITF_SUM ? "sum_" : "itf_") +
           CaseName(data, widthIndex, ratio, checkDigit, decoder);
}

// Both variants at every width, ratio and check switch; zxing-cpp reads no
// fewer than 6 digits, zbar from 2 with its minimum length lowered.
std::vector<ItfParams> ItfCases() {
    std::vector<ItfParams> cases;
    for (const char* data : kItfData)
        for (int widthIndex = 0; widthIndex <= 3; ++widthIndex)
            for (int ratio = 1; ratio <= 3; ++ratio)
                for (int check = 0; check <= 1; ++check)
                    for (Decoder decoder : {Decoder::Zbar, Decoder::Zxing})
                        for (int protocol : {BCD_ITF, BCD_ITF_SUM})
                            if (decoder == Decoder::Zbar || ItfText(protocol, data, check != 0).size() >= 6)
                                cases.emplace_back(data, widthIndex, ratio, check, decoder, protocol);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Itf, ItfReadBack, ::testing::ValuesIn(ItfCases()), ItfName);

}  // namespace
}  // namespace kivbcd::testing
