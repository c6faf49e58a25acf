// UTF-8 text mapped to the record of each symbology.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

#include "input/charmap.h"
#include "input/input.h"
#include "input/symbology.h"
#include "kivbcd.h"
#include "input/utf8.h"

namespace kivbcd::label {
namespace {

struct Mapping {
    int protocol;
    bool escapes;
    bool fullAscii;
    std::string text;
    std::string record;  // or the message of the error
    bool ok;
};

const Mapping kMappings[] = {
    // Code 128: Latin-1 through FNC4 and the character 128 below; for
    // U+0080 to U+009F that is a control character, the record's 0xB0-0xCF.
    {BCD_CODE128, false, false, "Gr\xC3\xBC\xC3\x9F" "e", "Gr\xD4|\xD4_e", true},
    {BCD_CODE128, false, false, "\xC2\xA0\xC3\xBF", "\xD4 \xD4\x7F", true},
    {BCD_CODE128, false, false, "\xC2\x80\xC2\x9F", "\xD4\xB0\xD4\xCF", true},
    {BCD_CODE128, false, false, "\xE2\x82\xAC", "'\xE2\x82\xAC' (U+20AC) at character 1: code128 "
     "takes ASCII and Latin-1 (U+0020 to U+00FF)", false},
    // Control characters as typed: the record's 0xB0 (NUL) to 0xCF (US).
    {BCD_CODE128, false, false, std::string("A\tB\x1F\0", 5), "A\xB9" "B\xCF\xB0", true},
    // In UCC/EAN-128 GS stays GS: the GS1 reading takes it for FNC1.
    {BCD_EAN128, false, false, "10A\x1D" "21B", "10A\x1D" "21B", true},
    {BCD_CODE128, false, false, "A\xFF", "0xFF at character 2: the data is not UTF-8 text", false},
    {BCD_CODE128, false, false, "A\xC3", "0xC3 at character 2: the data is not UTF-8 text", false},
    {BCD_CODE128, false, false, "\xC0\x80", "0xC0 at character 1: the data is not UTF-8 text",
     false},
    // Escapes: \F1-\F4 the function characters; every other escape a
    // character, mapped as if typed (\xE9 as é, \x09 and \t as a TAB), as
    // zint reads them.
    {BCD_CODE128, true, false, "\\F1\xC3\xA9\\xE9\\\\", "\xD1\xD4i\xD4i\\", true},
    {BCD_CODE128, true, false, "\\x09\\t\\n\\r\\e\\G\\x00\\x41\\x7F", "\xB9\xB9\xBA\xBD\xCB\xCD\xB0" "A\x7F",
     true},
    {BCD_CODE128, true, false, "\\xB0\\xD1\\x80", "\xD4\x30\xD4\x51\xD4\xB0", true},
    {BCD_EAN128, true, false, "10\\F1\\G", "10\xD1\x1D", true},
    {BCD_EAN128, true, false, "10\\xE9", "'\xC3\xA9' (U+00E9) at character 3: TAKES", false},
    {BCD_CODE128, true, false, "A\\q", "unknown escape at position 2; the escapes are \\F1 to "
     "\\F4, \\xHH, \\t, \\n, \\r, \\e, \\G and \\\\", false},
    {BCD_CODE128, true, false, "\\x4", "unknown escape at position 1; the escapes are \\F1 to "
     "\\F4, \\xHH, \\t, \\n, \\r, \\e, \\G and \\\\", false},
    // Code 39 full ASCII: the pairs of the full ASCII table.
    {BCD_CODE39, false, true, "Ab1*", "A+B1/J", true},
    {BCD_CODE39, false, true, std::string("\0\x1B\x7F", 3), "%U%A%T", true},
    {BCD_CODE39, false, true, "a$%/+ -.", "+A/D/E/O/K -.", true},
    {BCD_CODE39, false, true, "@[\\]^_`{|}~", "%V%K%L%M%N%O%W%P%Q%R%S", true},
    {BCD_CODE39, false, true, "!\"#&'(),:;<=>?", "/A/B/C/F/G/H/I/L/Z%F%G%H%I%J", true},
    {BCD_CODE39, false, true, "\xC3\xBC", "'\xC3\xBC' (U+00FC) at character 1: full "
     "ASCII Code 39 takes ASCII (U+0000 to U+007F)", false},
    // Without full ASCII, Code 39 text passes as it is for the record's check.
    {BCD_CODE39, false, false, "ab", "ab", true},
    // Elsewhere a character beyond ASCII is named as a character.
    {BCD_EAN13, false, false, "40063\xC3\xBC", "'\xC3\xBC' (U+00FC) at character 6: TAKES", false},
};

TEST(TextMapping, EachCharacterBecomesWhatTheSymbologyCarries) {
    for (const Mapping& m : kMappings) {
        const Result<std::string> r =
            MapText(m.text, {m.protocol, m.escapes, m.fullAscii, "TAKES"});
        ASSERT_EQ(r.ok(), m.ok) << m.text << ": " << (r.ok() ? r.value() : Describe(r.error(), Spelling::kService));
        EXPECT_EQ(r.ok() ? r.value() : Describe(r.error(), Spelling::kService), m.record) << m.text;
    }
}

TEST(TextMapping, FullAsciiCoversEveryAsciiCharacterWithCode39Characters) {
    // Every pair differs from every other and from the single characters, so
    // a reader reads each back as one character.
    std::set<std::string> seen;
    for (int c = 0; c < 128; ++c) {
        const std::string_view e = Code39FullAscii(static_cast<unsigned char>(c));
        EXPECT_TRUE(seen.insert(std::string(e)).second) << c;
    }
    EXPECT_EQ(Code39FullAscii(0x80), "");
}

TEST(Utf8, DecodesAndShowsCharacters) {
    const std::string text = "a\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80" "b";
    size_t i = 0;
    std::vector<char32_t> got;
    while (i < text.size()) got.push_back(NextCharacter(text, i));
    EXPECT_EQ(got, (std::vector<char32_t>{'a', 0xFC, 0x20AC, 0x1F600, 'b'}));
    EXPECT_EQ(CharacterPosition(text, 10), 5);
    EXPECT_EQ(ShowCharacter(0xFC), "'\xC3\xBC' (U+00FC)");
    EXPECT_EQ(ShowCharacter(0x85), "U+0085");
    EXPECT_EQ(ShowCharacter('~'), "'~'");
    for (const char* bad : {"\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE0\x80\xAF", "\x80"}) {
        size_t k = 0;
        EXPECT_EQ(NextCharacter(bad, k), kNotUtf8) << bad;
        EXPECT_EQ(k, 1u);
    }
}

// The code points at the edges of each UTF-8 form, their overlong forms,
// the surrogates and cut sequences (RFC 3629): the value read and the bytes
// taken, one byte for a sequence refused.
TEST(Utf8, EachFormHoldsItsEdgesAndRefusesWhatLiesBeyond) {
    const struct {
        const char* bytes;
        char32_t value;  // kNotUtf8: refused
    } kEdges[] = {
        {"\x7F", 0x7F},
        {"\xC2\x80", 0x80},
        {"\xC1\xBF", kNotUtf8},  // U+007F overlong in two bytes
        {"\xC0\x80", kNotUtf8},
        {"\xDF\xBF", 0x7FF},
        {"\xE0\xA0\x80", 0x800},
        {"\xE0\x9F\xBF", kNotUtf8},  // U+07FF overlong in three bytes
        {"\xED\x9F\xBF", 0xD7FF},
        {"\xED\xA0\x80", kNotUtf8},  // the surrogates U+D800 to U+DFFF
        {"\xED\xBF\xBF", kNotUtf8},
        {"\xEE\x80\x80", 0xE000},
        {"\xEF\xBF\xBF", 0xFFFF},
        {"\xF0\x90\x80\x80", 0x10000},
        {"\xF0\x8F\xBF\xBF", kNotUtf8},  // U+FFFF overlong in four bytes
        {"\xF4\x8F\xBF\xBF", 0x10FFFF},
        {"\xF4\x90\x80\x80", kNotUtf8},  // U+110000
        {"\xF5\x80\x80\x80", kNotUtf8},
        {"\xF8\x88\x80\x80\x80", kNotUtf8},  // no five-byte form
        {"\xF8\x90\x80\x80", kNotUtf8},      // nor a lead 0xF8 read as of four
        {"\x80", kNotUtf8},                  // continuation bytes alone
        {"\xBF", kNotUtf8},
        {"\xC2", kNotUtf8},  // cut short at the end
        {"\xE2\x82", kNotUtf8},
        {"\xF0\x9F\x98", kNotUtf8},
        {"\xC2" "A", kNotUtf8},  // cut short by an ASCII character
        {"\xE2\x82" "A", kNotUtf8},
        {"\xF0\x9F\x98" "A", kNotUtf8},
    };
    for (const auto& e : kEdges) {
        const std::string_view bytes = e.bytes;
        size_t i = 0;
        EXPECT_EQ(NextCharacter(bytes, i), e.value) << std::hex << static_cast<unsigned>(e.value);
        if (e.value == kNotUtf8) {
            EXPECT_EQ(i, 1u) << bytes.size();
            continue;
        }
        EXPECT_EQ(i, bytes.size()) << std::hex << static_cast<unsigned>(e.value);
        std::string encoded;
        AppendUtf8(encoded, e.value);
        EXPECT_EQ(encoded, bytes) << std::hex << static_cast<unsigned>(e.value);
    }
}

// Each symbology's characters at the edges of its set: the first and last
// it takes and their neighbours. Code 128 and the full ASCII Code 39 in
// the text mapping; the others by the record's own check, which Prepare
// runs (Code 39 and Codabar read lower case as upper case).
TEST(TextMapping, EachSymbologyTakesTheEdgesOfItsSetAndNotTheirNeighbours) {
    Options fullAscii;
    fullAscii.fullAscii = true;
    const struct {
        int protocol;
        bool fullAscii;
        std::string data;
        const char* refused;  // the start of the message, nullptr when taken
    } kCases[] = {
        {BCD_CODE128, false, std::string("A\0", 2), nullptr},
        {BCD_CODE128, false, "A\x1F", nullptr},
        {BCD_CODE128, false, "A\x7F", nullptr},
        {BCD_CODE128, false, "A\xC2\x80", nullptr},
        {BCD_CODE128, false, "A\xC2\x9F", nullptr},
        {BCD_CODE128, false, "A\xC2\xA0", nullptr},
        {BCD_CODE128, false, "A\xC3\xBF", nullptr},
        {BCD_CODE128, false, "A\xC4\x80", "'\xC4\x80' (U+0100) at character 2: "},  // U+0100
        {BCD_CODE39, true, std::string("A\0", 2), nullptr},
        {BCD_CODE39, true, "A\x7F", nullptr},
        {BCD_CODE39, true, "A\xC2\x80", "U+0080 at character 2: "},
        {BCD_CODE39, false, "09AZ", nullptr},
        {BCD_CODE39, false, "az", nullptr},
        {BCD_CODE39, false, " -.$/+%", nullptr},
        {BCD_CODE39, false, "A@", "'@' at position 2 is not accepted"},  // before A
        {BCD_CODE39, false, "A[", "'[' at position 2 is not accepted"},  // after Z
        {BCD_CODE39, false, "A`", "'`' at position 2 is not accepted"},  // before a
        {BCD_CODE39, false, "A{", "'{' at position 2 is not accepted"},  // after z
        {BCD_CODE39, false, "A,", "',' at position 2 is not accepted"},  // between + and -
        {BCD_CODE39, false, "A*", "'*' at position 2 is not accepted"},  // the start/stop
        {BCD_CODE39, false, "A\x7F", "0x7F at position 2 is not accepted"},
        {BCD_CODE39, false, "A\xC2\x80", "U+0080 at character 2: "},  // beyond ASCII: the mapping
        {BCD_CODABAR, false, "A0123456789-$:/.+A", nullptr},
        {BCD_CODABAR, false, "D1D", nullptr},
        {BCD_CODABAR, false, "a1d", nullptr},
        {BCD_CODABAR, false, "E1A", "'E' at position 1 is not accepted"},  // after D
        {BCD_CODABAR, false, "@1A", "'@' at position 1 is not accepted"},  // before A
        {BCD_CODABAR, false, "A1,A", "',' at position 3 is not accepted"},
        {BCD_CODABAR, false, "A1;A", "';' at position 3 is not accepted"},
        {BCD_ITF, false, "0099", nullptr},
        {BCD_ITF, false, "00/9", "'/' at position 3 is not accepted"},
        {BCD_ITF, false, "00:9", "':' at position 3 is not accepted"},
        {BCD_EAN8, false, "0000000", nullptr},
        {BCD_EAN8, false, "000000/", "'/' at position 7 is not accepted"},
        {BCD_EAN8, false, "000000:", "':' at position 7 is not accepted"},
        {BCD_EAN13, false, "999999999999", nullptr},
        {BCD_EAN13, false, "99999999999/", "'/' at position 12 is not accepted"},
        {BCD_EAN13, false, "99999999999:", "':' at position 12 is not accepted"},
        {BCD_UPCA, false, "/00000000000", "'/' at position 1 is not accepted"},
        {BCD_UPCA, false, ":00000000000", "':' at position 1 is not accepted"},
    };
    for (const auto& c : kCases) {
        const auto prepared =
            Prepare(*SymbologyOf(c.protocol), c.data, c.fullAscii ? fullAscii : Options{});
        if (c.refused == nullptr) {
            EXPECT_TRUE(prepared.ok()) << c.protocol << " " << c.data << ": "
                                       << prepared.error().message;
            continue;
        }
        ASSERT_FALSE(prepared.ok()) << c.protocol << " " << c.data;
        EXPECT_EQ(prepared.error().message.rfind(c.refused, 0), 0u)
            << c.data << ": " << prepared.error().message << " / " << c.refused;
    }
}

#ifndef _WIN32

// The core refuses the lead bytes of the locale's double-byte code page, and
// the record's bytes of Code 128 control characters (0xB0 to 0xCF) are lead
// bytes in GBK: a label's checks follow the locale each call is made in, the
// same as the core's own check of the record.
TEST(CheckInput, FollowsTheLocaleOfEachCall) {
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    const char* path = std::getenv("LOCPATH");
    const std::optional<std::string> savedPath =
        path != nullptr ? std::optional<std::string>(path) : std::nullopt;
    const auto gbk = [] {
        // Made before setlocale first asks for it: glibc keeps a name it
        // did not find as not found.
        const std::string dir = ::testing::TempDir() + "kivbcd_label_locales";
        const std::string command = "test -e '" + dir + "/zh_CN.GBK/LC_CTYPE' || { mkdir -p '" +
                                    dir + "' && localedef -f GBK -i zh_CN '" + dir +
                                    "/zh_CN.GBK'; } >/dev/null 2>&1";
        // localedef's status tells nothing of a locale it wrote with warnings.
        if (std::system(command.c_str()) == -1) return false;
        setenv("LOCPATH", dir.c_str(), 1);
        return std::setlocale(LC_CTYPE, "zh_CN.GBK") != nullptr;
    };
    const SymbologyInfo& code128 = *SymbologyOf(BCD_CODE128);
    const std::string tab = "A\tB";  // the record A 0xB9 B
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C"));
    EXPECT_TRUE(Prepare(code128, tab, Options{}).ok());
    const bool made = gbk();
    if (made) {
        char output[8] = "";
        EXPECT_EQ(Bcd_CheckData(BCD_CODE128, "A\xB9" "B", output, 0, 0), 0);
        const auto refused = Prepare(code128, tab, Options{});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().message.rfind("0xB9 at position 2 is not accepted", 0), 0u)
            << refused.error().message;
        EXPECT_EQ(refused.error().position, 2);
        EXPECT_TRUE(Prepare(code128, "AB", Options{}).ok());
        ASSERT_TRUE(std::setlocale(LC_CTYPE, "C"));
        EXPECT_TRUE(Prepare(code128, tab, Options{}).ok());
    }
    if (savedPath) setenv("LOCPATH", savedPath->c_str(), 1);
    else unsetenv("LOCPATH");
    std::setlocale(LC_CTYPE, saved.c_str());
    if (!made) GTEST_SKIP() << "no GBK locale, and localedef could not make one";
}

#endif

}  // namespace
}  // namespace kivbcd::label
