#include "input/gs1/rules.h"

#include <cstdint>

#include "input/gs1/iso_codes.h"
#include "input/gs1/package_types.h"

namespace kivbcd::label::gs1 {

namespace {

// GS1 character set 82 in the order of its values, which the check pair
// weighs.
constexpr std::string_view kCset82 =
    "!\"%&'()*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
static_assert(kCset82.size() == 82);

// The 32 characters the check pair is written in (no 0, 1, I, O).
constexpr std::string_view kCset32 = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
static_assert(kCset32.size() == 32);

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

int Number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// Built by appends: GCC 12 warns falsely (-Wrestrict) on "'" + s + "'".
std::string Quoted(std::string_view s) {
    std::string quoted(1, '\'');
    quoted.append(s);
    quoted += '\'';
    return quoted;
}

Fault At(size_t offset, std::string what, std::string rest = "") {
    return Fault{offset, std::move(what), std::move(rest)};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int month, int year) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// YYMMDD or YYYYMMDD (yearDigits 2 or 4). A two-digit year is taken in this
// century: of the years GS1's sliding window lets it stand for (the 49
// years before now and the 50 after), the only ones where leap years differ
// are 1900 and 2100, and the window reaches 2100 only in 2050.
std::optional<Fault> CheckDate(std::string_view date, size_t yearDigits, bool day00) {
    const int year = yearDigits == 2 ? 2000 + Number(date.substr(0, 2)) : Number(date.substr(0, 4));
    const int month = Number(date.substr(yearDigits, 2));
    const int day = Number(date.substr(yearDigits + 2, 2));
    if (month < 1 || month > 12)
        return At(yearDigits, "month " + std::string(date.substr(yearDigits, 2)));
    const std::string dd(date.substr(yearDigits + 2, 2));
    if (day == 0 && !day00) return At(yearDigits + 2, "day 00", ", a day of the month expected");
    if (day > DaysInMonth(month, year))
        return At(yearDigits + 2, "day " + dd,
                  ", month " + std::string(date.substr(yearDigits, 2)) + " has " +
                      std::to_string(DaysInMonth(month, year)) + " days");
    return std::nullopt;
}

std::optional<Fault> CheckAtMost(std::string_view digits, int most, const char* what) {
    if (Number(digits) > most) return At(0, std::string(what) + " " + std::string(digits));
    return std::nullopt;
}

std::optional<Fault> CheckCompanyPrefix(std::string_view part, size_t from) {
    for (size_t i = from; i < from + 4; ++i) {
        if (i >= part.size())
            return At(0, std::to_string(part.size()) + " characters",
                      ", a GS1 Company Prefix of at least 4 digits expected");
        if (!IsDigit(part[i]))
            return At(i, Quoted(part.substr(i, 1)),
                      ", the GS1 Company Prefix at the start is digits only");
    }
    return std::nullopt;
}

// ISO 13616: two capitals of the country, two check digits, then up to 30
// digits and capitals; moved to the end and read as a number with A = 10
// to Z = 35, it leaves 1 divided by 97.
std::optional<Fault> CheckIban(std::string_view iban) {
    if (iban.size() < 5) return At(0, "IBAN of " + std::to_string(iban.size()) + " characters",
                                   ", at least 5 expected");
    for (size_t i = 0; i < iban.size(); ++i) {
        const char c = iban[i];
        const bool ok = i < 2 ? IsUpper(c) : i < 4 ? IsDigit(c) : IsDigit(c) || IsUpper(c);
        if (!ok)
            return At(i, Quoted(iban.substr(i, 1)),
                      i < 2   ? ", an IBAN begins with the capitals of its country"
                      : i < 4 ? ", an IBAN has two check digits after its country"
                              : ", an IBAN holds digits and capitals");
    }
    if (!IsCountryAlpha2(iban[0], iban[1]))
        return At(0, "country " + Quoted(iban.substr(0, 2)), " is not an ISO 3166 country code");
    int remainder = 0;
    for (size_t k = 0; k < iban.size(); ++k) {
        const char c = iban[(k + 4) % iban.size()];
        if (IsDigit(c))
            remainder = (remainder * 10 + (c - '0')) % 97;
        else
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
    }
    if (remainder != 1) return At(2, "check digits " + std::string(iban.substr(2, 2)),
                                  " do not match the IBAN");
    return std::nullopt;
}

// A coupon code read field by field: each field a digit from a set (a
// length, a code, a flag) or a run of digits, with the first fault kept.
class CouponReader {
public:
    explicit CouponReader(std::string_view data) : data_(data) {}

    bool Done() const { return fault_.has_value() || at_ >= data_.size(); }
    size_t At() const { return at_; }
    std::optional<Fault> TakeFault() { return std::move(fault_); }
    void Refuse(Fault fault) {
        if (!fault_) fault_ = std::move(fault);
    }

    // One digit of `allowed`; -1 after a fault.
    int Pick(std::string_view allowed, const char* expected) {
        if (fault_) return -1;
        if (at_ >= data_.size()) {
            Refuse(Fault{at_, "the end", std::string(", ") + expected});
            return -1;
        }
        const char c = data_[at_];
        if (allowed.find(c) == std::string_view::npos) {
            Refuse(Fault{at_, Quoted(data_.substr(at_, 1)), std::string(", ") + expected});
            return -1;
        }
        ++at_;
        return c - '0';
    }

    // `n` digits; "" after a fault.
    std::string_view Digits(int n, const char* what) {
        if (fault_ || n < 0) return {};
        const size_t start = at_;
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            if (at_ >= data_.size()) {
                Refuse(Fault{start, what, " is cut short"});
                return {};
            }
            if (!IsDigit(data_[at_])) {
                Refuse(Fault{at_, Quoted(data_.substr(at_, 1)), ", a digit expected"});
                return {};
            }
            ++at_;
        }
        return data_.substr(start, static_cast<size_t>(n));
    }

private:
    std::string_view data_;
    size_t at_ = 0;
    std::optional<Fault> fault_;
};

// A purchase requirement: its length digit, the value, its code (5, per
// transaction, for the primary purchase only) and the family code.
void ReadPurchase(CouponReader& r, bool primary) {
    const int length = r.Pick("12345", "a purchase requirement length 1 to 5 expected");
    r.Digits(length, "the purchase requirement");
    if (primary)
        r.Pick("0123459", "a purchase requirement code 0 to 5 or 9 expected");
    else
        r.Pick("012349", "a purchase requirement code 0 to 4 or 9 expected");
    r.Digits(3, "the purchase family code");
}

// The company prefix of a further purchase: 9 for the primary one.
void ReadPurchasePrefix(CouponReader& r) {
    const int length = r.Pick("01234569", "a company prefix length 0 to 6, or 9, expected");
    if (length != 9) r.Digits(length + 6, "the company prefix");
}

std::optional<Fault> CheckCoupon(std::string_view data) {
    CouponReader r(data);
    r.Digits(r.Pick("0123456", "a company prefix length 0 to 6 expected") + 6,
             "the company prefix");
    r.Digits(6, "the offer code");
    r.Digits(r.Pick("12345", "a save value length 1 to 5 expected"), "the save value");
    ReadPurchase(r, true);
    // Optional fields, each once and in ascending order.
    int last = 0;
    std::string_view expiry;
    while (!r.Done()) {
        const size_t at = r.At();
        const int field = r.Pick("1234569", "a data field 1, 2, 3, 4, 5, 6 or 9 expected");
        if (field < 0) break;
        if (field <= last)
            r.Refuse(Fault{at, "data field " + std::to_string(field),
                           " after field " + std::to_string(last) +
                               ", the fields stand once each in ascending order"});
        last = field;
        switch (field) {
        case 1:
            r.Pick("0123", "an additional purchase rules code 0 to 3 expected");
            ReadPurchase(r, false);
            ReadPurchasePrefix(r);
            break;
        case 2:
            ReadPurchase(r, false);
            ReadPurchasePrefix(r);
            break;
        case 3:
        case 4: {
            const size_t start = r.At();
            const std::string_view date = r.Digits(6, field == 3 ? "the expiration date"
                                                                 : "the start date");
            if (date.empty()) break;
            if (auto fault = CheckDate(date, 2, false)) {
                fault->offset += start;
                r.Refuse(std::move(*fault));
            }
            if (field == 3) expiry = date;
            if (field == 4 && !expiry.empty() && date > expiry)
                r.Refuse(Fault{start, "start date " + std::string(date),
                               " after the expiration date " + std::string(expiry)});
            break;
        }
        case 5:
            r.Digits(r.Pick("0123456789", "a serial number length 0 to 9 expected") + 6,
                     "the serial number");
            break;
        case 6:
            r.Digits(r.Pick("1234567", "a retailer ID length 1 to 7 expected") + 6,
                     "the retailer ID");
            break;
        case 9:
            r.Pick("01256", "a save value code 0, 1, 2, 5 or 6 expected");
            r.Pick("012", "a save value item 0 to 2 expected");
            r.Pick("0123456789", "a store coupon flag expected");
            r.Pick("01", "a don't-multiply flag 0 or 1 expected");
            break;
        default: break;
        }
    }
    return r.TakeFault();
}

std::optional<Fault> CheckPaperlessCoupon(std::string_view data) {
    CouponReader r(data);
    r.Pick("01", "the coupon format 0 or 1 expected");
    r.Digits(r.Pick("0123456", "a funder ID length 0 to 6 expected") + 6, "the funder ID");
    r.Digits(6, "the offer code");
    r.Digits(r.Pick("0123456789", "a serial number length 0 to 9 expected") + 6,
             "the serial number");
    if (!r.Done())
        r.Refuse(Fault{r.At(), Quoted(data.substr(r.At(), 1)),
                       ", nothing after the serial number expected"});
    return r.TakeFault();
}

}  // namespace

bool InCharset(Charset set, unsigned char c) {
    const char ch = static_cast<char>(c);
    switch (set) {
    case Charset::kDigits: return IsDigit(ch);
    case Charset::kCset82: return c != 0 && kCset82.find(ch) != std::string_view::npos;
    case Charset::kCset39: return IsDigit(ch) || IsUpper(ch) || ch == '#' || ch == '-' || ch == '/';
    case Charset::kCset64:
        return IsDigit(ch) || IsUpper(ch) || IsLower(ch) || ch == '-' || ch == '_' || ch == '=';
    }
    return false;
}

int CheckDigit(std::string_view digits) {
    int sum = 0;
    int weight = 3;
    for (size_t i = digits.size(); i-- > 0;) {
        sum += (digits[i] - '0') * weight;
        weight = 4 - weight;
    }
    return (10 - sum % 10) % 10;
}

std::string CheckPair(std::string_view data) {
    // The weights are the primes from 2 up, the first for the character
    // next to the check pair.
    unsigned sum = 0;
    unsigned prime = 2;
    for (size_t i = data.size(); i-- > 0;) {
        sum += static_cast<unsigned>(kCset82.find(data[i])) * prime;
        for (bool composite = true; composite;) {
            ++prime;
            composite = false;
            for (unsigned d = 2; d * d <= prime; ++d)
                if (prime % d == 0) composite = true;
        }
    }
    sum %= 1021;
    return {kCset32[sum >> 5], kCset32[sum & 31]};
}

std::optional<Fault> CheckRule(Rule rule, std::string_view part) {
    switch (rule) {
    case Rule::kNone: return std::nullopt;
    case Rule::kCheckDigit: {
        const int expected = CheckDigit(part.substr(0, part.size() - 1));
        if (part.back() - '0' == expected) return std::nullopt;
        return At(part.size() - 1, "check digit " + std::string(1, part.back()),
                  ", " + std::to_string(expected) + " expected");
    }
    case Rule::kCompanyPrefix: return CheckCompanyPrefix(part, 0);
    case Rule::kCompanyPrefixFrom2: return CheckCompanyPrefix(part, 1);
    case Rule::kCheckPair: {
        if (part.size() < 3)
            return At(0, std::to_string(part.size()) + " characters",
                      ", at least one and the two check characters expected");
        const std::string_view given = part.substr(part.size() - 2);
        const std::string expected = CheckPair(part.substr(0, part.size() - 2));
        if (given == expected) return std::nullopt;
        return At(part.size() - 2, "check characters " + Quoted(given),
                  ", " + Quoted(expected) + " expected");
    }
    case Rule::kDate: return CheckDate(part, 2, false);
    case Rule::kDateOrDay00: return CheckDate(part, 2, true);
    case Rule::kDate8: return CheckDate(part, 4, false);
    case Rule::kHour: return CheckAtMost(part, 23, "hour");
    case Rule::kMinute: return CheckAtMost(part, 59, "minute");
    case Rule::kSecond: return CheckAtMost(part, 59, "second");
    case Rule::kHourMinute:
        if (auto fault = CheckAtMost(part.substr(0, 2), 23, "hour")) return fault;
        if (auto fault = CheckAtMost(part.substr(2, 2), 59, "minute")) {
            fault->offset = 2;
            return fault;
        }
        return std::nullopt;
    case Rule::kCountry:
        if (IsCountry(Number(part))) return std::nullopt;
        return At(0, "country " + std::string(part), " is not an ISO 3166 country code");
    case Rule::kCountryOr999:
        if (part == "999" || IsCountry(Number(part))) return std::nullopt;
        return At(0, "country " + std::string(part),
                  " is not an ISO 3166 country code (999: not known)");
    case Rule::kCountryAlpha2:
        if (IsCountryAlpha2(part[0], part[1])) return std::nullopt;
        return At(0, "country " + Quoted(part), " is not an ISO 3166 alpha-2 country code");
    case Rule::kCurrency:
        if (IsCurrency(Number(part))) return std::nullopt;
        return At(0, "currency " + std::string(part), " is not an ISO 4217 currency code");
    case Rule::kYesNo:
        if (part == "0" || part == "1") return std::nullopt;
        return At(0, Quoted(part), ", 0 (no) or 1 (yes) expected");
    case Rule::kZero:
        if (part == "0") return std::nullopt;
        return At(0, Quoted(part), ", 0 expected");
    case Rule::kNonZero:
        if (Number(part) != 0) return std::nullopt;
        return At(0, std::string(part), ", a number other than 0 expected");
    case Rule::kWinding:
        if (part == "0" || part == "1" || part == "9") return std::nullopt;
        return At(0, Quoted(part), ", the winding direction 0, 1 or 9 expected");
    case Rule::kPieceOfTotal: {
        const int piece = Number(part.substr(0, 2));
        const int total = Number(part.substr(2, 2));
        if (piece == 0) return At(0, "piece 00", ", pieces count from 01");
        if (total == 0) return At(2, "total 00", ", a total from 01 expected");
        if (piece > total)
            return At(0, "piece " + std::string(part.substr(0, 2)),
                      " of a total of " + std::string(part.substr(2, 2)));
        return std::nullopt;
    }
    case Rule::kHyphen:
        if (part == "-") return std::nullopt;
        return At(0, Quoted(part), ", '-' (below zero) expected");
    case Rule::kSex:
        if (part == "0" || part == "1" || part == "2" || part == "9") return std::nullopt;
        return At(0, Quoted(part), ", 0, 1, 2 or 9 (ISO/IEC 5218) expected");
    case Rule::kMediaType: {
        const int type = Number(part);
        if ((type >= 1 && type <= 10) || type >= 80) return std::nullopt;
        return At(0, "media type " + std::string(part), ", 01 to 10 or 80 to 99 expected");
    }
    case Rule::kLatitude:
        if (part > std::string_view("1800000000"))
            return At(0, "latitude " + std::string(part), ", at most 1800000000 expected");
        return std::nullopt;
    case Rule::kLongitude:
        if (part > std::string_view("3600000000"))
            return At(0, "longitude " + std::string(part), ", at most 3600000000 expected");
        return std::nullopt;
    case Rule::kImporterIndex: {
        const char c = part[0];
        if (IsDigit(c) || IsUpper(c) || IsLower(c) || c == '-' || c == '_') return std::nullopt;
        return At(0, Quoted(part), ", a digit, a letter, '-' or '_' expected");
    }
    case Rule::kPercentEncoded:
        for (size_t i = 0; i < part.size(); ++i)
            if (part[i] == '%' &&
                (i + 2 >= part.size() || !IsHex(part[i + 1]) || !IsHex(part[i + 2])))
                return At(i, "'%'", " without two hexadecimal digits after it");
        return std::nullopt;
    case Rule::kIban: return CheckIban(part);
    case Rule::kNoZeroPrefix:
        if (part[0] == '0')
            return At(0, "'0'", ", a number from 1 up without leading zero expected");
        return std::nullopt;
    case Rule::kPackageType:
        if (IsPackageType(part)) return std::nullopt;
        return At(0, Quoted(part), " is not a package type code (UN/ECE Recommendation 21)");
    case Rule::kHasNonDigit:
        for (const char c : part)
            if (!IsDigit(c)) return std::nullopt;
        return At(0, "digits only", ", at least one other character expected");
    case Rule::kCoupon: return CheckCoupon(part);
    case Rule::kPaperlessCoupon: return CheckPaperlessCoupon(part);
    case Rule::kPositionOfCount: {
        const bool form = IsDigit(part[0]) && part[1] == '/' && IsDigit(part[2]);
        if (!form) return At(0, Quoted(part), ", N/M (position N of M) expected");
        if (part[0] == '0' || part[2] == '0' || part[0] > part[2])
            return At(0, Quoted(part), ", a position from 1 up to the count expected");
        return std::nullopt;
    }
    }
    return std::nullopt;
}

}  // namespace kivbcd::label::gs1
