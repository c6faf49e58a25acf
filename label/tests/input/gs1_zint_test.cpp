// Random element strings, valid ones and ones with one fault each, checked
// by the label library and by zint 2.11 (an independent GS1 checker, with
// warnings made errors). Where the two disagree, the case must be one of
// the known places where the current AI table (Syntax Dictionary release
// 2026-01-27) differs from zint's of 2022: identifiers added since, and the
// pairs of identifiers that may not stand together, which zint 2.11 does not
// check.
#include <gtest/gtest.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "input/gs1/ai_table.h"
#include "input/gs1/element_strings.h"
#include "input/gs1/package_types.h"
#include "input/gs1/rules.h"

namespace kivbcd::label::gs1 {
namespace {

// zint's verdict on one string: true when it renders it.
bool ZintAccepts(const std::string& text) {
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = BARCODE_GS1_128;
    symbol->input_mode = GS1_MODE | GS1PARENS_MODE;
    symbol->warn_level = WARN_FAIL_ALL;
    const int status = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
    ZBarcode_Delete(symbol);
    return status < ZINT_ERROR;
}

// The places where zint 2.11's table (2022) and the current one differ:
// the identifiers matching `ai` (all when empty) whose message here holds
// `message` (any when empty).
struct Difference {
    const char* ai;
    const char* message;
    const char* what;
};

const Difference kDifferences[] = {
    {"03", "", "new since 2022 (MTO GTIN)"},
    {"433n", "", "new since 2022 (temperatures)"},
    {"7011", "", "new since 2022 (test by date)"},
    {"7041", "", "new since 2022 (freight unit type)"},
    {"716", "", "new since 2022 (NHRN AIC)"},
    {"7241", "", "new since 2022 (AIDC media type)"},
    {"7242", "", "new since 2022 (VCN)"},
    {"725n", "", "new since 2022 (patients)"},
    {"8014", "", "new since 2022 (MUDI)"},
    {"8030", "", "new since 2022 (digital signature)"},
    {"717", "", "new since 2022 (NHRN SRN)"},
    {"804n", "", "new since 2022 (mobile device identifiers)"},
    {"", "a GS1 Company Prefix of at least 4 digits expected",
     "a key shorter than the shortest GS1 Company Prefix (4 digits)"},
    {"", "may not stand together", "a pair of identifiers that may not stand together"},
    {"", "is given twice with different data", "one identifier twice with different data"},
};

// ---------------------------------------------------------------- generator

constexpr std::string_view kCset82 =
    "!\"%&'*+,-./0123456789:;<=>?ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kCset39 = "#-/0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kCset64 =
    "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

using Rng = std::mt19937;

int Uniform(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

char Pick(Rng& rng, std::string_view set) {
    return set[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(set.size()) - 1))];
}

std::string Random(Rng& rng, Charset charset, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        switch (charset) {
        case Charset::kDigits: s += static_cast<char>('0' + Uniform(rng, 0, 9)); break;
        case Charset::kCset82: s += Pick(rng, kCset82); break;
        case Charset::kCset39: s += Pick(rng, kCset39); break;
        case Charset::kCset64: s += Pick(rng, kCset64); break;
        }
    }
    return s;
}

std::string TwoDigits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string Digits(Rng& rng, int n) { return Random(rng, Charset::kDigits, static_cast<size_t>(n)); }

// A length digit from lo to hi and that many digits plus `more`.
std::string Counted(Rng& rng, int lo, int hi, int more) {
    const int n = Uniform(rng, lo, hi);
    return std::to_string(n) + Digits(rng, n + more);
}

std::string Purchase(Rng& rng, bool primary = false) {
    return Counted(rng, 1, 5, 0) + (primary ? "0123459" : "012349")[Uniform(rng, 0, 5)] +
           Digits(rng, 3);
}

std::string PurchasePrefix(Rng& rng) {
    return Uniform(rng, 0, 1) == 0 ? std::string("9") : Counted(rng, 0, 6, 6);
}

// A coupon code with some of its optional fields, in order.
std::string Coupon(Rng& rng) {
    std::string s = Counted(rng, 0, 6, 6) + Digits(rng, 6) + Counted(rng, 1, 5, 0) + Purchase(rng, true);
    if (Uniform(rng, 0, 2) == 0) s += "1" + std::to_string(Uniform(rng, 0, 3)) + Purchase(rng) + PurchasePrefix(rng);
    if (Uniform(rng, 0, 3) == 0) s += "2" + Purchase(rng) + PurchasePrefix(rng);
    if (Uniform(rng, 0, 2) == 0) s += "3" + TwoDigits(Uniform(rng, 30, 39)) + TwoDigits(Uniform(rng, 1, 12)) + TwoDigits(Uniform(rng, 1, 28));
    if (Uniform(rng, 0, 2) == 0) s += "4" + TwoDigits(Uniform(rng, 20, 29)) + TwoDigits(Uniform(rng, 1, 12)) + TwoDigits(Uniform(rng, 1, 28));
    if (Uniform(rng, 0, 2) == 0) s += "5" + Counted(rng, 0, 9, 6);
    if (Uniform(rng, 0, 3) == 0) s += "6" + Counted(rng, 1, 7, 6);
    if (Uniform(rng, 0, 2) == 0) s += std::string("9") + "01256"[Uniform(rng, 0, 4)] + "012"[Uniform(rng, 0, 2)] + Digits(rng, 1) + "01"[Uniform(rng, 0, 1)];
    return s.substr(0, 70);
}

// A value of `part` that keeps its rules.
std::string ValidPart(Rng& rng, const Part& part) {
    // Short values, so that every case fits in one GS1-128 symbol; a check
    // pair needs the company prefix, a character and the pair.
    const bool pair = part.rules[1] == Rule::kCheckPair || part.rules[2] == Rule::kCheckPair;
    const int shortest = pair ? 8 : std::max<int>(part.min, 3);
    const int length = part.min == part.max
                           ? part.min
                           : Uniform(rng, std::min<int>(shortest, part.max),
                                     std::min<int>(std::max(shortest, 12), part.max));
    std::string s = Random(rng, part.charset, static_cast<size_t>(length));
    for (const Rule rule : part.rules) {
        switch (rule) {
        case Rule::kNone: break;
        case Rule::kCompanyPrefix:
        case Rule::kCompanyPrefixFrom2:
            for (size_t i = 0; i < 5 && i < s.size(); ++i) s[i] = static_cast<char>('0' + Uniform(rng, 1, 9));
            break;
        case Rule::kCheckDigit:
            s.back() = static_cast<char>('0' + CheckDigit(std::string_view(s).substr(0, s.size() - 1)));
            break;
        case Rule::kCheckPair: s = s.substr(0, s.size() - 2) + CheckPair(s.substr(0, s.size() - 2)); break;
        case Rule::kDate:
        case Rule::kDateOrDay00:
            s = TwoDigits(Uniform(rng, 0, 99)) + TwoDigits(Uniform(rng, 1, 12)) +
                TwoDigits(Uniform(rng, rule == Rule::kDate ? 1 : 0, 28));
            break;
        case Rule::kDate8: s = "20" + TwoDigits(Uniform(rng, 0, 99)) + TwoDigits(Uniform(rng, 1, 12)) + TwoDigits(Uniform(rng, 1, 28)); break;
        case Rule::kHour: s = TwoDigits(Uniform(rng, 0, 23)); break;
        case Rule::kMinute:
        case Rule::kSecond: s = TwoDigits(Uniform(rng, 0, 59)); break;
        case Rule::kHourMinute: s = TwoDigits(Uniform(rng, 0, 23)) + TwoDigits(Uniform(rng, 0, 59)); break;
        case Rule::kCountry:
        case Rule::kCountryOr999: s = std::vector<std::string>{"276", "040", "250", "840", "826"}[static_cast<size_t>(Uniform(rng, 0, 4))]; break;
        case Rule::kCountryAlpha2: s = "FR"; break;
        case Rule::kCurrency: s = std::vector<std::string>{"978", "840", "826", "756"}[static_cast<size_t>(Uniform(rng, 0, 3))]; break;
        case Rule::kYesNo: s = std::to_string(Uniform(rng, 0, 1)); break;
        case Rule::kZero: s = "0"; break;
        case Rule::kNonZero: s[0] = static_cast<char>('0' + Uniform(rng, 1, 9)); break;
        case Rule::kWinding: s = "019"[Uniform(rng, 0, 2)]; break;
        case Rule::kPieceOfTotal: s = "0" + std::to_string(Uniform(rng, 1, 4)) + "05"; break;
        case Rule::kHyphen: s = "-"; break;
        case Rule::kSex: s = "0129"[Uniform(rng, 0, 3)]; break;
        case Rule::kMediaType: s = TwoDigits(Uniform(rng, 1, 10)); break;
        case Rule::kLatitude: s[0] = '0'; break;
        case Rule::kLongitude: s[0] = '1'; break;
        case Rule::kImporterIndex: s = "A"; break;
        case Rule::kPercentEncoded:
            for (char& c : s)
                if (c == '%') c = 'P';
            break;
        case Rule::kIban: s = "GB82WEST12345698765432"; break;
        case Rule::kNoZeroPrefix: s[0] = '7'; break;
        case Rule::kHasNonDigit: s[4] = 'Q'; break;
        case Rule::kPositionOfCount: s = "1/3"; break;
        case Rule::kPackageType:
            s = PackageTypes()[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(PackageTypes().size()) - 1))];
            break;
        case Rule::kCoupon: s = Coupon(rng); break;
        case Rule::kPaperlessCoupon:
            s = std::to_string(Uniform(rng, 0, 1)) + Counted(rng, 0, 6, 6) + Digits(rng, 6) + Counted(rng, 0, 9, 6);
            break;
        }
    }
    return s;
}

std::string AiOf(Rng& rng, const Ai& ai) {
    const int first = std::stoi(std::string(ai.first));
    const int last = std::stoi(std::string(ai.last));
    std::string s = std::to_string(Uniform(rng, first, last));
    s.insert(0, ai.first.size() - s.size(), '0');
    return s;
}

struct Case {
    std::string text;
    std::string ai;
    std::string fault;  // empty for a valid case
};

// One fault in the data of `ai`: a wrong check digit, a month 13, a
// character out of its set, one character too many or too few, an
// identifier the table does not have.
Case Faulty(Rng& rng, const Ai& ai, const std::string& number, std::vector<std::string> parts) {
    std::vector<std::string> faults = {"character", "length"};
    for (size_t k = 0; k < parts.size(); ++k)
        for (const Rule r : ai.parts[k].rules) {
            if (r == Rule::kCheckDigit) faults.push_back("check digit " + std::to_string(k));
            if (r == Rule::kDate || r == Rule::kDateOrDay00) faults.push_back("month " + std::to_string(k));
            if (r == Rule::kCountry || r == Rule::kCurrency) faults.push_back("code " + std::to_string(k));
            if (r == Rule::kYesNo) faults.push_back("flag " + std::to_string(k));
            if (r == Rule::kCoupon || r == Rule::kPaperlessCoupon) {
                faults.push_back("coupon digit " + std::to_string(k));
                faults.push_back("coupon cut " + std::to_string(k));
            }
        }
    const std::string fault = faults[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(faults.size()) - 1))];
    const size_t k = fault.find(' ') == std::string::npos ? 0 : std::stoul(fault.substr(fault.rfind(' ') + 1));
    std::string& p = parts[k];
    if (fault == "character") {
        const size_t at = static_cast<size_t>(Uniform(rng, 0, static_cast<int>(p.size()) - 1));
        p[at] = ai.parts[k].charset == Charset::kDigits ? 'A' : '~';
    } else if (fault == "length") {
        // One short where a fixed part may be followed by an optional one,
        // one past the longest otherwise.
        const Part& last = ai.parts[parts.size() - 1];
        if (last.min == last.max && parts.size() < static_cast<size_t>(ai.partCount))
            parts.back().pop_back();
        else
            parts.back() += Random(rng, last.charset, last.max - parts.back().size() + 1);
    } else if (fault.rfind("check digit", 0) == 0) {
        p.back() = static_cast<char>('0' + (p.back() - '0' + 1) % 10);
    } else if (fault.rfind("month", 0) == 0) {
        p.replace(2, 2, "13");
    } else if (fault.rfind("coupon digit", 0) == 0) {
        p[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(p.size()) - 1))] = static_cast<char>('0' + Uniform(rng, 0, 9));
    } else if (fault.rfind("coupon cut", 0) == 0) {
        p.resize(static_cast<size_t>(Uniform(rng, 1, static_cast<int>(p.size()))));
    } else if (fault.rfind("code", 0) == 0) {
        p = "000";
    } else if (fault.rfind("flag", 0) == 0) {
        p = "2";
    }
    std::string data;
    for (const std::string& s : parts) data += s;
    return {"(" + number + ")" + data, number, fault};
}

std::vector<Case> Cases(int count) {
    Rng rng(20261223);
    const auto table = AiTable();
    std::vector<Case> cases;
    for (int n = 0; n < count; ++n) {
        const Ai& ai = table[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(table.size()) - 1))];
        const std::string number = AiOf(rng, ai);
        std::vector<std::string> parts;
        for (int k = 0; k < ai.partCount; ++k) {
            if (ai.parts[k].optional && Uniform(rng, 0, 1) == 0) break;
            parts.push_back(ValidPart(rng, ai.parts[k]));
        }
        if (!ai.excludes.empty() && Uniform(rng, 0, 9) == 0) {
            // A pair that may not stand together, each valid on its own.
            std::vector<std::string_view> patterns;
            std::string_view list = ai.excludes;
            for (size_t at; (at = list.find(' ')) != std::string_view::npos; list.remove_prefix(at + 1))
                patterns.push_back(list.substr(0, at));
            patterns.push_back(list);
            std::string other(patterns[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(patterns.size()) - 1))]);
            for (char& ch : other)
                if (ch == 'n') ch = '0';
            if (other == number) other.back() = other.back() == '0' ? '1' : '0';
            const Ai* partner = FindAi(other);
            if (partner == nullptr) continue;
            std::string data;
            for (const std::string& s : parts) data += s;
            std::string partnerData;
            for (int k = 0; k < partner->partCount && !partner->parts[k].optional; ++k)
                partnerData += ValidPart(rng, partner->parts[k]);
            cases.push_back({"(" + number + ")" + data + "(" + other + ")" + partnerData, number,
                             "pair"});
        } else if (Uniform(rng, 0, 2) == 0) {
            std::string data;
            for (const std::string& s : parts) data += s;
            cases.push_back({"(" + number + ")" + data, number, ""});
        } else {
            cases.push_back(Faulty(rng, ai, number, parts));
        }
    }
    return cases;
}

const Difference* KnownDifference(const Case& c, const std::string& message) {
    for (const Difference& d : kDifferences)
        if ((*d.ai == 0 || MatchesPattern(c.ai, d.ai)) &&
            message.find(d.message) != std::string::npos)
            return &d;
    return nullptr;
}

TEST(Gs1Zint, AgreesWithZintExceptWhereTheTablesDiffer) {
    const std::vector<Case> cases = Cases(2000);
    int agree = 0;
    std::map<std::string, int> explained;
    for (const Case& c : cases) {
        const bool ours = ParseElementStrings(c.text, true).ok();
        const bool zint = ZintAccepts(c.text);
        if (ours == zint) {
            ++agree;
            continue;
        }
        const auto result = ParseElementStrings(c.text, true);
        const std::string message = result.ok() ? "" : result.error().message;
        if (const Difference* known = KnownDifference(c, message)) {
            ++explained[known->what];
            continue;
        }
        ADD_FAILURE() << c.text << " (" << (c.fault.empty() ? "valid" : c.fault) << "): ours "
                      << (ours ? "accepts" : "refuses: " + message) << ", zint "
                      << (zint ? "accepts" : "refuses");
    }
    std::printf("%d of %zu agree\n", agree, cases.size());
    for (const auto& [what, n] : explained) std::printf("  %4d  %s\n", n, what.c_str());
}

// Each element string of a bracketed text, the GS separator after each but
// the last (the generated data holds no parentheses).
std::string BareOf(std::string_view text) {
    std::string bare;
    for (size_t i = 0; i < text.size();) {
        const size_t close = text.find(')', i);
        const size_t next = text.find('(', close);
        if (!bare.empty()) bare += kGroupSeparator;
        bare.append(text.substr(i + 1, close - i - 1));
        bare.append(text.substr(close + 1, next - close - 1));
        i = next == std::string_view::npos ? text.size() : next;
    }
    return bare;
}

// The same cases without brackets: the verdict and the record's bytes of
// the bracketed form, and so zint's verdict where the tables agree.
TEST(Gs1Zint, ElementStringsWithoutBracketsGetTheBracketedVerdict) {
    int agree = 0;
    const std::vector<Case> cases = Cases(2000);
    for (const Case& c : cases) {
        const auto bracketed = ParseElementStrings(c.text, true);
        const auto bare = ParseBareElementStrings(BareOf(c.text), true);
        ASSERT_EQ(bare.ok(), bracketed.ok())
            << c.text << ": " << (bare.ok() ? bracketed.error().message : bare.error().message);
        if (bare.ok()) EXPECT_EQ(bare.value().bytes, bracketed.value().bytes) << c.text;
        agree += bare.ok() == ZintAccepts(c.text);
    }
    std::printf("without brackets: %d of %zu agree with zint\n", agree, cases.size());
}

// The coupon codes field by field: valid ones, one digit changed, cut
// short, or a digit added.
TEST(Gs1Zint, CouponCodesAgreeWithZint) {
    Rng rng(8110);
    int agree = 0;
    int refused = 0;
    constexpr int kCases = 3000;
    for (int n = 0; n < kCases; ++n) {
        const bool paperless = n % 3 == 0;
        std::string data = paperless ? ValidPart(rng, FindAi("8112")->parts[0])
                                     : Coupon(rng);
        switch (Uniform(rng, 0, 3)) {
        case 1: data[static_cast<size_t>(Uniform(rng, 0, static_cast<int>(data.size()) - 1))] =
                    static_cast<char>('0' + Uniform(rng, 0, 9));
                break;
        case 2: data.resize(static_cast<size_t>(Uniform(rng, 1, static_cast<int>(data.size()))));
                break;
        case 3: data.insert(static_cast<size_t>(Uniform(rng, 0, static_cast<int>(data.size()))), 1,
                            static_cast<char>('0' + Uniform(rng, 0, 9)));
                break;
        default: break;
        }
        const std::string text = std::string(paperless ? "(8112)" : "(8110)") + data.substr(0, 70);
        const auto ours = ParseElementStrings(text, true);
        refused += !ours.ok();
        if (ours.ok() == ZintAccepts(text)) {
            ++agree;
            continue;
        }
        ADD_FAILURE() << text << ": ours " << (ours.ok() ? "accepts" : "refuses: " + ours.error().message)
                      << ", zint the other way";
    }
    std::printf("coupons: %d of %d agree, %d refused\n", agree, kCases, refused);
}

}  // namespace
}  // namespace kivbcd::label::gs1
