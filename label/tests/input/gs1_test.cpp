// GS1 element strings: a valid and a faulty string for each kind of check,
// the FNC1 placement, the two bracket forms, the pairs of identifiers and
// what the content checks leave out when they are off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/gs1/ai_table.h"
#include "input/gs1/element_strings.h"
#include "input/gs1/iso_codes.h"
#include "input/gs1/package_types.h"
#include "input/gs1/rules.h"
#include "gs1_valid_cases.h"

namespace kivbcd::label::gs1 {
namespace {

// ---------------------------------------------------------------- valid data

using testing::kValidGs1;
using testing::ValidGs1;

TEST(Gs1, ValidElementStringsGiveTheirBytesWithFnc1WhereNeeded) {
    for (const ValidGs1& v : kValidGs1) {
        const auto result = ParseElementStrings(v.text, true);
        ASSERT_TRUE(result.ok()) << v.text << ": " << result.error().message;
        EXPECT_EQ(result.value().bytes, v.bytes) << v.text;
        EXPECT_EQ(result.value().humanText, v.text);
    }
}

TEST(Gs1, SquareBracketsReadAsParentheses) {
    const auto round = ParseElementStrings("(01)09501101530003(10)A(B)", true);
    ASSERT_FALSE(round.ok());  // "(B)" begins another element string
    const auto square = ParseElementStrings("[01]09501101530003[10]A(B)", true);
    ASSERT_TRUE(square.ok()) << square.error().message;
    EXPECT_EQ(square.value().bytes, "0109501101530003" "10A(B)");
    EXPECT_EQ(square.value().humanText, "(01)09501101530003(10)A(B)");
}

// ---------------------------------------------------------------- faults

struct Faulty {
    const char* text;
    const char* message;
    int position;  // the character of the text at fault
};

const Faulty kFaults[] = {
    // The form.
    {"(01", "GS1 form: expected \"(AI)\" at position 1", 1},
    {"[01)1", "GS1 form: expected \"[AI]\" at position 1", 1},
    {"(1)23", "GS1 form: the application identifier at position 2 must be 2 to 4 digits", 2},
    {"(10)", "GS1 form: (10) has no data", 1},
    {"(23)1", "(23): no such application identifier", 2},
    {"(3109)001234", "(3109): no such application identifier; 310n takes n = 0 to 5", 2},
    // Lengths and characters.
    {"(01)123", "(01) takes 14 characters of data, 3 given", 5},
    {"(8005)ab", "(8005) takes 6 characters of data, 2 given", 7},
    {"(10)123456789012345678901", "(10) takes 1 to 20 characters of data, 21 given", 5},
    {"(8008)251231231", "(8008) takes 8, 10 or 12 characters of data, 9 given", 7},
    {"(3910)97", "(3910) takes 4 to 18 characters of data, 2 given", 7},
    {"(8005)12345a", "(8005): 'a' at position 6, a digit expected", 12},
    {"(21)Hello~World", "(21): '~' at position 6 is not in GS1 character set 82", 10},
    {"(98)a b", "(98): ' ' at position 2 is not in GS1 character set 82", 6},
    {"(21)Gr\xC3\xBC\xC3\x9F" "e", "(21): '\xC3\xBC' (U+00FC) at position 3 is not in GS1 character set 82", 7},
    {"(8010)ab", "(8010): 'a' at position 1 is not in GS1 character set 39", 7},
    {"(8030)a=b", "(8030): '=' at position 2 pads the end of base64 data only", 8},
    {"(8030)a+b", "(8030): '+' at position 2 is not in GS1 character set 64 (file-safe base64)", 8},
    // Check digits and check characters.
    {"(01)09501101530004", "(01): check digit 4 at position 14, 3 expected", 18},
    {"(00)106141411234567890", "(00): check digit 0 at position 18, 7 expected", 22},
    {"(414)5012345678901", "(414): check digit 1 at position 13, 0 expected", 18},
    {"(8013)1987654Ad4X4bL5ttr2310c2L", "(8013): check characters '2L' at position 24, '2K' expected", 30},
    {"(8013)12a", "(8013): 'a' at position 3, the GS1 Company Prefix at the start is digits only", 9},
    // Dates and times.
    {"(17)251331", "(17): month 13 at position 3", 7},
    {"(17)250230", "(17): day 30 at position 5, month 02 has 28 days", 9},
    {"(11)250229", "(11): day 29 at position 5, month 02 has 28 days", 9},
    {"(7006)250100", "(7006): day 00 at position 5, a day of the month expected", 11},
    {"(7003)2512312460", "(7003): hour 24 at position 7", 13},
    {"(7003)2512312360", "(7003): minute 60 at position 9", 15},
    {"(8008)251231236000", "(8008): minute 60 at position 9", 15},
    {"(7250)20230229", "(7250): day 29 at position 7, month 02 has 28 days", 13},
    // Measures, codes and flags.
    {"(4321)2", "(4321): '2' at position 1, 0 (no) or 1 (yes) expected", 7},
    {"(422)999", "(422): country 999 at position 1 is not an ISO 3166 country code", 6},
    {"(423)276041", "(423): country 041 at position 4 is not an ISO 3166 country code", 9},
    {"(3912)000123", "(3912): currency 000 at position 1 is not an ISO 4217 currency code", 7},
    {"(4307)XX", "(4307): country 'XX' at position 1 is not an ISO 3166 alpha-2 country code", 7},
    {"(8001)00001234512301", "(8001): 0000 at position 1, a number other than 0 expected", 7},
    {"(8001)12341234512321", "(8001): '2' at position 13, the winding direction 0, 1 or 9 expected", 19},
    {"(8006)095011015300030302", "(8006): piece 03 at position 15 of a total of 02", 21},
    {"(8003)104012345000009", "(8003): '1' at position 1, 0 expected", 7},
    {"(4330)001200+", "(4330): '+' at position 7, '-' (below zero) expected", 13},
    {"(4309)18000000013600000000", "(4309): latitude 1800000001 at position 1, at most 1800000000 expected", 7},
    {"(4302)A%2", "(4302): '%' at position 2 without two hexadecimal digits after it", 8},
    {"(8007)GB83WEST12345698765432", "(8007): check digits 83 at position 3 do not match the IBAN", 9},
    {"(8007)ZZ82WEST12345698765432", "(8007): country 'ZZ' at position 1 is not an ISO 3166 country code", 7},
    {"(7241)11", "(7241): media type 11 at position 1, 01 to 10 or 80 to 99 expected", 7},
    {"(7252)3", "(7252): '3' at position 1, 0, 1, 2 or 9 (ISO/IEC 5218) expected", 7},
    {"(7258)3/2", "(7258): '3/2' at position 1, a position from 1 up to the count expected", 7},
    {"(8011)012", "(8011): '0' at position 1, a number from 1 up without leading zero expected", 7},
    {"(8014)123456789012345", "(8014): digits only at position 1, at least one other character expected", 7},
    {"(7040)1AB!", "(7040): '!' at position 4, a digit, a letter, '-' or '_' expected", 10},
    {"(8110)1061414165432135001160000",
     "(8110): '6' at position 21, a purchase requirement code 0 to 5 or 9 expected", 27},
    {"(8110)10614141654321350011000041012313101231",
     "(8110): data field 3 at position 32 after field 4, the fields stand once each in "
     "ascending order", 38},
    {"(8110)1061414165432135001100005012", "(8110): the serial number at position 27 is cut short",
     33},
    {"(8112)0061414165432101234567",
     "(8112): '7' at position 22, nothing after the serial number expected", 28},
    // Pairs.
    {"(01)09501101530003(02)09501101530003", "(01) and (02) may not stand together", 20},
    {"(3100)000001(3101)000001", "(3100) and (3101) may not stand together", 14},
    {"(10)A(10)B", "(10) is given twice with different data", 7},
};

TEST(Gs1, EachFaultIsNamedWithItsIdentifierAndPosition) {
    for (const Faulty& f : kFaults) {
        const auto result = ParseElementStrings(f.text, true);
        ASSERT_FALSE(result.ok()) << f.text;
        EXPECT_EQ(result.error().message, f.message) << f.text;
        EXPECT_EQ(result.error().position, f.position) << f.text;
        EXPECT_EQ(result.error().kind, ErrorKind::kData);
    }
}

TEST(Gs1, WithoutContentChecksOnlyLengthsAndCharactersAreChecked) {
    // Content faults pass.
    for (const char* text : {"(01)09501101530004", "(17)251331", "(4321)2", "(3109)001234",
                             "(231)ABC", "(01)09501101530003(02)09501101530003"}) {
        const auto result = ParseElementStrings(text, false);
        EXPECT_TRUE(result.ok()) << text << ": " << result.error().message;
    }
    // An identifier the table does not know still takes the predefined
    // length of its first two digits, with no FNC1 after it.
    const auto unknown = ParseElementStrings("(04)1234567890123456(93)X", false);
    ASSERT_TRUE(unknown.ok()) << unknown.error().message;
    EXPECT_EQ(unknown.value().bytes, "041234567890123456" "93X");
    const auto variable = ParseElementStrings("(231)ABC(93)X", false);
    ASSERT_TRUE(variable.ok());
    EXPECT_EQ(variable.value().bytes, "231ABC\xD1" "93X");
    // An identifier keeps the length of those of its first two digits, so
    // that a reader finds where its data begins.
    const auto shortAi = ParseElementStrings("(23)ABC", false);
    ASSERT_FALSE(shortAi.ok());
    EXPECT_EQ(shortAi.error().message,
              "(23): the application identifiers beginning with 23 have 3 digits");
    const auto noPrefix = ParseElementStrings("(27)ABC", false);
    ASSERT_FALSE(noPrefix.ok());
    EXPECT_EQ(noPrefix.error().message, "(27): no application identifier begins with 27");
    // Lengths and characters fail as before.
    for (const char* text : {"(01)123", "(21)a~b", "(8005)ab", "(04)12", "(23)a b"}) {
        EXPECT_FALSE(ParseElementStrings(text, false).ok()) << text;
    }
}

TEST(Gs1, AMissingCompanionIdentifierIsAWarningSinceAnotherBarcodeMayCarryIt) {
    const auto alone = ParseElementStrings("(17)251231(10)A1", true);
    ASSERT_TRUE(alone.ok()) << alone.error().message;
    EXPECT_EQ(alone.value().warnings,
              (std::vector<std::string>{
                  "(17) goes with (01), (02), (03), (255), (8006) or (8026) on the same item, "
                  "and none is in this symbol",
                  "(10) goes with (01), (02), (03), (8006) or (8026) on the same item, and "
                  "none is in this symbol"}));
    const auto with = ParseElementStrings("(01)09501101530003(17)251231(10)A1", true);
    ASSERT_TRUE(with.ok());
    EXPECT_TRUE(with.value().warnings.empty());
    // Both groups of (250) and an alternative of two identifiers.
    const auto serial = ParseElementStrings("(01)09501101530003(250)X", true);
    ASSERT_TRUE(serial.ok());
    EXPECT_EQ(serial.value().warnings,
              (std::vector<std::string>{"(250) goes with (21) on the same item, and none is in "
                                        "this symbol"}));
    const auto signature = ParseElementStrings("(01)09501101530003(8030)AAAA", true);
    ASSERT_TRUE(signature.ok());
    EXPECT_EQ(signature.value().warnings.size(), 1u);
    EXPECT_NE(signature.value().warnings[0].find("(01) with (21)"), std::string::npos);
    EXPECT_TRUE(ParseElementStrings("(01)09501101530003(21)1(8030)AAAA", true)
                    .value()
                    .warnings.empty());
}

// ---------------------------------------------------------------- release 2026-01-27

// What the Syntax Dictionary of 2026-01-27 adds to the table of 2025: each
// rule with the cases just inside and just outside it. Expected verdicts
// and messages follow the dictionary's entries and its linters' own cases
// (cset64, nozeroprefix, packagetype).
struct Case {
    const char* text;
    const char* message;  // nullptr: accepted
    int position;
};

const Case kNewRules[] = {
    // (717) like (710)-(716): 1 to 20 characters.
    {"(01)09501101530003(717)A", nullptr, 0},
    {"(01)09501101530003(717)12345678901234567890", nullptr, 0},
    {"(01)09501101530003(717)123456789012345678901", "(717) takes 1 to 20 characters of data, 21 given", 24},
    // (8040)-(8043): 15, 15, 32 and 18 to 20 digits.
    {"(01)09501101530003(21)1(8040)123456789012345", nullptr, 0},
    {"(01)09501101530003(21)1(8040)12345678901234", "(8040) takes 15 characters of data, 14 given", 30},
    {"(01)09501101530003(21)1(8040)1234567890123456", "(8040) takes 15 characters of data, 16 given", 30},
    {"(01)09501101530003(21)1(8040)123456789012345(8041)123456789012345", nullptr, 0},
    {"(01)09501101530003(21)1(8040)123456789012345(8041)12345678901234A", "(8041): 'A' at position 15, a digit expected", 65},
    {"(01)09501101530003(21)1(8040)123456789012345(8042)12345678901234567890123456789012", nullptr, 0},
    {"(01)09501101530003(21)1(8040)123456789012345(8042)1234567890123456789012345678901", "(8042) takes 32 characters of data, 31 given", 51},
    {"(01)09501101530003(21)1(8040)123456789012345(8042)123456789012345678901234567890123", "(8042) takes 32 characters of data, 33 given", 51},
    {"(01)09501101530003(21)1(8040)123456789012345(8043)12345678901234567", "(8043) takes 18 to 20 characters of data, 17 given", 51},
    {"(01)09501101530003(21)1(8040)123456789012345(8043)123456789012345678", nullptr, 0},
    {"(01)09501101530003(21)1(8040)123456789012345(8043)12345678901234567890", nullptr, 0},
    {"(01)09501101530003(21)1(8040)123456789012345(8043)123456789012345678901", "(8043) takes 18 to 20 characters of data, 21 given", 51},
    // (7041): a package type code of GS1's list, not only its characters.
    {"(00)106141411234567897(7041)1A", nullptr, 0},
    {"(00)106141411234567897(7041)ZZ", nullptr, 0},
    {"(00)106141411234567897(7041)RB1", nullptr, 0},
    {"(00)106141411234567897(7041)20", "(7041): '20' at position 1 is not a package type code (UN/ECE Recommendation 21)", 29},
    {"(00)106141411234567897(7041)_", "(7041): '_' at position 1 is not a package type code (UN/ECE Recommendation 21)", 29},
    {"(00)106141411234567897(7041)/9", "(7041): '/9' at position 1 is not a package type code (UN/ECE Recommendation 21)", 29},
    {"(00)106141411234567897(7041)1A_", "(7041): '1A_' at position 1 is not a package type code (UN/ECE Recommendation 21)", 29},
    {"(00)106141411234567897(7041)0000", "(7041): '0000' at position 1 is not a package type code (UN/ECE Recommendation 21)", 29},
    // (8030) padding: 0, 1 or 2 '=' on a whole number of 3-character groups.
    {"(00)106141411234567897(8030)ABCD", nullptr, 0},
    {"(00)106141411234567897(8030)AB=", nullptr, 0},
    {"(00)106141411234567897(8030)A==", nullptr, 0},
    {"(00)106141411234567897(8030)ABCDE=", nullptr, 0},
    {"(00)106141411234567897(8030)===", "(8030): '===' at position 1, at most 2 '=' pad base64 data", 29},
    {"(00)106141411234567897(8030)AB===", "(8030): '===' at position 3, at most 2 '=' pad base64 data", 31},
    {"(00)106141411234567897(8030)ABC=", "(8030): '=' at position 4, padded base64 data is a whole number of 3-character groups, 4 given", 32},
    {"(00)106141411234567897(8030)AB==", "(8030): '=' at position 3, padded base64 data is a whole number of 3-character groups, 4 given", 31},
    {"(00)106141411234567897(8030)ABCD==", nullptr, 0},
    {"(00)106141411234567897(8030)ABCDE==", "(8030): '=' at position 6, padded base64 data is a whole number of 3-character groups, 7 given", 34},
    {"(00)106141411234567897(8030)A=B", "(8030): '=' at position 2 pads the end of base64 data only", 30},
    // (8030) beside (253), (255) or (8003): their serial component given.
    {"(253)4012345000009X(8030)AAA", nullptr, 0},
    {"(253)4012345000009(8030)AAA", "(253) beside (8030) needs its serial component", 2},
    {"(8030)AAA(253)4012345000009", "(253) beside (8030) needs its serial component", 11},
    {"(255)40123450000091(8030)AAA", nullptr, 0},
    {"(255)4012345000009(8030)AAA", "(255) beside (8030) needs its serial component", 2},
    {"(8003)04012345000009X(8030)AAA", nullptr, 0},
    {"(8003)04012345000009(8030)AAA", "(8003) beside (8030) needs its serial component", 2},
    {"(253)4012345000009", nullptr, 0},
    // (8011): no leading zero, so not 0 either.
    {"(8010)1234A(8011)1", nullptr, 0},
    {"(8010)1234A(8011)10", nullptr, 0},
    {"(8010)1234A(8011)0", "(8011): '0' at position 1, a number from 1 up without leading zero expected", 18},
    {"(8010)1234A(8011)01", "(8011): '0' at position 1, a number from 1 up without leading zero expected", 18},
    // ISO 4217 as of 2025.
    {"(8020)1(415)5012345678900(3910)3961", nullptr, 0},
    {"(8020)1(415)5012345678900(3910)9241", nullptr, 0},
    {"(8020)1(415)5012345678900(3910)1911", "(3910): currency 191 at position 1 is not an ISO 4217 currency code", 32},
    {"(8020)1(415)5012345678900(3910)6941", "(3910): currency 694 at position 1 is not an ISO 4217 currency code", 32},
    {"(8020)1(415)5012345678900(3910)9311", "(3910): currency 931 at position 1 is not an ISO 4217 currency code", 32},
    {"(8020)1(415)5012345678900(3910)9321", "(3910): currency 932 at position 1 is not an ISO 4217 currency code", 32},
    // ISO 3166 keeps Croatia (191) and Sierra Leone (694) as countries.
    {"(01)09501101530003(422)191", nullptr, 0},
    {"(01)09501101530003(422)694", nullptr, 0},
};

TEST(Gs1Release2026, EachNewRuleHoldsOnBothSidesOfItsEdge) {
    EXPECT_EQ(kSyntaxDictionaryRelease, "2026-01-27");
    for (const Case& c : kNewRules) {
        const auto result = ParseElementStrings(c.text, true);
        if (c.message == nullptr) {
            EXPECT_TRUE(result.ok()) << c.text << ": " << result.error().message;
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error().message, c.message) << c.text;
        EXPECT_EQ(result.error().position, c.position) << c.text;
    }
}

TEST(Gs1Release2026, TheMobileDeviceIdentifiersGoWithASerialisedGtin) {
    const auto alone = ParseElementStrings("(8040)123456789012345", true);
    ASSERT_TRUE(alone.ok());
    EXPECT_EQ(alone.value().warnings,
              (std::vector<std::string>{"(8040) goes with (01) with (21) on the same item, and "
                                        "none is in this symbol"}));
    const auto second = ParseElementStrings("(01)09501101530003(21)1(8041)123456789012345", true);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().warnings,
              (std::vector<std::string>{"(8041) goes with (01) with (21) with (8040) on the same "
                                        "item, and none is in this symbol"}));
}

TEST(Gs1Release2026, EveryPackageTypeCodeIsTakenAndItsNeighboursAreNot) {
    const auto codes = PackageTypes();
    ASSERT_EQ(codes.size(), 431u);
    for (const std::string_view code : codes) {
        const std::string text = "(00)106141411234567897(7041)" + std::string(code);
        const auto result = ParseElementStrings(text, true);
        EXPECT_TRUE(result.ok()) << text << ": " << result.error().message;
        // The same code with a character more is a code only where the
        // list has that one too.
        const std::string longer = std::string(code) + "_";
        EXPECT_FALSE(IsPackageType(longer)) << longer;
    }
    for (const char* code : {"", "0", "00", "000", "_9", "9_", "_1A", "200_", "1a", "1C"})
        EXPECT_FALSE(IsPackageType(code)) << code;
}

TEST(Gs1Release2026, CurrencyAndCountryListsHaveTheirCurrentSize) {
    // 179 currencies and funds of ISO 4217 (2025), 249 countries of ISO 3166-1.
    int currencies = 0;
    int countries = 0;
    for (int code = 0; code < 1000; ++code) {
        currencies += IsCurrency(code);
        countries += IsCountry(code);
    }
    EXPECT_EQ(currencies, 179);
    EXPECT_EQ(countries, 249);
    for (const int withdrawn : {191, 694, 931, 932}) EXPECT_FALSE(IsCurrency(withdrawn)) << withdrawn;
    EXPECT_TRUE(IsCurrency(396));
}

// ---------------------------------------------------------------- the table

TEST(Gs1Table, CheckCharactersOfThePublishedExamples) {
    EXPECT_EQ(CheckDigit("0950110153000"), 3);      // GTIN-13 9501101530003
    EXPECT_EQ(CheckDigit("10614141123456789"), 7);  // SSCC 106141411234567897
    EXPECT_EQ(CheckDigit(""), 0);
    EXPECT_EQ(CheckPair("1987654Ad4X4bL5ttr2310c"), "2K");  // GMN
}

TEST(Gs1Table, EveryIdentifierIsFoundAndNoOtherIs) {
    int found = 0;
    for (int n = 0; n < 10000; ++n) {
        for (int digits = 2; digits <= 4; ++digits) {
            if (digits == 2 && n >= 100) continue;
            if (digits == 3 && n >= 1000) continue;
            std::string ai = std::to_string(n);
            ai.insert(0, static_cast<size_t>(digits) - ai.size(), '0');
            const Ai* entry = FindAi(ai);
            if (entry == nullptr) continue;
            ++found;
            EXPECT_TRUE(entry->first <= ai && ai <= entry->last) << ai;
        }
    }
    int expected = 0;
    for (const Ai& a : AiTable()) {
        expected += std::stoi(std::string(a.last)) - std::stoi(std::string(a.first)) + 1;
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(FindAi("3106"), nullptr);
    EXPECT_EQ(FindAi("0"), nullptr);
    EXPECT_EQ(FindAi("01234"), nullptr);
}

}  // namespace
}  // namespace kivbcd::label::gs1
