#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/lead_byte.h"
#include "kivbcd.h"

namespace kivbcd {
namespace {

struct Checked {
    int result;
    std::string output;
    bool operator==(const Checked&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Checked& c) {
    return out << "result " << c.result << ", output \"" << c.output << "\"";
}

// A buffer of exactly the room the caller must give: what `before` holds,
// the length of input and a terminator.
std::vector<char> OutputBuffer(const std::string& before, const std::string& input) {
    std::vector<char> buffer(before.size() + input.size() + 1, '\0');
    std::memcpy(buffer.data(), before.data(), before.size());
    return buffer;
}

Checked CheckInCodePage(uint32_t codePage, int32_t protocol, const std::string& input,
                        int32_t checkLength, int32_t markerStyle, const std::string& before = "") {
    std::vector<char> buffer = OutputBuffer(before, input);
    const bool result = CheckData(protocol, input.c_str(), buffer.data(), checkLength, markerStyle,
                                  LeadByteSet::OfCodePage(codePage));
    return {result ? 1 : 0, buffer.data()};
}

bool ProcessCodePageHasLeadBytes() {
    const LeadByteSet current = LeadByteSet::Current();
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        if (current.Contains(static_cast<uint8_t>(b))) return true;
    return false;
}

// The filter's rules in a code page without double-byte characters: through
// the exported function where the process runs in one (the C locale, Windows
// 1252), through the code-page seam where it does not (the same suite runs
// under the double-byte code pages on Windows).
Checked CheckExported(int32_t protocol, const std::string& input, int32_t checkLength,
                      int32_t markerStyle, const std::string& before = "") {
    static const bool kDoubleByteProcess = ProcessCodePageHasLeadBytes();
    if (kDoubleByteProcess)
        return CheckInCodePage(kSingleByteCodePage, protocol, input, checkLength, markerStyle,
                               before);
    std::vector<char> buffer = OutputBuffer(before, input);
    const int result = Bcd_CheckData(protocol, input.c_str(), buffer.data(), checkLength, markerStyle);
    return {result, buffer.data()};
}

std::string Bytes(uint8_t first, uint8_t last) {
    std::string s;
    for (unsigned b = first; b <= last; ++b) s += static_cast<char>(b);
    return s;
}

const std::string kDigits = Bytes('0', '9');

// The character sets, written out from the symbologies.
struct Group {
    const char* name;
    std::vector<int32_t> protocols;
    std::string accepted;
    bool upperCases;
};

const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {"Code 39", {BCD_CODE39}, kDigits + Bytes('A', 'Z') + " $%+-./", true},
        {"Codabar", {BCD_CODABAR}, kDigits + "ABCD$+-./:", true},
        {"Code 128",
         {BCD_CODE128, BCD_EAN128},
         Bytes(0x20, 0x7F) + Bytes(0xB0, 0xCF) + Bytes(0xD1, 0xD4),
         false},
        {"digits",
         {BCD_ITF, BCD_UPCA, BCD_UPCE, BCD_EAN13, BCD_EAN8, BCD_POSTNET, BCD_ITF_SUM,
          BCD_EAN13_ADDON2, BCD_EAN13_ADDON5},
         kDigits,
         false},
    };
    return groups;
}

const Group& GroupOfProtocol(int32_t protocol) {
    for (const Group& g : Groups())
        for (int32_t p : g.protocols)
            if (p == protocol) return g;
    ADD_FAILURE() << "no group for " << protocol;
    return Groups().front();
}

char Opening(int32_t markerStyle) { return markerStyle == 0 ? '\xD5' : '>'; }
char Closing(int32_t markerStyle) { return markerStyle == 0 ? '\xD6' : '<'; }

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Every byte on its own, for every protocol and both marker styles: the
// group's characters (upper-cased where the group does) and the selected
// markers come through; everything else, the other marker pair included,
// is refused.
TEST(CheckData, EachByteAloneByGroup) {
    for (const Group& group : Groups()) {
        for (int32_t protocol : group.protocols) {
            for (int32_t style : {0, 1}) {
                for (unsigned b = 1; b <= 0xFF; ++b) {
                    const char byte = static_cast<char>(b);
                    const char c = group.upperCases ? AsciiUpper(byte) : byte;
                    const bool takes = group.accepted.find(c) != std::string::npos ||
                                       c == Opening(style) || c == Closing(style);
                    const Checked got = CheckExported(protocol, std::string(1, byte), 0, style);
                    ASSERT_EQ(got.result, takes ? 1 : 0)
                        << group.name << " protocol " << protocol << " style " << style
                        << " byte 0x" << std::hex << b;
                    ASSERT_EQ(got.output, takes ? std::string(1, c) : std::string())
                        << group.name << " protocol " << protocol << " byte 0x" << std::hex << b;
                }
            }
        }
    }
}

struct CheckCase {
    int32_t protocol;
    const char* input;
    int32_t checkLength;
    int32_t markerStyle;
    const char* output;
    int result;
};

void ExpectCases(const std::vector<CheckCase>& cases) {
    for (const CheckCase& c : cases) {
        const Checked got = CheckExported(c.protocol, c.input, c.checkLength, c.markerStyle);
        EXPECT_EQ(got.result, c.result) << "protocol " << c.protocol << " input \"" << c.input
                                        << "\" check " << c.checkLength << " style "
                                        << c.markerStyle;
        EXPECT_EQ(got.output, c.output) << "protocol " << c.protocol << " input \"" << c.input
                                        << "\"";
    }
}

TEST(CheckData, FilterAndLengthTest) {
    ExpectCases({
        {BCD_CODE39, "abc-12", 1, 0, "ABC-12", 1},
        {BCD_CODE39, "code 39", 1, 0, "CODE 39", 1},
        {BCD_CODE39, "AB#C", 0, 0, "ABC", 0},
        {BCD_CODE39, "*AB*", 1, 0, "AB", 0},  // the encoder adds the "*" itself
        {BCD_CODE39, "\xE9t\xE9", 0, 0, "T", 0},  // no upper-casing beyond a to z
        {BCD_EAN13, "400638133393", 1, 0, "400638133393", 1},
        {BCD_EAN13, "40063813339", 1, 0, "40063813339", 0},
        {BCD_POSTNET, "1234567", 1, 0, "1234567", 0},
        {BCD_POSTNET, "123456789", 1, 0, "123456789", 1},
        {BCD_ITF_SUM, "12345", 1, 0, "12345", 1},
        {BCD_ITF_SUM, "1234", 1, 0, "1234", 0},
        {BCD_ITF, "12a", 0, 0, "12", 0},
        {BCD_ITF, "12a", 1, 0, "12", 0},
        {BCD_CODE128, "\xB0\xD0\xD1", 0, 0, "\xB0\xD1", 0},
        {BCD_CODE128, "\x7F", 1, 0, "\x7F", 1},
        {BCD_CODE128, "\x1F", 0, 0, "", 0},
        {BCD_CODE128, "a<b", 1, 1, "a<b", 1},
        {BCD_EAN128, "\xD1" "12345678901234567890123456789", 1, 0,
         "\xD1" "12345678901234567890123456789", 1},
        {BCD_EAN128, "\xD1" "123456789012345678901234567890", 1, 0,
         "\xD1" "123456789012345678901234567890", 0},
        {BCD_EAN13_ADDON5, "40063813339312345", 1, 0, "40063813339312345", 1},
        {BCD_EAN13_ADDON2, "40063813339312345", 1, 0, "40063813339312345", 0},
        {BCD_EAN13_ADDON2, "40063813339312", 1, 0, "40063813339312", 1},
        // A refused character keeps the walk going to the end.
        {BCD_UPCA, "x1y2z3", 0, 0, "123", 0},
    });
}

TEST(CheckData, EmptyInputPassesOnlyWithoutLengthTest) {
    for (int32_t protocol = 0; protocol <= 12; ++protocol) {
        EXPECT_EQ(CheckExported(protocol, "", 0, 0).result, 1) << protocol;
        EXPECT_EQ(CheckExported(protocol, "", 1, 0).result, 0) << protocol;
    }
}

// Markers are copied but not counted; the pair that the style does not
// select is refused, except in Code 128 where ">" and "<" are data.
TEST(CheckData, MarkersOfBothStylesAndTheirCount) {
    ExpectCases({
        {BCD_CODE39, ">AB<", 1, 1, ">AB<", 1},
        {BCD_CODE39, "\xD5" "AB\xD6", 1, 0, "\xD5" "AB\xD6", 1},
        {BCD_CODE39, "\xD5" "AB\xD6", 1, 1, "AB", 0},
        {BCD_CODE39, ">AB<", 1, 0, "AB", 0},
        {BCD_CODE39, "<<<>>>", 0, 1, "<<<>>>", 1},
        {BCD_CODE39, "<<<>>>", 1, 1, "<<<>>>", 0},  // no character left to count
        {BCD_EAN13, ">400638133393<", 1, 1, ">400638133393<", 1},
        {BCD_EAN13, "\xD6" "4006381\xD5\xD5" "33393\xD6", 1, 0,
         "\xD6" "4006381\xD5\xD5" "33393\xD6", 1},
        {BCD_EAN13, ">40063813339<", 1, 1, ">40063813339<", 0},
        {BCD_POSTNET, "\xD5" "12345\xD6", 1, 0, "\xD5" "12345\xD6", 1},
        {BCD_POSTNET, "\xD5" "1234\xD6\xD5", 1, 0, "\xD5" "1234\xD6\xD5", 0},
        {BCD_CODE128, "AB\xD5", 1, 0, "AB\xD5", 1},
        {BCD_CODE128, "\xD5", 0, 1, "", 0},
        // Code 128 with style 1: ">" and "<" count as data.
        {BCD_CODE128, "123456789012345678901234567890", 1, 0, "123456789012345678901234567890", 1},
        {BCD_CODE128, "12345678901234567890123456789\xD5", 1, 0,
         "12345678901234567890123456789\xD5", 1},
        {BCD_CODE128, "123456789012345678901234567890\xD6", 1, 0,
         "123456789012345678901234567890\xD6", 1},
        {BCD_CODE128, "123456789012345678901234567890>", 1, 1, "123456789012345678901234567890>", 0},
    });
}

// An optional opening marker, a start character A to D, no A to D inside,
// a stop character A to D, an optional closing marker; tested only with the
// length test.
TEST(CheckData, CodabarPlacement) {
    ExpectCases({
        {BCD_CODABAR, "a123b", 1, 0, "A123B", 1},
        {BCD_CODABAR, "A12B3", 1, 0, "A12B3", 0},
        {BCD_CODABAR, "A12B3", 0, 0, "A12B3", 1},
        {BCD_CODABAR, "1A2B", 1, 0, "1A2B", 0},
        {BCD_CODABAR, "A1C2B", 1, 0, "A1C2B", 0},
        {BCD_CODABAR, "AA1B", 1, 0, "AA1B", 0},
        {BCD_CODABAR, "A1c2B", 0, 0, "A1C2B", 1},
        {BCD_CODABAR, "\xD5" "A12B\xD6", 1, 0, "\xD5" "A12B\xD6", 1},
        {BCD_CODABAR, "\xD5" "A12B\xD6", 1, 1, "A12B", 0},  // refused, not misplaced
        {BCD_CODABAR, ">A1B<", 1, 1, ">A1B<", 1},
        {BCD_CODABAR, "A1\xD5" "B", 1, 0, "A1\xD5" "B", 1},
        {BCD_CODABAR, "A\xD5\xD6\xD5" "1B", 1, 0, "A\xD5\xD6\xD5" "1B", 1},
        {BCD_CODABAR, "\xD5\xD5" "A1B", 1, 0, "\xD5\xD5" "A1B", 0},
        {BCD_CODABAR, "A1B\xD5", 1, 0, "A1B\xD5", 0},
        {BCD_CODABAR, "\xD6" "A1B", 1, 0, "\xD6" "A1B", 0},
        {BCD_CODABAR, "A1B\xD6\xD6", 1, 0, "A1B\xD6\xD6", 0},
        {BCD_CODABAR, "<A1B>", 1, 1, "<A1B>", 0},
        {BCD_CODABAR, "A", 1, 0, "A", 0},  // placed right, too short
        {BCD_CODABAR, "A", 0, 0, "A", 1},
        {BCD_CODABAR, "AB", 1, 0, "AB", 0},
        {BCD_CODABAR, "A1B", 1, 0, "A1B", 1},
        {BCD_CODABAR, "\xD5" "AB\xD6", 1, 0, "\xD5" "AB\xD6", 0},  // 2 counted
    });
}

struct EndsCase {
    const char* text;
    int32_t markerStyle;
    bool misplaced;
};

TEST(CheckCodabarEnds, StartAndStopInTheirPlaces) {
    const EndsCase cases[] = {
        {"", 0, false},
        {"A", 0, false},   // the start is also the stop
        {"AB", 0, false},
        {"\xD5" "A", 0, false},
        {"A\xD6", 0, false},
        {"\xD5" "A1B\xD6", 0, false},
        {">D:/C<", 1, false},
        {"A\xD5" "1\xD6" "B", 0, false},
        {"1", 0, true},
        {"\xD5", 0, true},   // an opening marker and no start
        {"\xD6", 0, true},   // a closing marker is no start
        {"\xD5\xD6", 0, true},
        {"A1", 0, true},
        {"A1\xD6", 0, true},
        {"A1B2", 0, true},
        {"AB1B", 0, true},
        {"A1BB", 0, true},
        {"\xD5" "A1B\xD6", 1, true},  // style 1: 0xD5 is no marker
        {">A1B<", 0, true},
    };
    for (const EndsCase& c : cases)
        EXPECT_EQ(CheckCodabarEnds(c.text, c.markerStyle), c.misplaced)
            << "\"" << c.text << "\" style " << c.markerStyle;
}

TEST(CheckData, AppendsAfterWhatOutputHolds) {
    // Room for the old contents, the input and a terminator, then bytes
    // that must stay as they were.
    const std::string before = "XY";
    const std::string input = "ab#1";
    std::vector<char> buffer(before.size() + input.size() + 1 + 8, '#');
    std::memcpy(buffer.data(), before.c_str(), before.size() + 1);
    EXPECT_EQ(Bcd_CheckData(BCD_CODE39, input.c_str(), buffer.data(), 0, 0), 0);
    EXPECT_EQ(std::string(buffer.data()), "XYAB1");
    EXPECT_EQ(std::string(buffer.begin() + 6, buffer.end()), std::string(buffer.size() - 6, '#'));

    EXPECT_EQ(CheckExported(BCD_EAN8, "1234567", 1, 0, "old").output, "old1234567");
    EXPECT_EQ(CheckExported(BCD_EAN8, "1234567", 1, 0, "old").result, 1);  // counts only input
}

// The placement test reads the whole output, old contents included; the
// length test counts only the input.
TEST(CheckData, CodabarPlacementReadsTheWholeOutput) {
    EXPECT_EQ(CheckExported(BCD_CODABAR, "A23B", 1, 0, "").result, 1);
    EXPECT_EQ(CheckExported(BCD_CODABAR, "A23B", 1, 0, "1"), (Checked{0, "1A23B"}));
    EXPECT_EQ(CheckExported(BCD_CODABAR, "2B", 1, 0, "A1").result, 0);  // 2 counted
    EXPECT_EQ(CheckExported(BCD_CODABAR, "23B", 1, 0, "A1"), (Checked{1, "A123B"}));
}

TEST(CheckData, UnknownProtocolLeavesOutputUntouched) {
    for (int32_t protocol : {13, 128, 130, 132, 255, -1, INT32_MIN}) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, "kept", 5);
        char expected[16];
        std::memcpy(expected, buffer, sizeof buffer);
        EXPECT_EQ(Bcd_CheckData(protocol, "123", buffer, 0, 0), 0) << protocol;
        EXPECT_EQ(std::memcmp(buffer, expected, sizeof buffer), 0) << protocol;
    }
}

TEST(CheckData, NullStringsAreRefused) {
    char buffer[4] = "";
    EXPECT_EQ(Bcd_CheckData(BCD_CODE39, nullptr, buffer, 0, 0), 0);
    EXPECT_EQ(Bcd_CheckData(BCD_CODE39, "A", nullptr, 0, 0), 0);
    EXPECT_STREQ(buffer, "");
}

struct CodePageCase {
    uint32_t codePage;
    int32_t protocol;
    const char* input;
    int32_t checkLength;
    int32_t markerStyle;
    const char* output;
    int result;
};

// Through the seam: a double-byte character is refused whole, lead byte and
// trail byte, whatever the trail byte would be on its own.
TEST(CheckData, DoubleByteCharactersAreRefusedWhole) {
    const CodePageCase cases[] = {
        {932, BCD_EAN13, "12\x82\xA0" "3", 0, 0, "123", 0},
        {932, BCD_EAN13, "12\x82", 0, 0, "12", 0},  // a lone lead byte at the end
        {932, BCD_EAN13, "\x82" "12", 0, 0, "2", 0},  // a digit as trail byte
        {932, BCD_EAN13, "\x81\x81" "1", 0, 0, "1", 0},  // a lead byte as trail byte
        {932, BCD_EAN13, "\x9F" "1\xE0" "2\xFC" "3", 0, 0, "", 0},
        {932, BCD_EAN13, "\x80" "1\xA0" "2\xFD" "3", 0, 0, "123", 0},  // single bytes
        {932, BCD_CODE39, "a\x81" "bc", 0, 0, "AC", 0},
        {932, BCD_CODABAR, "A\x81" "1B", 1, 0, "AB", 0},
        // Code 128's control and function bytes and the markers are single
        // bytes (half-width katakana) in code page 932.
        {932, BCD_CODE128, "\xB0\xCF\xD1\xD4" "A", 1, 0, "\xB0\xCF\xD1\xD4" "A", 1},
        {932, BCD_CODE128, "AB\xD5", 1, 0, "AB\xD5", 1},
        // In 936, 949 and 950 they are lead bytes and take the next byte
        // with them.
        {936, BCD_CODE128, "\xB0" "A1", 0, 0, "1", 0},
        {949, BCD_CODE128, "\xD1\xD1" "A", 0, 0, "A", 0},
        {950, BCD_CODE128, "AB\xD5", 0, 0, "AB", 0},
        {936, BCD_EAN13, "\xD5" "400638133393\xD6", 1, 0, "00638133393", 0},
        {936, BCD_EAN13, "12\xFE" "3\xFF", 0, 0, "12", 0},
        // No double-byte characters: every byte alone.
        {0, BCD_CODE128, "\xB0" "A1", 1, 0, "\xB0" "A1", 1},
        {1252, BCD_EAN13, "12\x82\xA0" "3", 0, 0, "123", 0},
    };
    for (const CodePageCase& c : cases) {
        const Checked got =
            CheckInCodePage(c.codePage, c.protocol, c.input, c.checkLength, c.markerStyle);
        EXPECT_EQ(got.result, c.result) << "code page " << c.codePage << " protocol "
                                        << c.protocol << " input \"" << c.input << "\"";
        EXPECT_EQ(got.output, c.output) << "code page " << c.codePage << " protocol "
                                        << c.protocol << " input \"" << c.input << "\"";
    }
}

TEST(CharKindAt, KindOfEveryPosition) {
    // a, a double-byte character, b, a double-byte character whose trail
    // byte is itself a lead byte value, then a lone lead byte.
    const char* text = "a\x82\xA0" "b\x81\x81\x81";
    const LeadByteSet shiftJis = LeadByteSet::OfCodePage(932);
    const CharKind kinds[] = {CharKind::kSingleByte, CharKind::kLeadByte, CharKind::kTrailByte,
                              CharKind::kSingleByte, CharKind::kLeadByte, CharKind::kTrailByte,
                              CharKind::kLeadByte};
    EXPECT_EQ(CharKindAt(text, -1, shiftJis), CharKind::kBeforeText);
    EXPECT_EQ(CharKindAt(text, INT32_MIN, shiftJis), CharKind::kBeforeText);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(CharKindAt(text, i, shiftJis), kinds[i]) << i;
        EXPECT_EQ(CharKindAt(text, i, LeadByteSet::OfCodePage(0)), CharKind::kSingleByte) << i;
    }
}

// A text without terminator, exactly position + 1 bytes on the heap: the
// address sanitizer catches a read past the position.
TEST(CharKindAt, ReadsNothingBeyondThePosition) {
    const LeadByteSet shiftJis = LeadByteSet::OfCodePage(932);
    const std::string bytes = "1\x82\xA0\x82";
    for (size_t k = 1; k <= bytes.size(); ++k) {
        auto text = std::make_unique<char[]>(k);
        std::memcpy(text.get(), bytes.data(), k);
        const CharKind kind = CharKindAt(text.get(), static_cast<int32_t>(k - 1), shiftJis);
        EXPECT_NE(kind, CharKind::kBeforeText);
    }
}

// The check straight from its definition: an upper-cased copy, CharKindAt
// from the start for every position, one append at the end of the string
// per byte. Quadratic, but the meaning the linear walk must keep.
Checked Reference(uint32_t codePage, int32_t protocol, const std::string& input,
                  int32_t checkLength, int32_t markerStyle) {
    const Group& group = GroupOfProtocol(protocol);
    const LeadByteSet leadBytes = LeadByteSet::OfCodePage(codePage);
    std::string text = input;
    if (group.upperCases)
        for (char& c : text) c = AsciiUpper(c);
    std::vector<char> output(input.size() + 1, '\0');
    int result = 1;
    int32_t markers = 0;
    const int32_t n = static_cast<int32_t>(std::strlen(text.c_str()));
    for (int32_t i = 0; i < n; ++i) {
        const CharKind kind = CharKindAt(text.c_str(), i, leadBytes);
        EXPECT_NE(kind, CharKind::kTrailByte);
        if (kind == CharKind::kLeadByte) {
            result = 0;
            ++i;
            continue;
        }
        const char c = text[static_cast<size_t>(i)];
        const char one[2] = {c, '\0'};
        if (group.accepted.find(c) != std::string::npos) {
            std::strncat(output.data(), one, 1);
        } else if (c == Opening(markerStyle) || c == Closing(markerStyle)) {
            std::strncat(output.data(), one, 1);
            ++markers;
        } else {
            result = 0;
        }
    }
    if (result == 1 && checkLength != 0 && protocol == BCD_CODABAR &&
        CheckCodabarEnds(output.data(), markerStyle))
        result = 0;
    if (result == 1 && checkLength != 0) result = CheckDataLength(protocol, n - markers) ? 1 : 0;
    return {result, output.data()};
}

TEST(CheckData, LinearWalkMatchesTheDefinition) {
    // Mostly characters some protocol takes, with lead bytes, trail bytes,
    // markers and refused bytes among them.
    const std::string common = "0123456789AaBbCcDd\xD5\xD6<>";
    const std::string rare = std::string("zZ *$:/\x7F\x1F\x01\x80\x81\x82\x9F\xA0\xB0\xCF\xD0\xD1"
                                         "\xD4\xDF\xE0\xFC\xFD\xFE\xFF");
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> lengthOf(0, 36);
    std::uniform_int_distribution<int> percent(0, 99);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        std::string input;
        const int length = lengthOf(random);
        for (int k = 0; k < length; ++k) {
            const std::string& pool = percent(random) < 85 ? common : rare;
            input += pool[static_cast<size_t>(random() % pool.size())];
        }
        for (uint32_t codePage : {0u, 932u, 936u})
            for (int32_t protocol = 0; protocol <= 12; ++protocol)
                for (int32_t style : {0, 1})
                    for (int32_t checkLength : {0, 1}) {
                        const Checked want = Reference(codePage, protocol, input, checkLength, style);
                        const Checked got =
                            CheckInCodePage(codePage, protocol, input, checkLength, style);
                        ASSERT_EQ(got.result, want.result)
                            << "code page " << codePage << " protocol " << protocol
                            << " style " << style << " check " << checkLength << " input \""
                            << input << "\"";
                        ASSERT_EQ(got.output, want.output)
                            << "code page " << codePage << " protocol " << protocol
                            << " input \"" << input << "\"";
                        accepted += want.result;
                    }
    }
    EXPECT_GT(accepted, 1000);  // the inputs reach the accepting paths too
}

}  // namespace
}  // namespace kivbcd
