// The GS1 application identifiers: for each one the characters and lengths
// of its data, part by part, what each part must hold beyond its characters
// (a check digit, a date, a country code, ...), whether an FNC1 must follow
// it, and which other identifiers it needs or may not stand beside.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kivbcd::label::gs1 {

// The release of GS1's Barcode Syntax Dictionary the table follows.
constexpr std::string_view kSyntaxDictionaryRelease = "2026-01-27";

enum class Charset : uint8_t {
    kDigits,  // 0-9
    kCset82,  // the 82 characters of GS1 character set 82 (digits, letters, 20 signs)
    kCset39,  // GS1 character set 39: digits, capitals, '#', '-', '/'
    kCset64,  // GS1 character set 64, the file-safe base64 alphabet, '=' padding at the end
};

// Base64 padding in a part of set 64: at most this many '=', and only on
// a part whose length (padding included) is a whole number of groups of
// kPaddedGroup characters.
constexpr size_t kMaxPadding = 2;
constexpr size_t kPaddedGroup = 3;

// What one part of the data must hold beyond its characters.
enum class Rule : uint8_t {
    kNone,
    kCheckDigit,          // the last digit is the mod-10 check digit of the digits before it
    kCompanyPrefix,       // begins with the 4 digits of the shortest GS1 Company Prefix
    kCompanyPrefixFrom2,  // the same after a first digit (indicator, extension or zero digit)
    kCheckPair,           // the last two characters are the check pair of those before them
    kDate,                // YYMMDD
    kDateOrDay00,         // YYMMDD, where day 00 stands for the last day of the month
    kDate8,               // YYYYMMDD
    kHour,                // HH, 00 to 23
    kMinute,              // MM, 00 to 59
    kSecond,              // SS, 00 to 59
    kHourMinute,          // HHMM
    kCountry,             // an ISO 3166-1 numeric country code
    kCountryOr999,        // the same, or 999 for a country not known
    kCountryAlpha2,       // an ISO 3166-1 alpha-2 country code
    kCurrency,            // an ISO 4217 numeric currency code
    kYesNo,               // 0 or 1
    kZero,                // 0
    kNonZero,             // a number other than zero
    kWinding,             // 0 face out, 1 face in, 9 not known
    kPieceOfTotal,        // NNMM: piece NN of MM, neither zero, NN at most MM
    kHyphen,              // '-'
    kSex,                 // ISO/IEC 5218: 0, 1, 2 or 9
    kMediaType,           // 01 to 10, or 80 to 99 for the company's own
    kLatitude,            // 0 to 1800000000 (degrees + 90, 7 decimals)
    kLongitude,           // 0 to 3600000000 (degrees + 180, 7 decimals)
    kImporterIndex,       // a digit, a letter, '-' or '_'
    kPercentEncoded,      // every '%' begins a %HH escape
    kIban,                // an international bank account number (ISO 13616)
    kNoZeroPrefix,        // no leading zero, so not 0 either
    kHasNonDigit,         // at least one character that is not a digit
    kPositionOfCount,     // "N/M": position N of a sequence of M, 1 <= N <= M
    kCoupon,              // a North American coupon code, field by field
    kPaperlessCoupon,     // a paperless coupon's offer: format, funder, offer, serial
    kPackageType,         // a package type code of UN/ECE Recommendation 21 (GS1's list)
};

struct Part {
    Charset charset;
    uint8_t min;    // characters; min == max for a part of fixed length
    uint8_t max;
    bool optional;  // may be left out, with every part after it
    Rule rules[3];
};

constexpr int kMaxParts = 5;

struct Ai {
    std::string_view first;  // "01", or the first of a range ("3100")
    std::string_view last;   // the last of the range (of the same length)
    bool predefined;         // of predefined length: an FNC1 never follows it
    Part parts[kMaxParts];
    int partCount;
    // The identifiers it needs on the same item: groups separated by ';'
    // that must all be met, each a list of alternatives separated by '|',
    // an alternative of several identifiers joined by '+'; 'n' in an
    // identifier stands for any digit ("31nn").
    std::string_view requires_;
    // The identifiers it may not stand beside, separated by ' '.
    std::string_view excludes;
    // The identifier beside which its optional parts must all be given:
    // (8030) signs a key only with the key's serial component.
    std::string_view completeBeside;
};

// Every identifier in ascending order.
std::span<const Ai> AiTable();

// The entry that holds `ai` (2 to 4 digits), nullptr when none does.
const Ai* FindAi(std::string_view ai);

// The entry of the same first three digits when `ai` is not assigned
// itself, for a message that names the range ("310n takes n = 0 to 5").
const Ai* FindAiRange(std::string_view ai);

// The length of an element string of predefined length (identifier
// included) by its first two digits, 0 when those digits do not give one.
// The list is fixed for good, so that a reader without the AI table can
// still find the element strings that need no FNC1.
int PredefinedLength(std::string_view ai);

// The number of digits of every identifier that begins with the two digits
// `prefix` (2, 3 or 4), 0 when no identifier begins with them. Element
// strings without brackets are read by it: the table keeps the length
// alike for all identifiers of one prefix.
int AiLength(std::string_view prefix);

// Whether `ai` matches `pattern` ("3100" or "310n").
bool MatchesPattern(std::string_view ai, std::string_view pattern);

}  // namespace kivbcd::label::gs1
