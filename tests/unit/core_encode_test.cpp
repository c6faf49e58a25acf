// kivbcd::core::Encode, the C++ interface below Bcd_GetBarcode: the same
// symbols at a record's sizes, its own sizes' edges, and long symbols whose
// check characters are worked out here from the symbologies' rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/render.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"
#include "test_util.h"

namespace kivbcd {
namespace {

struct Drawn {
    Refusal why;
    std::vector<uint8_t> row;
    std::string text;
    int32_t width;
};

Drawn EncodeInto(int protocol, const std::string& data, int32_t rowBytes, int32_t textSize,
                 int widthIndex = 0, int checkDigit = 0, int ratio = 2) {
    core::Request request;
    request.protocol = static_cast<int16_t>(protocol);
    request.widthIndex = static_cast<int16_t>(widthIndex);
    request.checkDigit = static_cast<int16_t>(checkDigit);
    request.ratio = static_cast<int16_t>(ratio);
    request.data = reinterpret_cast<const uint8_t*>(data.data());
    request.length = static_cast<int32_t>(data.size());
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0xA5);
    std::string text(static_cast<size_t>(textSize), '\xA5');
    core::Symbol symbol{row.data(), rowBytes, reinterpret_cast<uint8_t*>(text.data()), textSize,
                        -1, -1};
    const Refusal why = core::Encode(request, symbol);
    if (why != Refusal::kNone) {
        EXPECT_EQ(symbol.width, -1);
        EXPECT_EQ(row, std::vector<uint8_t>(static_cast<size_t>(rowBytes), 0xA5));
        EXPECT_EQ(text, std::string(static_cast<size_t>(textSize), '\xA5'));
        return {why, {}, {}, 0};
    }
    text.resize(static_cast<size_t>(symbol.textLength));
    return {why, row, text, symbol.width};
}

// Every protocol at the record's sizes draws what Bcd_GetBarcode draws.
TEST(CoreEncode, AtTheRecordsSizesDrawsWhatTheRecordDraws) {
    const std::string tooLongForARecord(46, 'A');  // Code 39 of a text of 49: refused by both
    const struct {
        int protocol;
        const char* data;
    } kSymbols[] = {
        {BCD_CODE39, "CODE39TEST12"}, {BCD_ITF, "4006381333931"}, {BCD_ITF_SUM, "400638133393"},
        {BCD_UPCA, "03600029145"}, {BCD_UPCE, "654321"}, {BCD_EAN13, "590123412345"},
        {BCD_EAN8, "9638507"}, {BCD_CODABAR, "A40156B"}, {BCD_CODE128, "AB-1234-cdEF-5678-gh"},
        {BCD_EAN128, "0109501101530003\xD1" "10AB12"}, {BCD_POSTNET, "12345678901"},
        {BCD_EAN13_ADDON2, "59012341234512"}, {BCD_EAN13_ADDON5, "59012341234512345"},
        {BCD_UPCA + BCD_COMPANION, "03600029145"}, {BCD_POSTNET + BCD_COMPANION, "12345"},
        {BCD_EAN13_ADDON5 + BCD_COMPANION, "59012341234512345"},
        {BCD_CODE39, tooLongForARecord.c_str()},
    };
    for (const auto& s : kSymbols)
        for (int widthIndex : {0, 1, 8, 40})
            for (int check : {0, 1}) {
                SCOPED_TRACE(std::to_string(s.protocol) + " " + s.data + " at " +
                             std::to_string(widthIndex));
                BcdBarcode r = testing::MakeRecord(s.protocol, s.data, widthIndex, check, 1);
                const Refusal expected = GetBarcode(r);
                const Drawn d = EncodeInto(s.protocol, s.data, BCD_IMAGE_SIZE, BCD_TEXT_SIZE,
                                           widthIndex, check, 1);
                ASSERT_EQ(d.why, expected);
                if (expected != Refusal::kNone) continue;
                EXPECT_EQ(0, std::memcmp(d.row.data(), r.image, BCD_IMAGE_SIZE));
                EXPECT_EQ(d.text, testing::Text(r));
                EXPECT_EQ(d.width, r.symbolWidth);
            }
}

// Just inside and just outside each size: the row in bytes, the text, the
// data length.
TEST(CoreEncode, RefusesPastEachSizeAndWritesNothing) {
    const std::string data = "Kivbcd";
    const Drawn whole = EncodeInto(BCD_CODE128, data, core::kMaxRowBytes, core::kMaxTextLength);
    ASSERT_EQ(whole.why, Refusal::kNone);
    const int32_t bytes = (whole.width + 7) / 8;
    EXPECT_EQ(EncodeInto(BCD_CODE128, data, bytes, 6).why, Refusal::kNone);
    EXPECT_EQ(EncodeInto(BCD_CODE128, data, bytes - 1, 6).why, Refusal::kRow);
    EXPECT_EQ(EncodeInto(BCD_CODE128, data, bytes, 5).why, Refusal::kText);
    EXPECT_EQ(EncodeInto(BCD_CODE128, data, 0, 6).why, Refusal::kRow);
    // The light bytes after the symbol are written, up to the row's end.
    const Drawn inRow = EncodeInto(BCD_CODE128, data, bytes + 9, 6);
    ASSERT_EQ(inRow.why, Refusal::kNone);
    for (int32_t i = bytes; i < bytes + 9; ++i) EXPECT_EQ(inRow.row[static_cast<size_t>(i)], 0);
    EXPECT_EQ(EncodeInto(BCD_CODE128, "", 64, 64).why, Refusal::kLength);
    EXPECT_EQ(EncodeInto(BCD_CODE128, std::string(core::kMaxDataLength + 1, '1'),
                         core::kMaxRowBytes, core::kMaxTextLength)
                  .why,
              Refusal::kLength);
    EXPECT_EQ(EncodeInto(BCD_CODE128, std::string(core::kMaxDataLength, '1'),
                         core::kMaxRowBytes, core::kMaxTextLength)
                  .why,
              Refusal::kRow);
    // The EAN/UPC family's text of fixed length against the text's size.
    EXPECT_EQ(EncodeInto(BCD_EAN13, "590123412345", 64, 13).why, Refusal::kNone);
    EXPECT_EQ(EncodeInto(BCD_EAN13, "590123412345", 64, 12).why, Refusal::kText);
}

int DigitValue(char c) { return c - '0'; }

// Long symbols of the symbologies with check characters, each worked out
// here from the rule of its standard: Interleaved 2 of 5 weight 3 modulo 10
// (ISO/IEC 16390 Annex A) and the plain digit sum, POSTNET's digit sum to a
// multiple of 10, Codabar modulo 16, Code 39 modulo 43 (ISO/IEC 16388 Annex A).
TEST(CoreEncode, LongSymbolsCarryTheirCheckCharacters) {
    std::string digits;
    for (int i = 0; i < 601; ++i) digits += static_cast<char>('0' + (i * 7 + i / 3) % 10);
    const auto big = [](int protocol, const std::string& data, int check) {
        return EncodeInto(protocol, data, core::kMaxRowBytes, core::kMaxTextLength, 0, check, 3);
    };

    // 601 digits and the check: an even count, no leading zero. Weight 3 on
    // the last data digit and every second before it.
    int weighted = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        weighted += DigitValue(digits[i]) * ((digits.size() - 1 - i) % 2 == 0 ? 3 : 1);
    const Drawn itf = big(BCD_ITF, digits, 1);
    ASSERT_EQ(itf.why, Refusal::kNone);
    EXPECT_EQ(itf.text, digits + static_cast<char>('0' + (10 - weighted % 10) % 10));

    int sum = 0;
    for (char c : digits) sum += DigitValue(c);
    const Drawn itfSum = big(BCD_ITF_SUM, digits, 0);
    ASSERT_EQ(itfSum.why, Refusal::kNone);
    EXPECT_EQ(itfSum.text, digits + static_cast<char>('0' + sum % 10));

    const std::string zips = digits.substr(0, 500);
    int zipSum = 0;
    for (char c : zips) zipSum += DigitValue(c);
    const Drawn postnet = big(BCD_POSTNET, zips, 0);
    ASSERT_EQ(postnet.why, Refusal::kNone);
    EXPECT_EQ(postnet.text, zips + static_cast<char>('0' + (10 - zipSum % 10) % 10));

    const std::string codabarSet = "0123456789-$:/.+ABCD";
    std::string codabar = "A";
    for (int i = 0; i < 400; ++i) codabar += codabarSet[static_cast<size_t>(i * 5 % 16)];
    codabar += "B";
    int codabarSum = 0;
    for (char c : codabar) codabarSum += static_cast<int>(codabarSet.find(c));
    const char codabarCheck = codabarSet[static_cast<size_t>((16 - codabarSum % 16) % 16)];
    const Drawn codabarDrawn = big(BCD_CODABAR, codabar, 1);
    ASSERT_EQ(codabarDrawn.why, Refusal::kNone);
    EXPECT_EQ(codabarDrawn.text,
              codabar.substr(0, codabar.size() - 1) + codabarCheck + "B");

    const std::string code39Set = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::string code39;
    for (int i = 0; i < 600; ++i) code39 += code39Set[static_cast<size_t>(i * 11 % 43)];
    int code39Sum = 0;
    for (char c : code39) code39Sum += static_cast<int>(code39Set.find(c));
    const Drawn code39Drawn = big(BCD_CODE39, code39, 1);
    ASSERT_EQ(code39Drawn.why, Refusal::kNone);
    EXPECT_EQ(code39Drawn.text, "*" + code39 + code39Set[static_cast<size_t>(code39Sum % 43)] + "*");
}

}  // namespace
}  // namespace kivbcd
