// The GS1 rules at both edges of each limit: dates and times, ranges of
// values, the ISO lists at their ends, the mod-10 check digit at every
// position, every identifier's shortest and longest data just inside and
// just outside, and every pair of the exclusion table.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "input/gs1/ai_table.h"
#include "input/gs1/element_strings.h"
#include "input/gs1/iso_codes.h"
#include "input/gs1/rules.h"

namespace kivbcd::label::gs1 {
namespace {

struct RuleCase {
    Rule rule;
    const char* part;
    bool ok;
};

// Dates: the calendar (GS1 General Specifications 7.12: a two-digit year
// stands for the year of the sliding window around today, 00 for 2000
// until 2050; DD = 00 only where the identifier allows it).
const RuleCase kDates[] = {
    {Rule::kDate, "250101", true},
    {Rule::kDate, "250001", false},  // month 00
    {Rule::kDate, "251201", true},
    {Rule::kDate, "251301", false},  // month 13
    {Rule::kDate, "250100", false},  // day 00 not allowed here
    {Rule::kDateOrDay00, "250100", true},
    {Rule::kDateOrDay00, "250000", false},
    {Rule::kDateOrDay00, "251300", false},
    {Rule::kDate, "250131", true},
    {Rule::kDate, "250132", false},
    {Rule::kDate, "251231", true},
    {Rule::kDate, "251232", false},
    {Rule::kDate, "250430", true},
    {Rule::kDate, "250431", false},  // the four months of 30 days
    {Rule::kDate, "250631", false},
    {Rule::kDate, "250931", false},
    {Rule::kDate, "251131", false},
    {Rule::kDate, "250731", true},  // July and August both 31
    {Rule::kDate, "250831", true},
    {Rule::kDate, "250228", true},  // February
    {Rule::kDate, "250229", false},
    {Rule::kDate, "240229", true},
    {Rule::kDate, "240230", false},
    {Rule::kDate, "000229", true},  // 2000: a century year divisible by 400
    {Rule::kDate, "010229", false},
    {Rule::kDate, "960229", true},
    {Rule::kDateOrDay00, "000200", true},
    {Rule::kDate8, "20000229", true},
    {Rule::kDate8, "19000229", false},  // century years not divisible by 400
    {Rule::kDate8, "21000229", false},
    {Rule::kDate8, "19960229", true},
    {Rule::kDate8, "20230229", false},
    {Rule::kDate8, "20240229", true},
    {Rule::kDate8, "20241301", false},
    {Rule::kDate8, "20240001", false},
    {Rule::kDate8, "20240100", false},
    {Rule::kDate8, "20240930", true},
    {Rule::kDate8, "20240931", false},
};

// Times and ranges of values, each limit just inside and just outside.
const RuleCase kRanges[] = {
    {Rule::kHour, "00", true},
    {Rule::kHour, "23", true},
    {Rule::kHour, "24", false},
    {Rule::kMinute, "59", true},
    {Rule::kMinute, "60", false},
    {Rule::kSecond, "59", true},
    {Rule::kSecond, "60", false},
    {Rule::kHourMinute, "0000", true},
    {Rule::kHourMinute, "2359", true},
    {Rule::kHourMinute, "2400", false},
    {Rule::kHourMinute, "2360", false},
    {Rule::kHourMinute, "0060", false},
    {Rule::kYesNo, "0", true},
    {Rule::kYesNo, "1", true},
    {Rule::kYesNo, "2", false},
    {Rule::kZero, "0", true},
    {Rule::kZero, "1", false},
    {Rule::kNonZero, "0000", false},
    {Rule::kNonZero, "0001", true},
    {Rule::kWinding, "0", true},
    {Rule::kWinding, "1", true},
    {Rule::kWinding, "2", false},
    {Rule::kWinding, "8", false},
    {Rule::kWinding, "9", true},
    {Rule::kSex, "0", true},
    {Rule::kSex, "2", true},
    {Rule::kSex, "3", false},
    {Rule::kSex, "8", false},
    {Rule::kSex, "9", true},
    {Rule::kMediaType, "00", false},
    {Rule::kMediaType, "01", true},
    {Rule::kMediaType, "10", true},
    {Rule::kMediaType, "11", false},
    {Rule::kMediaType, "79", false},
    {Rule::kMediaType, "80", true},
    {Rule::kMediaType, "99", true},
    {Rule::kPieceOfTotal, "0101", true},
    {Rule::kPieceOfTotal, "0001", false},
    {Rule::kPieceOfTotal, "0100", false},
    {Rule::kPieceOfTotal, "0909", true},
    {Rule::kPieceOfTotal, "1009", false},
    {Rule::kPieceOfTotal, "9999", true},
    {Rule::kPositionOfCount, "1/1", true},
    {Rule::kPositionOfCount, "0/1", false},
    {Rule::kPositionOfCount, "1/0", false},
    {Rule::kPositionOfCount, "8/9", true},
    {Rule::kPositionOfCount, "9/9", true},
    {Rule::kPositionOfCount, "9/8", false},
    {Rule::kLatitude, "0000000000", true},
    {Rule::kLatitude, "1800000000", true},
    {Rule::kLatitude, "1800000001", false},
    {Rule::kLongitude, "3600000000", true},
    {Rule::kLongitude, "3600000001", false},
    {Rule::kNoZeroPrefix, "1", true},
    {Rule::kNoZeroPrefix, "0", false},
    {Rule::kNoZeroPrefix, "09", false},
    {Rule::kImporterIndex, "0", true},
    {Rule::kImporterIndex, "z", true},
    {Rule::kImporterIndex, "_", true},
    {Rule::kImporterIndex, "!", false},
    {Rule::kHasNonDigit, "123A", true},
    {Rule::kHasNonDigit, "1234", false},
    {Rule::kPercentEncoded, "A%20", true},
    {Rule::kPercentEncoded, "A%2", false},
    {Rule::kPercentEncoded, "%2G", false},
    {Rule::kPercentEncoded, "%af", true},
    // ISO 3166-1 numeric and alpha-2, ISO 4217 at the ends of their lists
    // (Afghanistan 004 to Zambia 894, Andorra AD to Zimbabwe ZW, the lek
    // 008 to the special drawing right's neighbours up to 999).
    {Rule::kCountry, "003", false},
    {Rule::kCountry, "004", true},
    {Rule::kCountry, "894", true},
    {Rule::kCountry, "895", false},
    {Rule::kCountry, "000", false},
    {Rule::kCountryOr999, "999", true},
    {Rule::kCountryOr999, "998", false},
    {Rule::kCountry, "999", false},
    {Rule::kCountryAlpha2, "AC", false},
    {Rule::kCountryAlpha2, "AD", true},
    {Rule::kCountryAlpha2, "ZW", true},
    {Rule::kCountryAlpha2, "ZX", false},
    {Rule::kCountryAlpha2, "ZZ", false},
    {Rule::kCurrency, "007", false},
    {Rule::kCurrency, "008", true},
    {Rule::kCurrency, "999", true},
    {Rule::kCurrency, "998", false},
};

TEST(Gs1Edges, DatesHoldTheCalendarAtEachEdge) {
    for (const RuleCase& c : kDates)
        EXPECT_EQ(!CheckRule(c.rule, c.part).has_value(), c.ok) << c.part;
}

TEST(Gs1Edges, TimesAndRangesHoldBothEdges) {
    for (const RuleCase& c : kRanges)
        EXPECT_EQ(!CheckRule(c.rule, c.part).has_value(), c.ok)
            << static_cast<int>(c.rule) << " " << c.part;
}

TEST(Gs1Edges, TheAlpha2ListHoldsEveryCountryAndNoOtherPair) {
    int alpha2 = 0;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) alpha2 += IsCountryAlpha2(a, b);
    EXPECT_EQ(alpha2, 249);  // ISO 3166-1, as the numeric list
}

// The mod-10 check digit of every length the table uses (GTIN, SSCC, GLN,
// GSRN, GDTI, GCN, ...), wrong by one at
// each position in turn: weights 3 and 1 make every single changed digit
// change the check digit.
TEST(Gs1Edges, TheCheckDigitCatchesAChangeAtEveryPosition) {
    for (const Ai& a : AiTable()) {
        for (int k = 0; k < a.partCount; ++k) {
            const Part& p = a.parts[k];
            bool checked = false;
            for (const Rule r : p.rules) checked = checked || r == Rule::kCheckDigit;
            if (!checked) continue;
            std::string digits;
            for (size_t i = 0; i + 1 < p.max; ++i) digits += static_cast<char>('1' + i % 9);
            const std::string valid = digits + static_cast<char>('0' + CheckDigit(digits));
            ASSERT_FALSE(CheckRule(Rule::kCheckDigit, valid).has_value()) << a.first << " " << valid;
            for (size_t i = 0; i < valid.size(); ++i) {
                std::string wrong = valid;
                wrong[i] = static_cast<char>('0' + (wrong[i] - '0' + 1) % 10);
                EXPECT_TRUE(CheckRule(Rule::kCheckDigit, wrong).has_value())
                    << a.first << " " << wrong;
            }
        }
    }
}

// ---------------------------------------------------------------- the table

// A value of `p` that keeps its rules (dates, times and the others fill a
// part of their own length): the data a valid element string
// carries, for the identifiers whose rules these cover.
std::optional<std::string> ValidPart(const Part& p) {
    std::string s(p.min, p.charset == Charset::kDigits ? '1' : 'A');
    for (const Rule r : p.rules) {
        switch (r) {
        case Rule::kNone:
        case Rule::kCompanyPrefix:
        case Rule::kCompanyPrefixFrom2:
        case Rule::kPercentEncoded:
        case Rule::kNonZero: break;
        case Rule::kCheckDigit:
            s.back() = static_cast<char>('0' + CheckDigit(std::string_view(s).substr(0, s.size() - 1)));
            break;
        case Rule::kDate:
        case Rule::kDateOrDay00: return std::string("250101");
        case Rule::kDate8: return std::string("20250101");
        case Rule::kHourMinute: return std::string("1230");
        case Rule::kCountry: return std::string("276");
        case Rule::kCurrency: return std::string("978");
        case Rule::kCountryAlpha2: return std::string("DE");
        case Rule::kHyphen: return std::string("-");
        case Rule::kZero: return std::string("0");
        case Rule::kPieceOfTotal: return std::string("0101");
        default: return std::nullopt;
        }
    }
    return s;
}

// "(ai)", by appends: GCC 12 warns falsely (-Wrestrict) on "(" + s + ")".
std::string Bracketed(std::string_view ai) {
    std::string text(1, '(');
    text.append(ai);
    text += ')';
    return text;
}

// "(ai)data" with the required parts of `a` at their shortest.
std::optional<std::string> ValidElement(const Ai& a, std::string_view ai) {
    std::string text = Bracketed(ai);
    for (int k = 0; k < a.partCount && !a.parts[k].optional; ++k) {
        const auto part = ValidPart(a.parts[k]);
        if (!part) return std::nullopt;
        text += *part;
    }
    return text;
}

// Each identifier of the table that `pattern` ("01", "310n") matches, at the
// first of its range.
std::vector<std::string> Matching(std::string_view pattern) {
    std::vector<std::string> ais;
    for (const Ai& b : AiTable()) {
        for (int n = std::stoi(std::string(b.first)); n <= std::stoi(std::string(b.last)); ++n) {
            std::string ai = std::to_string(n);
            ai.insert(0, b.first.size() - ai.size(), '0');
            bool matches = ai.size() == pattern.size();
            for (size_t i = 0; matches && i < ai.size(); ++i)
                matches = pattern[i] == 'n' || pattern[i] == ai[i];
            if (matches) ais.push_back(ai);
        }
    }
    return ais;
}

TEST(Gs1Edges, EveryPairOfTheExclusionTableIsRefusedInEitherOrder) {
    int pairs = 0;
    for (const Ai& a : AiTable()) {
        std::string_view list = a.excludes;
        while (!list.empty()) {
            const size_t space = list.find(' ');
            const std::string_view pattern = list.substr(0, space);
            list = space == std::string_view::npos ? "" : list.substr(space + 1);
            for (const std::string& other : Matching(pattern)) {
                if (other == a.first) continue;
                const auto first = ValidElement(a, a.first);
                const auto second = ValidElement(*FindAi(other), other);
                ASSERT_TRUE(first && second) << a.first << " " << other;
                for (const bool swap : {false, true}) {
                    const std::string text = swap ? *second + *first : *first + *second;
                    const auto result = ParseElementStrings(text, true);
                    ASSERT_FALSE(result.ok()) << text;
                    const std::string expected =
                        swap ? Bracketed(other) + " and " + Bracketed(a.first)
                             : Bracketed(a.first) + " and " + Bracketed(other);
                    EXPECT_EQ(result.error().message, expected + " may not stand together");
                    // Each alone is accepted, so the pair is what is refused.
                    EXPECT_TRUE(ParseElementStrings(swap ? *second : *first, true).ok()) << text;
                }
                ++pairs;
            }
        }
    }
    EXPECT_GT(pairs, 0);
}

// Every identifier at the first and the last of its range, with one
// character less than its shortest data and one more than its longest.
// (Gs1Bare's table loop holds the shortest and the longest themselves.)
TEST(Gs1Edges, EveryIdentifierRefusesDataJustShorterAndJustLongerThanItTakes) {
    for (const Ai& a : AiTable()) {
        size_t shortest = 0;
        size_t longest = 0;
        Charset last = Charset::kDigits;
        for (int k = 0; k < a.partCount; ++k) {
            if (!a.parts[k].optional) shortest += a.parts[k].min;
            longest += a.parts[k].max;
            last = a.parts[k].charset;
        }
        const char fill = last == Charset::kDigits ? '7' : 'A';
        for (const std::string_view ai : {a.first, a.last}) {
            for (const size_t n : {shortest - 1, longest + 1}) {
                const std::string text = Bracketed(ai) + std::string(n, fill);
                const auto result = ParseElementStrings(text, false);
                ASSERT_FALSE(result.ok()) << text;
                const std::string given = n == 0 ? " has no data"
                                                 : " characters of data, " + std::to_string(n) + " given";
                EXPECT_NE(result.error().message.find(given), std::string::npos)
                    << text << ": " << result.error().message;
            }
        }
    }
}

}  // namespace
}  // namespace kivbcd::label::gs1
