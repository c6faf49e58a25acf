// GS1 element strings without brackets, as the symbol carries them: the
// same checks as the bracketed form over its whole tables, the FNC1 forms
// (the record's byte, GS, \F1 with escapes), and data that is no element
// strings. Through Prepare, as ean128 and gs1-128 take their data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gs1_valid_cases.h"
#include "input/gs1/ai_table.h"
#include "input/gs1/element_strings.h"
#include "input/input.h"
#include "input/symbology.h"

namespace kivbcd::label::gs1 {
namespace {

using testing::kValidGs1;
using testing::ValidGs1;

std::string WithGs(std::string bytes) {
    for (char& c : bytes)
        if (c == kFnc1) c = kGroupSeparator;
    return bytes;
}

TEST(Gs1Bare, EveryValidCaseReadsBackFromItsBytesWithEitherFnc1) {
    for (const ValidGs1& v : kValidGs1) {
        const auto bracketed = ParseElementStrings(v.text, true);
        ASSERT_TRUE(bracketed.ok()) << v.text;
        for (const std::string& bare : {v.bytes, WithGs(v.bytes), kFnc1 + v.bytes}) {
            const auto result = ParseBareElementStrings(bare, true);
            ASSERT_TRUE(result.ok()) << v.text << ": " << result.error().message;
            EXPECT_EQ(result.value().bytes, v.bytes) << v.text;
            EXPECT_EQ(result.value().humanText, v.text);
            EXPECT_EQ(result.value().warnings, bracketed.value().warnings) << v.text;
        }
    }
}

TEST(Gs1Bare, EveryIdentifierOfTheTableReadsAsInTheBracketedForm) {
    // Each identifier at the first and the last of its range, with data of
    // its longest and its shortest length (characters only: the content
    // checks are off), then (91) after it, which an FNC1 must part from data
    // of variable length.
    for (const Ai& a : AiTable()) {
        for (const std::string_view ai : {a.first, a.last}) {
            for (const bool longest : {true, false}) {
                std::string data;
                for (int k = 0; k < a.partCount; ++k) {
                    const Part& p = a.parts[k];
                    if (p.optional && !longest) break;
                    data.append(longest ? p.max : p.min, p.charset == Charset::kDigits ? '7' : 'A');
                }
                std::string text(1, '(');
                text.append(ai);
                text += ')';
                text += data;
                text += "(91)X";
                const auto bracketed = ParseElementStrings(text, false);
                ASSERT_TRUE(bracketed.ok()) << text << ": " << bracketed.error().message;
                const auto bare = ParseBareElementStrings(bracketed.value().bytes, false);
                ASSERT_TRUE(bare.ok()) << text << ": " << bare.error().message;
                EXPECT_EQ(bare.value().bytes, bracketed.value().bytes) << text;
                EXPECT_EQ(bare.value().humanText, text);
            }
        }
    }
}

// Each element string of a bracketed text, FNC1 after each but the last.
std::string BareOf(std::string_view text) {
    std::string bare;
    for (size_t i = 0; i < text.size();) {
        const size_t close = text.find(')', i);
        const size_t next = text.find('(', close);
        if (!bare.empty()) bare += kFnc1;
        bare.append(text.substr(i + 1, close - i - 1));
        bare.append(text.substr(close + 1, next - close - 1));
        i = next == std::string_view::npos ? text.size() : next;
    }
    return bare;
}

TEST(Gs1Bare, TheBracketedFaultsAreFaultsWithoutBracketsToo) {
    // The faulty cases of the bracketed tests whose fault is in the data,
    // FNC1 between the element strings.
    for (const char* text : {"(01)09501101530004", "(00)106141411234567890", "(17)251331",
                             "(17)250230", "(3912)000123", "(4307)XX", "(8011)0",
                             "(01)09501101530003(02)09501101530003", "(10)A(10)B",
                             "(00)106141411234567897(7041)20", "(253)4012345000009(8030)AAA",
                             "(00)106141411234567897(8030)AB==", "(8013)1987654Ad4X4bL5ttr2310c2L",
                             "(3109)001234", "(21)Hello~World", "(8005)12345a"}) {
        const auto bracketed = ParseElementStrings(text, true);
        ASSERT_FALSE(bracketed.ok()) << text;
        const auto bare = ParseBareElementStrings(BareOf(text), true);
        ASSERT_FALSE(bare.ok()) << text;
        EXPECT_EQ(bare.error().message, bracketed.error().message) << text;
    }
}

struct BareCase {
    std::string bytes;
    const char* message;  // nullptr: accepted
    int position;         // the byte at fault, from 1
};

const std::string kNotElementStrings =
    "the data is not GS1 element strings (an application identifier of 2 to 4 digits, then its "
    "data, as 0109501101530003 or (01)09501101530003): ";

const BareCase kBareFaults[] = {
    {"0109501101530004", "(01): check digit 4 at position 14, 3 expected", 16},
    {"01095011015300", "(01) takes 14 characters of data, 12 given", 3},
    {"0109501101530003X", "an application identifier expected at position 17 after (01): 'X' at "
                          "position 17 is not a digit", 17},
    {"01095011015300031", "an application identifier expected at position 17 after (01): the "
                          "data ends within the application identifier at position 17", 17},
    {"0109501101530003" "2712", "an application identifier expected at position 17 after (01): "
                                "no application identifier begins with 27", 17},
    {"10ABCDEFGHIJKLMNOPQRSTU", "(10) takes 1 to 20 characters of data, 21 given; FNC1 (\\F1 with "
                                "escapes, or GS) ends data of variable length", 3},
    {"10AB\xD1\xD1" "0109501101530003", "FNC1 at position 6 stands where an application "
                                        "identifier begins", 6},
    {"10", "(10) at position 1 has no data", 1},
    {"0109501101530003" "10", "(10) at position 17 has no data", 17},
    {"10A\x1D" "17251331", "(17): month 13 at position 3", 9},
    {"0109501101530003" "10A\xB0", "(10): 0xB0 at position 2 is not in GS1 character set 82", 20},
};

TEST(Gs1Bare, EachFaultIsNamedAtItsByte) {
    for (const BareCase& c : kBareFaults) {
        const auto result = ParseBareElementStrings(c.bytes, true);
        ASSERT_FALSE(result.ok()) << c.bytes;
        if (c.message != nullptr) {
            EXPECT_EQ(result.error().message, c.message) << c.bytes;
        }
        EXPECT_EQ(result.error().position, c.position) << c.bytes;
        EXPECT_EQ(result.error().kind, ErrorKind::kData);
    }
}

TEST(Gs1Bare, DataThatIsNoElementStringsIsToldSoAndSentToCode128) {
    const struct {
        std::string bytes;
        std::string why;
        int position;
    } kCases[] = {
        {"ABC", "'A' at position 1 is not a digit", 1},
        {"1X", "'X' at position 2 is not a digit", 2},
        {"9", "the data ends within the application identifier at position 1", 1},
        {"2712345", "no application identifier begins with 27", 1},
        {"Hello, world", "'H' at position 1 is not a digit", 1},
    };
    for (const auto& c : kCases) {
        for (const bool check : {true, false}) {
            const auto result = ParseBareElementStrings(c.bytes, check);
            ASSERT_FALSE(result.ok()) << c.bytes;
            EXPECT_EQ(result.error().message,
                      kNotElementStrings + c.why + "; for plain data use code128")
                << c.bytes;
            EXPECT_EQ(result.error().position, c.position) << c.bytes;
        }
    }
    const auto fnc1 = ParseBareElementStrings("\xD1", true);
    ASSERT_FALSE(fnc1.ok());
    EXPECT_NE(fnc1.error().message.find("for plain data use code128"), std::string::npos);
}

TEST(Gs1Bare, Fnc1WhereItIsNotNeededStaysOutOfTheSymbol) {
    const struct {
        std::string bytes;
        std::string record;
        std::string human;
    } kCases[] = {
        // The symbol's own FNC1 at the start, one after data of predefined
        // length, one after the last element string.
        {"\xD1" "0109501101530003", "0109501101530003", "(01)09501101530003"},
        {"0109501101530003\xD1" "17251231", "010950110153000317251231",
         "(01)09501101530003(17)251231"},
        {"0109501101530003" "10ABC\x1D", "010950110153000310ABC", "(01)09501101530003(10)ABC"},
        {"10ABC\x1D" "0109501101530003", "10ABC\xD1" "0109501101530003", "(10)ABC(01)09501101530003"},
        // Predefined data stops after its length, FNC1 or not.
        {"0109501101530003" "17251231" "10ABC123", "0109501101530003" "17251231" "10ABC123",
         "(01)09501101530003(17)251231(10)ABC123"},
    };
    for (const auto& c : kCases) {
        const auto result = ParseBareElementStrings(c.bytes, true);
        ASSERT_TRUE(result.ok()) << c.human << ": " << result.error().message;
        EXPECT_EQ(result.value().bytes, c.record) << c.human;
        EXPECT_EQ(result.value().humanText, c.human);
    }
}

TEST(Gs1Bare, WithoutContentChecksIdentifiersTheTableLacksReadByTheirPrefix) {
    // A wrong check digit and an unknown identifier pass; (231) is 3 digits
    // long as every identifier of 23 is.
    const auto loose = ParseBareElementStrings("0109501101530004" "231ABC\xD1" "3109123456", false);
    ASSERT_TRUE(loose.ok()) << loose.error().message;
    EXPECT_EQ(loose.value().humanText, "(01)09501101530004(231)ABC(3109)123456");
    EXPECT_EQ(loose.value().bytes, "0109501101530004" "231ABC\xD1" "3109123456");
    // (78) of no prefix in use, a too short GTIN: refused either way.
    EXPECT_FALSE(ParseBareElementStrings("78ABC", false).ok());
    EXPECT_FALSE(ParseBareElementStrings("01123", false).ok());
    const auto strict = ParseBareElementStrings("231ABC", true);
    ASSERT_FALSE(strict.ok());
    EXPECT_EQ(strict.error().message, "(231): no such application identifier");
}

// ---------------------------------------------------------------- Prepare

const SymbologyInfo& Ean128() { return *SymbologyOf(BCD_EAN128); }

TEST(Gs1Prepare, Ean128ChecksEveryFormOfItsData) {
    Options escapes;
    escapes.escapes = true;
    const struct {
        const char* data;
        bool escapes;
        std::string bytes;
        const char* human;
    } kForms[] = {
        {"(01)09501101530003(10)AB", false, "0109501101530003" "10AB", "(01)09501101530003(10)AB"},
        {"010950110153000310AB", false, "0109501101530003" "10AB", "(01)09501101530003(10)AB"},
        {"10AB\x1D" "0109501101530003", false, "10AB\xD1" "0109501101530003", "(10)AB(01)09501101530003"},
        {"10AB\\F10109501101530003", true, "10AB\xD1" "0109501101530003", "(10)AB(01)09501101530003"},
        {"10AB\\x1D0109501101530003", true, "10AB\xD1" "0109501101530003", "(10)AB(01)09501101530003"},
        {"\\F10109501101530003", true, "0109501101530003", "(01)09501101530003"},
    };
    for (const auto& f : kForms) {
        const auto prepared = Prepare(Ean128(), f.data, f.escapes ? escapes : Options{});
        ASSERT_TRUE(prepared.ok()) << f.data << ": " << prepared.error().message;
        EXPECT_EQ(prepared.value().bytes, f.bytes) << f.data;
        EXPECT_EQ(prepared.value().humanText, f.human) << f.data;
    }
}

TEST(Gs1Prepare, FaultsOfUnbracketedDataAreRefusedAtTheCharacterTyped) {
    Options escapes;
    escapes.escapes = true;
    const struct {
        const char* data;
        bool escapes;
        const char* message;
        int position;
    } kFaults[] = {
        {"0109501101530004", false, "(01): check digit 4 at position 14, 3 expected", 16},
        {"ABC", false,
         "the data is not GS1 element strings (an application identifier of 2 to 4 digits, then "
         "its data, as 0109501101530003 or (01)09501101530003): 'A' at position 1 is not a "
         "digit; for plain data use code128", 1},
        // An escape is one character, as in every other message of escapes.
        {"10AB\\F1\\F10109501101530003", true,
         "FNC1 at position 6 stands where an application identifier begins", 6},
        {"\\x41BC", true, nullptr, 1},
        {"01\\x309501101530004", true, "(01): check digit 4 at position 14, 3 expected", 16},
    };
    for (const auto& f : kFaults) {
        const auto prepared = Prepare(Ean128(), f.data, f.escapes ? escapes : Options{});
        ASSERT_FALSE(prepared.ok()) << f.data;
        if (f.message != nullptr) {
            EXPECT_EQ(prepared.error().message, f.message) << f.data;
        }
        EXPECT_EQ(prepared.error().position, f.position) << f.data;
        EXPECT_EQ(prepared.error().kind, ErrorKind::kData) << f.data;
    }
}

}  // namespace
}  // namespace kivbcd::label::gs1
