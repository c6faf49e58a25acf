#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoders/code128.h"
#include "encoders/code128_bytes.h"
#include "test_util.h"

namespace kivbcd {
namespace {

using testing::HexBytes;
using testing::MakeRecord;
using testing::Text;

std::vector<int> ValuesOf(const std::string& data, int ean128) {
    uint8_t values[kCode128MaxValues];
    const int n = Code128Values(reinterpret_cast<const uint8_t*>(data.data()),
                                static_cast<int16_t>(data.size()), static_cast<int16_t>(ean128),
                                values);
    return std::vector<int>(values, values + n);
}

struct ValueCase {
    std::string data;
    int protocol;
    std::vector<int> values;  // start to stop, so N is its size
    int symbolWidth;          // at widthIndex 0; -1 when not given
};

// Control bytes are 0xB0 + ASCII code, FNC1..FNC4 are 0xD1..0xD4. A string
// is split after a \x escape so that the next letter is not read as hex.
std::vector<ValueCase> ValueCases() {
    std::vector<int> zs{104};
    zs.insert(zs.end(), 30, 90);
    zs.insert(zs.end(), {33, 106});  // weighted sum 41954, beyond 16 bits
    return {
        {"1234", BCD_CODE128, {105, 12, 34, 82, 106}, 114},
        {"123456", BCD_CODE128, {105, 12, 34, 56, 44, 106}, 136},
        {"12345", BCD_CODE128, {105, 12, 34, 100, 21, 54, 106}, 158},
        {"1234567", BCD_CODE128, {105, 12, 34, 56, 100, 23, 44, 106}, -1},
        {"12345\xB0", BCD_CODE128, {105, 12, 34, 101, 21, 64, 68, 106}, -1},
        {"123", BCD_CODE128, {104, 17, 18, 19, 8, 106}, 136},
        {"12", BCD_CODE128, {104, 17, 18, 54, 106}, -1},
        {"AB12", BCD_CODE128, {104, 33, 34, 17, 18, 19, 106}, -1},
        {"AB1234cd", BCD_CODE128, {104, 33, 34, 99, 12, 34, 100, 67, 68, 67, 106}, 246},
        {"AB12345CD", BCD_CODE128, {104, 33, 34, 17, 99, 23, 45, 100, 35, 36, 75, 106}, -1},
        {"a1234", BCD_CODE128, {104, 65, 99, 12, 34, 24, 106}, -1},
        {"abc", BCD_CODE128, {104, 65, 66, 67, 90, 106}, 136},
        {"AB\xBD" "C", BCD_CODE128, {103, 33, 34, 77, 35, 60, 106}, -1},
        {"ab\xB9" "cd", BCD_CODE128, {104, 65, 66, 98, 73, 67, 68, 85, 106}, -1},
        {"\xBA" "a\xBA", BCD_CODE128, {103, 74, 98, 65, 74, 40, 106}, -1},
        {"\xBA" "a", BCD_CODE128, {103, 74, 100, 65, 57, 106}, -1},
        {"\xB1\xB2" "abc\xB3", BCD_CODE128, {103, 65, 66, 100, 65, 66, 67, 101, 67, 54, 106}, -1},
        {"1234a\xB5" "b", BCD_CODE128, {105, 12, 34, 100, 65, 98, 69, 66, 51, 106}, -1},
        {"A\xD4" "B", BCD_CODE128, {104, 33, 100, 34, 27, 106}, -1},
        {"\xBA\xD4" "B", BCD_CODE128, {103, 74, 101, 34, 69, 106}, -1},
        {"X\xD1\xD2\xD3", BCD_CODE128, {104, 56, 102, 97, 96, 9, 106}, -1},
        {"1234\xD1" "1234", BCD_CODE128, {105, 12, 34, 100, 102, 99, 12, 34, 50, 106}, -1},
        {"\xD1" "1234567", BCD_CODE128, {104, 102, 17, 99, 23, 45, 67, 20, 106}, -1},
        {"0112345678901231", BCD_EAN128, {105, 102, 1, 12, 34, 56, 78, 90, 12, 31, 74, 106}, 268},
        {"10ABC123", BCD_EAN128, {104, 102, 17, 16, 33, 34, 35, 17, 18, 19, 101, 106}, -1},
        {"0112345\xD1" "10X", BCD_EAN128,
         {105, 102, 1, 12, 34, 100, 21, 102, 17, 16, 56, 89, 106}, -1},
        {std::string(30, 'z'), BCD_CODE128, zs, 730},
        // Code set choices by the selection rules of ISO/IEC 15417 Annex E,
        // each case where the ones above leave a rule open:
        // after a run, a control byte ahead of lower case means A (rule 6);
        {"1234AB\xB0", BCD_CODE128, {105, 12, 34, 101, 33, 34, 64, 41, 106}, -1},
        // a run of four in A goes to C and back to A for the control (3a, 6);
        {"\xB0" "1234\xB0", BCD_CODE128, {103, 64, 99, 12, 34, 101, 64, 87, 106}, -1},
        // three digits inside the data stay in B; four at its end go to C (3a);
        {"AB123CD", BCD_CODE128, {104, 33, 34, 17, 18, 19, 35, 36, 61, 106}, -1},
        {"AB1234", BCD_CODE128, {104, 33, 34, 99, 12, 34, 102, 106}, -1},
        // lower case in A with more lower case ahead changes to B, and a
        // control byte in B with none ahead changes back (5b, 4b);
        {"\xB0" "ab\xB1", BCD_CODE128, {103, 64, 100, 65, 66, 101, 65, 73, 106}, -1},
        // the bytes ahead are looked at past plain bytes and short runs of
        // digits, for a change (4b, 5b) as for a shift (5a);
        {"a\xB1" "12\xB2" "b", BCD_CODE128, {104, 65, 101, 65, 17, 18, 66, 100, 66, 82, 106}, -1},
        {"\xB0" "a12\xB1", BCD_CODE128, {103, 64, 98, 65, 17, 18, 65, 76, 106}, -1},
        // FNC4 takes the value of the set it is in after a change (101 in A,
        // 100 in B);
        {"\xB0" "a\xD4", BCD_CODE128, {103, 64, 100, 65, 100, 35, 106}, -1},
        {"a\xB0\xD4", BCD_CODE128, {104, 65, 101, 64, 101, 40, 106}, -1},
        // an odd digit after FNC1 and the pairs goes to B (rule 2).
        {"1234567", BCD_EAN128, {105, 102, 12, 34, 56, 100, 23, 62, 106}, -1},
    };
}

TEST(Code128, SymbolValuesTextAndWidth) {
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(HexBytes(reinterpret_cast<const uint8_t*>(c.data.data()),
                              int(c.data.size())));
        EXPECT_EQ(ValuesOf(c.data, c.protocol == BCD_EAN128), c.values);

        BcdBarcode r = MakeRecord(c.protocol, c.data);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(Text(r), c.data);
        const int n = int(c.values.size());
        EXPECT_EQ(r.symbolWidth, c.symbolWidth >= 0 ? c.symbolWidth : (11 * n + 2) * 2);
        // The stop ends on its 2-module bar; the fill after it is light.
        const std::string dots = testing::Dots(r, (r.symbolWidth + 7) / 8 * 8);
        EXPECT_EQ(dots.substr(size_t(r.symbolWidth - 4)).find_last_of('1'), 3u);
        EXPECT_EQ(testing::UsedBytes(r), (r.symbolWidth + 7) / 8);
    }
}

struct ImageCase {
    const char* data;
    int widthIndex;
    int symbolWidth;
    const char* image;  // every byte written, the fill included
};

TEST(Code128, RowBytes) {
    const ImageCase cases[] = {
        {"1234", 0, 114, "cf f0 c3 3c fc 30 30 0f 0c c3 3f 0f fc cc 03"},
        {"Ab", 1, 171, "3f 0e 1c 00 8e 03 f8 01 1c 38 00 fc 38 0e fc 00 f0 03 f8 8f e3 07"},
    };
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.data);
        BcdBarcode r = MakeRecord(BCD_CODE128, c.data, c.widthIndex);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.symbolWidth, c.symbolWidth);
        const int bytes = int(std::strlen(c.image) + 1) / 3;
        EXPECT_EQ(HexBytes(r.image, bytes), c.image);
        EXPECT_EQ(testing::UsedBytes(r), bytes);
    }
}

// Reads a value sequence back into input bytes by the standard's meaning of
// each value in code sets A, B and C, and checks the check character.
std::string ReadBack(const std::vector<int>& v, bool ean128) {
    std::string out;
    if (v.size() < 3 || v.back() != 106) return "<no stop>";
    int sum = v[0];
    for (size_t i = 1; i + 2 < v.size(); ++i) sum += v[i] * int(i);
    if (sum % 103 != v[v.size() - 2]) return "<bad check>";
    int set = v[0] - 103;  // 0 A, 1 B, 2 C
    size_t i = 1;
    if (ean128 && v[i++] != 102) return "<no FNC1>";
    bool shifted = false;
    for (; i + 2 < v.size(); ++i) {
        const int x = v[i];
        const int in = shifted ? 1 - set : set;
        shifted = false;
        if (x == 102) { out += '\xD1'; continue; }
        if (in == 2) {
            if (x < 100) { out += char('0' + x / 10); out += char('0' + x % 10); }
            else set = x == 100 ? 1 : 0;
            continue;
        }
        if (x < 64 || (in == 1 && x < 96)) out += char(x + 32);
        else if (x < 96) out += char(x - 64 + 0xB0);
        else if (x == 96) out += '\xD3';
        else if (x == 97) out += '\xD2';
        else if (x == 98) shifted = true;
        else if (x == 99) set = 2;
        else if (x == (in == 0 ? 101 : 100)) out += '\xD4';
        else set = in == 0 ? 1 : 0;
    }
    return out;
}

// Random data over every byte class, weighted towards digits so that runs
// of every length and parity turn up next to every other class.
TEST(Code128, RandomDataReadsBack) {
    std::mt19937 random(128);
    const std::string pool =
        "0123456789012345678901234567890123456789 !\"#/:?@AZ[\\]^_`az{|}~\x7F"
        "\xB0\xB1\xBA\xBD\xCF\xD1\xD2\xD3\xD4";
    for (int round = 0; round < 3000; ++round) {
        std::string data(size_t(1 + random() % BCD_DATA_SIZE), ' ');
        for (char& b : data) b = pool[random() % pool.size()];
        const bool ean128 = round % 2 == 1;
        const std::vector<int> values = ValuesOf(data, ean128);
        ASSERT_LE(values.size(), 2 * data.size() + 4);
        ASSERT_EQ(ReadBack(values, ean128), data) << HexBytes(
            reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
    }
}

// A record that a previous call filled, to show that a refusal leaves it as
// it was, byte for byte.
BcdBarcode Rendered(int protocol, const std::string& data, int widthIndex) {
    BcdBarcode r = MakeRecord(protocol, "Previous");
    EXPECT_EQ(Bcd_GetBarcode(&r), 1);
    BcdBarcode next = MakeRecord(protocol, data, widthIndex);
    std::memcpy(next.image, r.image, sizeof r.image);
    std::memcpy(next.text, r.text, sizeof r.text);
    next.textLength = r.textLength;
    next.symbolWidth = r.symbolWidth;
    return next;
}

void ExpectRefused(int protocol, const std::string& data, int widthIndex) {
    BcdBarcode r = Rendered(protocol, data, widthIndex);
    const BcdBarcode before = r;
    EXPECT_EQ(Bcd_GetBarcode(&r), 0);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST(Code128, RefusesBytesWithoutSymbolValue) {
    const uint8_t outside[] = {0x00, 0x0A, 0x1F, 0x80, 0x9F, 0xAF, 0xD0, 0xD5, 0xD6, 0xFF};
    for (uint8_t byte : outside) {
        for (const char* around : {"", "AB", "1234", "ab"}) {
            SCOPED_TRACE(int(byte));
            const std::string b(1, char(byte));
            for (int protocol : {BCD_CODE128, BCD_EAN128}) {
                ExpectRefused(protocol, b + around, 0);
                ExpectRefused(protocol, around + b, 0);
                ExpectRefused(protocol, around + b + around, 0);
            }
            uint8_t values[kCode128MaxValues];
            const std::string data = around + b;
            EXPECT_EQ(Code128Values(reinterpret_cast<const uint8_t*>(data.data()),
                                    int16_t(data.size()), 0, values), 0);
        }
    }
    // Every byte of the classes is taken.
    for (int byte = 0; byte < 256; ++byte) {
        const bool inClass = ClassifyCode128Byte(uint8_t(byte)) != Code128Class::kNone;
        BcdBarcode r = MakeRecord(BCD_CODE128, std::string(1, char(byte)));
        EXPECT_EQ(Bcd_GetBarcode(&r), inClass ? 1 : 0) << byte;
    }
}

TEST(Code128, WidestAndLongestThatFit) {
    // Thirty "z" are 365 modules: 4015 dots at module 11, 4380 at module 12.
    BcdBarcode r = MakeRecord(BCD_CODE128, std::string(30, 'z'), 9);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.symbolWidth, 4015);
    EXPECT_EQ(testing::UsedBytes(r), 502);
    ExpectRefused(BCD_CODE128, std::string(30, 'z'), 10);
    ExpectRefused(BCD_EAN128, std::string(30, 'z'), 9);  // FNC1 adds 11 modules

    // The text is the data: 48 bytes fit it, 49 do not.
    r = MakeRecord(BCD_CODE128, std::string(48, 'A'));
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(r.textLength, 48);
    EXPECT_EQ(r.symbolWidth, (11 * 51 + 2) * 2);
    ExpectRefused(BCD_CODE128, std::string(49, 'A'), 0);
    ExpectRefused(BCD_CODE128, std::string(92, '1'), 0);
}

TEST(Code128, FullRecordNeedsAtMostTwoValuesPerByte) {
    // Changes before nearly every byte: control and lower case in pairs,
    // broken by four-digit runs.
    std::string data;
    while (data.size() < BCD_DATA_SIZE) data += "\xB0\xB1" "ab1234";
    data.resize(BCD_DATA_SIZE);
    for (int ean128 = 0; ean128 <= 1; ++ean128) {
        const std::vector<int> values = ValuesOf(data, ean128);
        EXPECT_LE(int(values.size()), kCode128MaxValues);
        EXPECT_EQ(ReadBack(values, ean128 != 0), data);
    }
}

}  // namespace
}  // namespace kivbcd
