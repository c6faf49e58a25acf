// The table follows GS1's Barcode Syntax Dictionary, release 2026-01-27
// (kSyntaxDictionaryRelease), entry by entry: each identifier's parts,
// their characters and lengths, the checks on each part, the identifiers it
// needs and those it may not stand beside. The predefined lengths are those
// of GS1's general standard for barcodes (Release 25.0, January 2025, the
// table of element strings that need no FNC1), fixed for good. Digital Link
// attributes are left out: a barcode carries element strings, not URIs.
//
// Where the Syntax Dictionary and GS1's general standard differ, or the
// dictionary's checks go beyond the standard's table, the table follows the
// dictionary:
// - (423) and (425) are up to five country codes, each checked, where the
//   general standard gives one run of 3 to 15 digits;
// - (8011) takes no leading zero at all, so not "0" either;
// - (8030) pads its base64 with at most two '=', and only a value whose
//   length is a whole number of 3-character groups (the dictionary's rule,
//   not the 4-character groups of RFC 4648);
// - (8030) beside (253), (255) or (8003) signs them with their serial
//   component, which then must be given;
// - (7041) is checked against GS1's list of package type codes (UN/ECE
//   Recommendation 21 and GS1's additions), not only for its characters.
#include "input/gs1/ai_table.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace kivbcd::label::gs1 {

namespace {

// ---------------------------------------------------------------- helpers

constexpr Rule kNo = Rule::kNone;

constexpr Part Make(Charset set, int min, int max, Rule a, Rule b, Rule c) {
    return Part{set, static_cast<uint8_t>(min), static_cast<uint8_t>(max), false, {a, b, c}};
}

// n digits
constexpr Part N(int n, Rule a = kNo, Rule b = kNo, Rule c = kNo) {
    return Make(Charset::kDigits, n, n, a, b, c);
}
// 1 to n digits
constexpr Part NTo(int n, Rule a = kNo, Rule b = kNo, Rule c = kNo) {
    return Make(Charset::kDigits, 1, n, a, b, c);
}
// n characters of set 82
constexpr Part X(int n, Rule a = kNo, Rule b = kNo, Rule c = kNo) {
    return Make(Charset::kCset82, n, n, a, b, c);
}
// 1 to n characters of set 82
constexpr Part XTo(int n, Rule a = kNo, Rule b = kNo, Rule c = kNo) {
    return Make(Charset::kCset82, 1, n, a, b, c);
}
// 1 to n characters of set 39
constexpr Part YTo(int n, Rule a = kNo) { return Make(Charset::kCset39, 1, n, a, kNo, kNo); }
// 1 to n characters of set 64
constexpr Part ZTo(int n) { return Make(Charset::kCset64, 1, n, kNo, kNo, kNo); }

constexpr Part Opt(Part p) {
    p.optional = true;
    return p;
}

constexpr bool kPre = true;   // predefined length: no FNC1 after it
constexpr bool kSep = false;  // an FNC1 follows it unless it ends the data

// "3100-3105" or "01".
constexpr Ai A(std::string_view ais, bool predefined, std::initializer_list<Part> parts,
               std::string_view requires_ = "", std::string_view excludes = "",
               std::string_view completeBeside = "") {
    Ai ai{};
    const size_t dash = ais.find('-');
    ai.first = ais.substr(0, dash);
    ai.last = dash == std::string_view::npos ? ais : ais.substr(dash + 1);
    ai.predefined = predefined;
    ai.partCount = 0;
    for (const Part& p : parts) ai.parts[ai.partCount++] = p;
    ai.requires_ = requires_;
    ai.excludes = excludes;
    ai.completeBeside = completeBeside;
    return ai;
}

constexpr Rule kCk = Rule::kCheckDigit;
constexpr Rule kKey = Rule::kCompanyPrefix;
constexpr Rule kKey2 = Rule::kCompanyPrefixFrom2;
constexpr Rule kDay0 = Rule::kDateOrDay00;
constexpr Rule kDate = Rule::kDate;
constexpr Rule kTime = Rule::kHourMinute;
constexpr Rule kCountry = Rule::kCountry;
constexpr Rule kCurrency = Rule::kCurrency;
constexpr Rule kPct = Rule::kPercentEncoded;

// The trade item identifiers that most attributes of a trade item need.
#define TRADE_ITEM "01|02|03|8006|8026"
// The variable measures that a price per unit of measure or a price goes with.
#define MEASURE "30|31nn|32nn|35nn|36nn"

// ---------------------------------------------------------------- the table

constexpr Ai kTable[] = {
    // Identification of a logistic unit, trade items and their contents.
    A("00", kPre, {N(18, kCk, kKey2)}),
    A("01", kPre, {N(14, kCk, kKey2)}, "", "255 37"),
    A("02", kPre, {N(14, kCk, kKey2)}, "37", "01 03"),
    A("03", kPre, {N(14, kCk, kKey2)}, "", "01 02 37"),
    A("10", kSep, {XTo(20)}, TRADE_ITEM),
    A("11", kPre, {N(6, kDay0)}, TRADE_ITEM),
    A("12", kPre, {N(6, kDay0)}, "8020"),
    A("13", kPre, {N(6, kDay0)}, TRADE_ITEM),
    A("15", kPre, {N(6, kDay0)}, TRADE_ITEM),
    A("16", kPre, {N(6, kDay0)}, TRADE_ITEM),
    A("17", kPre, {N(6, kDay0)}, "01|02|03|255|8006|8026"),
    A("20", kPre, {N(2)}, "01|02|8006|8026"),
    A("21", kSep, {XTo(20)}, "01|03|8006", "235"),
    A("22", kSep, {XTo(20)}, "01"),
    A("235", kSep, {XTo(28)}, "01"),
    A("240", kSep, {XTo(30)}, "01|02|8006|8026"),
    A("241", kSep, {XTo(30)}, "01|02|8006|8026"),
    A("242", kSep, {NTo(6)}, "01|02|8006|8026"),
    A("243", kSep, {XTo(20)}, "01"),
    A("250", kSep, {XTo(30)}, "01|8006;21"),
    A("251", kSep, {XTo(30)}, "01|8006"),
    A("253", kSep, {N(13, kCk, kKey), Opt(XTo(17))}, "", "", "8030"),
    A("254", kSep, {XTo(20)}, "414"),
    A("255", kSep, {N(13, kCk, kKey), Opt(NTo(12))}, "", "01 02 415 8006 8020 8026", "8030"),
    A("30", kSep, {NTo(8)}, "01|02"),
    // Trade measures (n: the digits after the decimal point), then logistic
    // measures, which go with the logistic unit's SSCC.
    A("3100-3105", kPre, {N(6)}, "01|02", "310n"),
    A("3110-3115", kPre, {N(6)}, "01|02", "311n"),
    A("3120-3125", kPre, {N(6)}, "01|02", "312n"),
    A("3130-3135", kPre, {N(6)}, "01|02", "313n"),
    A("3140-3145", kPre, {N(6)}, "01|02", "314n"),
    A("3150-3155", kPre, {N(6)}, "01|02", "315n"),
    A("3160-3165", kPre, {N(6)}, "01|02", "316n"),
    A("3200-3205", kPre, {N(6)}, "01|02", "320n"),
    A("3210-3215", kPre, {N(6)}, "01|02", "321n"),
    A("3220-3225", kPre, {N(6)}, "01|02", "322n"),
    A("3230-3235", kPre, {N(6)}, "01|02", "323n"),
    A("3240-3245", kPre, {N(6)}, "01|02", "324n"),
    A("3250-3255", kPre, {N(6)}, "01|02", "325n"),
    A("3260-3265", kPre, {N(6)}, "01|02", "326n"),
    A("3270-3275", kPre, {N(6)}, "01|02", "327n"),
    A("3280-3285", kPre, {N(6)}, "01|02", "328n"),
    A("3290-3295", kPre, {N(6)}, "01|02", "329n"),
    A("3300-3305", kPre, {N(6)}, "00|01", "330n"),
    A("3310-3315", kPre, {N(6)}, "00|01", "331n"),
    A("3320-3325", kPre, {N(6)}, "00|01", "332n"),
    A("3330-3335", kPre, {N(6)}, "00|01", "333n"),
    A("3340-3345", kPre, {N(6)}, "00|01", "334n"),
    A("3350-3355", kPre, {N(6)}, "00|01", "335n"),
    A("3360-3365", kPre, {N(6)}, "00|01", "336n"),
    A("3370-3375", kPre, {N(6)}, "01", "337n"),
    A("3400-3405", kPre, {N(6)}, "00|01", "340n"),
    A("3410-3415", kPre, {N(6)}, "00|01", "341n"),
    A("3420-3425", kPre, {N(6)}, "00|01", "342n"),
    A("3430-3435", kPre, {N(6)}, "00|01", "343n"),
    A("3440-3445", kPre, {N(6)}, "00|01", "344n"),
    A("3450-3455", kPre, {N(6)}, "00|01", "345n"),
    A("3460-3465", kPre, {N(6)}, "00|01", "346n"),
    A("3470-3475", kPre, {N(6)}, "00|01", "347n"),
    A("3480-3485", kPre, {N(6)}, "00|01", "348n"),
    A("3490-3495", kPre, {N(6)}, "00|01", "349n"),
    A("3500-3505", kPre, {N(6)}, "01|02", "350n"),
    A("3510-3515", kPre, {N(6)}, "01|02", "351n"),
    A("3520-3525", kPre, {N(6)}, "01|02", "352n"),
    A("3530-3535", kPre, {N(6)}, "00|01", "353n"),
    A("3540-3545", kPre, {N(6)}, "00|01", "354n"),
    A("3550-3555", kPre, {N(6)}, "00|01", "355n"),
    A("3560-3565", kPre, {N(6)}, "01|02", "356n"),
    A("3570-3575", kPre, {N(6)}, "01|02", "357n"),
    A("3600-3605", kPre, {N(6)}, "01|02", "360n"),
    A("3610-3615", kPre, {N(6)}, "01|02", "361n"),
    A("3620-3625", kPre, {N(6)}, "00|01", "362n"),
    A("3630-3635", kPre, {N(6)}, "00|01", "363n"),
    A("3640-3645", kPre, {N(6)}, "01|02", "364n"),
    A("3650-3655", kPre, {N(6)}, "01|02", "365n"),
    A("3660-3665", kPre, {N(6)}, "01|02", "366n"),
    A("3670-3675", kPre, {N(6)}, "00|01", "367n"),
    A("3680-3685", kPre, {N(6)}, "00|01", "368n"),
    A("3690-3695", kPre, {N(6)}, "00|01", "369n"),
    A("37", kSep, {NTo(8)}, "00;02|8026"),
    // Amounts and prices (n: the digits after the decimal point).
    A("3900-3909", kSep, {NTo(15)}, "255|8020", "390n 391n 394n 8111"),
    A("3910-3919", kSep, {N(3, kCurrency), NTo(15)}, "8020", "391n"),
    A("3920-3929", kSep, {NTo(15)}, "01;" MEASURE, "392n 393n"),
    A("3930-3939", kSep, {N(3, kCurrency), NTo(15)}, MEASURE, "393n"),
    A("3940-3943", kSep, {N(4)}, "255", "394n 8111"),
    A("3950-3955", kSep, {N(6)}, MEASURE, "392n 393n 395n 8005"),
    // Orders, locations and shipping.
    A("400", kSep, {XTo(30)}),
    A("401", kSep, {XTo(30, kKey)}),
    A("402", kSep, {N(17, kCk, kKey)}),
    A("403", kSep, {XTo(30)}, "00"),
    A("410-413", kPre, {N(13, kCk, kKey)}),
    A("414", kPre, {N(13, kCk, kKey)}),
    A("415", kPre, {N(13, kCk, kKey)}, "8020"),
    A("416-417", kPre, {N(13, kCk, kKey)}),
    A("420", kSep, {XTo(20)}, "", "421"),
    A("421", kSep, {N(3, kCountry), XTo(9)}, "", "4307"),
    A("422", kSep, {N(3, kCountry)}, "01|02|8006|8026", "426"),
    A("423", kSep,
      {N(3, kCountry), Opt(N(3, kCountry)), Opt(N(3, kCountry)), Opt(N(3, kCountry)),
       Opt(N(3, kCountry))},
      "01|02", "426"),
    A("424", kSep, {N(3, kCountry)}, "01|02", "426"),
    A("425", kSep,
      {N(3, kCountry), Opt(N(3, kCountry)), Opt(N(3, kCountry)), Opt(N(3, kCountry)),
       Opt(N(3, kCountry))},
      "01|02", "426"),
    A("426", kSep, {N(3, kCountry)}, "01|02"),
    A("427", kSep, {XTo(3)}, "01|02;422"),
    A("4300", kSep, {XTo(35, kPct)}, "00"),
    A("4301", kSep, {XTo(35, kPct)}, "00"),
    A("4302", kSep, {XTo(70, kPct)}, "00"),
    A("4303", kSep, {XTo(70, kPct)}, "4302"),
    A("4304-4306", kSep, {XTo(70, kPct)}, "00"),
    A("4307", kSep, {X(2, Rule::kCountryAlpha2)}, "00"),
    A("4308", kSep, {XTo(30)}, "00"),
    A("4309", kSep, {N(10, Rule::kLatitude), N(10, Rule::kLongitude)}, "00"),
    A("4310-4311", kSep, {XTo(35, kPct)}, "00"),
    A("4312", kSep, {XTo(70, kPct)}, "00"),
    A("4313", kSep, {XTo(70, kPct)}, "4312"),
    A("4314-4316", kSep, {XTo(70, kPct)}, "00"),
    A("4317", kSep, {X(2, Rule::kCountryAlpha2)}, "00"),
    A("4318", kSep, {XTo(20)}, "00"),
    A("4319", kSep, {XTo(30)}, "00"),
    A("4320", kSep, {XTo(35, kPct)}, "00"),
    A("4321-4323", kSep, {N(1, Rule::kYesNo)}, "00"),
    A("4324-4325", kSep, {N(6, kDay0), N(4, kTime)}, "00"),
    A("4326", kSep, {N(6, kDate)}, "00"),
    A("4330", kSep, {N(6), Opt(X(1, Rule::kHyphen))}, "00", "4331"),
    A("4331", kSep, {N(6), Opt(X(1, Rule::kHyphen))}, "00", "4330"),
    A("4332", kSep, {N(6), Opt(X(1, Rule::kHyphen))}, "00", "4333"),
    A("4333", kSep, {N(6), Opt(X(1, Rule::kHyphen))}, "00", "4332"),
    // Further attributes of trade items.
    A("7001", kSep, {N(13)}, "01|02|8006|8026"),
    A("7002", kSep, {XTo(30)}, "01|02"),
    A("7003", kSep, {N(6, kDate), N(4, kTime)}, "01|02"),
    A("7004", kSep, {NTo(4)}, "01;10"),
    A("7005", kSep, {XTo(12)}, "01|02"),
    A("7006", kSep, {N(6, kDate)}, "01|02"),
    A("7007", kSep, {N(6, kDate), Opt(N(6, kDate))}, "01|02"),
    A("7008", kSep, {XTo(3)}, "01|02"),
    A("7009", kSep, {XTo(10)}, "01|02"),
    A("7010", kSep, {XTo(2)}, "01|02"),
    A("7011", kSep, {N(6, kDate), Opt(N(4, kTime))}, "01|02"),
    A("7020", kSep, {XTo(20)}, "01|8006;416"),
    A("7021", kSep, {XTo(20)}, "01|8006"),
    A("7022", kSep, {XTo(20)}, "7021"),
    A("7023", kSep, {XTo(30, kKey)}),
    A("7030-7039", kSep, {N(3, Rule::kCountryOr999), XTo(27)}, "01|02"),
    A("7040", kSep, {N(1), X(1), X(1), X(1, Rule::kImporterIndex)}),
    A("7041", kSep, {XTo(4, Rule::kPackageType)}, "00"),
    // National healthcare reimbursement numbers (717 since 2025).
    A("710-717", kSep, {XTo(20)}, "01"),
    A("7230-7239", kSep, {X(2), XTo(28)}, "01|8004"),
    A("7240", kSep, {XTo(20)}, "01|8006"),
    A("7241", kSep, {N(2, Rule::kMediaType)}, "8017|8018"),
    A("7242", kSep, {XTo(25)}, "8017|8018"),
    // Patients (with a service relation number of a recipient).
    A("7250", kSep, {N(8, Rule::kDate8)}, "8018", "7251"),
    A("7251", kSep, {N(8, Rule::kDate8), N(4, kTime)}, "8018", "7250"),
    A("7252", kSep, {N(1, Rule::kSex)}, "8018"),
    A("7253-7254", kSep, {XTo(40, kPct)}, "8017|8018", "7256 7259"),
    A("7255", kSep, {XTo(10)}, "8017|8018", "7256 7259"),
    A("7256", kSep, {XTo(90, kPct)}, "8017|8018"),
    A("7257", kSep, {XTo(70, kPct)}, "8018"),
    A("7258", kSep, {X(3, Rule::kPositionOfCount)}, "8018+7259"),
    A("7259", kSep, {XTo(40, kPct)}, "8018", "7256"),
    // Other identification keys and attributes.
    A("8001", kSep,
      {N(4, Rule::kNonZero), N(5, Rule::kNonZero), N(3, Rule::kNonZero), N(1, Rule::kWinding),
       N(1)},
      "01"),
    A("8002", kSep, {XTo(20)}),
    A("8003", kSep, {N(1, Rule::kZero), N(13, kCk, kKey), Opt(XTo(16))}, "", "", "8030"),
    A("8004", kSep, {XTo(30, kKey)}),
    A("8005", kSep, {N(6)}, "01|02"),
    A("8006", kSep, {N(14, kCk, kKey2), N(4, Rule::kPieceOfTotal)}, "", "01 37"),
    A("8007", kSep, {XTo(34, Rule::kIban)}, "415"),
    A("8008", kSep,
      {N(6, kDate), N(2, Rule::kHour), Opt(N(2, Rule::kMinute)), Opt(N(2, Rule::kSecond))},
      "01|02"),
    A("8009", kSep, {XTo(50)}, "00|01"),
    A("8010", kSep, {YTo(30, kKey)}),
    A("8011", kSep, {NTo(12, Rule::kNoZeroPrefix)}, "8010"),
    A("8012", kSep, {XTo(20)}, "01|8006"),
    A("8013", kSep, {XTo(25, kKey, Rule::kCheckPair)}),
    A("8014", kSep, {XTo(25, kKey, Rule::kHasNonDigit, Rule::kCheckPair)}, "01"),
    A("8017", kSep, {N(18, kCk, kKey)}, "", "8018"),
    A("8018", kSep, {N(18, kCk, kKey)}, "", "8017"),
    A("8019", kSep, {NTo(10)}, "8017|8018"),
    A("8020", kSep, {XTo(25)}, "415"),
    A("8026", kSep, {N(14, kCk, kKey2), N(4, Rule::kPieceOfTotal)}, "37", "02 8006"),
    A("8030", kSep, {ZTo(90)}, "00|01+21|253|255|8003|8004|8006+21|8010+8011|8017|8018"),
    // Mobile devices: IMEI, second IMEI, eSIM EID, physical SIM ICCID
    // (with its optional 1 or 2 more digits), of a serialised item.
    A("8040", kSep, {N(15)}, "01+21"),
    A("8041", kSep, {N(15)}, "01+21+8040"),
    A("8042", kSep, {N(32)}, "01+21+8040"),
    A("8043", kSep, {N(18), Opt(NTo(2))}, "01+21+8040"),
    // The coupon codes of North America (their fields as GS1 US's coupon
    // guideline defines them).
    A("8110", kSep, {XTo(70, Rule::kCoupon)}),
    A("8111", kSep, {N(4)}, "255"),
    A("8112", kSep, {XTo(70, Rule::kPaperlessCoupon)}),
    A("8200", kSep, {XTo(70)}, "01"),
    // For a company's own use.
    A("90", kSep, {XTo(30)}),
    A("91-99", kSep, {XTo(90)}),
};

#undef TRADE_ITEM
#undef MEASURE

// Element strings of predefined length by the first two digits of the
// identifier, and the length of the whole element string.
struct Predefined {
    std::string_view digits;
    int length;
};

constexpr Predefined kPredefined[] = {
    {"00", 20}, {"01", 16}, {"02", 16}, {"03", 16}, {"04", 18}, {"11", 8},  {"12", 8},
    {"13", 8},  {"14", 8},  {"15", 8},  {"16", 8},  {"17", 8},  {"18", 8},  {"19", 8},
    {"20", 4},  {"31", 10}, {"32", 10}, {"33", 10}, {"34", 10}, {"35", 10}, {"36", 10},
    {"41", 16},
};

constexpr int PredefinedLengthOf(std::string_view ai) {
    for (const Predefined& p : kPredefined)
        if (ai.substr(0, 2) == p.digits) return p.length;
    return 0;
}

constexpr bool IsDigits(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The identifier length of each two first digits, 0 where no identifier
// begins with them, -1 where two lengths would (which the table may not
// hold). The two digits of a predefined length not in the table (04, 14,
// 18, 19) are an identifier of two digits.
constexpr std::array<int, 100> kLengthByPrefix = [] {
    std::array<int, 100> lengths{};
    for (const Ai& a : kTable) {
        const int from = (a.first[0] - '0') * 10 + (a.first[1] - '0');
        const int to = (a.last[0] - '0') * 10 + (a.last[1] - '0');
        const int size = static_cast<int>(a.first.size());
        for (int p = from; p <= to; ++p) {
            int& length = lengths[static_cast<size_t>(p)];
            length = length == 0 || length == size ? size : -1;
        }
    }
    for (const Predefined& p : kPredefined) {
        int& length = lengths[static_cast<size_t>((p.digits[0] - '0') * 10 + (p.digits[1] - '0'))];
        if (length == 0) length = 2;
    }
    return lengths;
}();

constexpr bool LengthByPrefix() {
    for (const int length : kLengthByPrefix)
        if (length < 0) return false;
    return true;
}
static_assert(LengthByPrefix());

// The table as the lookups rely on it: ascending and free of overlaps, every
// range within one length and one run of digits, every identifier 2 to 4
// digits, the optional parts at the end, a part of variable length only at
// the end, and the predefined flag exactly where the list of predefined
// lengths has the identifier, with that length.
constexpr bool TableIsSound() {
    for (size_t i = 0; i < std::size(kTable); ++i) {
        const Ai& a = kTable[i];
        if (a.first.size() != a.last.size() || a.first.size() < 2 || a.first.size() > 4) return false;
        if (!IsDigits(a.first) || !IsDigits(a.last) || a.last < a.first) return false;
        if (a.first.substr(0, a.first.size() - 1) != a.last.substr(0, a.last.size() - 1) &&
            a.first.size() != 2)
            return false;
        if (i > 0 && !(kTable[i - 1].last < a.first)) return false;
        if (a.partCount < 1 || a.partCount > kMaxParts) return false;
        bool optionalSeen = false;
        int total = 0;
        for (int k = 0; k < a.partCount; ++k) {
            const Part& p = a.parts[k];
            if (p.min < 1 || p.min > p.max) return false;
            if (optionalSeen && !p.optional) return false;
            optionalSeen = optionalSeen || p.optional;
            if (p.min != p.max && k + 1 != a.partCount) return false;
            total += p.max;
        }
        const int predefined = PredefinedLengthOf(a.first);
        if (a.predefined != (predefined != 0)) return false;
        if (a.predefined && (a.parts[a.partCount - 1].min != a.parts[a.partCount - 1].max ||
                             optionalSeen ||
                             total + static_cast<int>(a.first.size()) != predefined))
            return false;
    }
    return true;
}
static_assert(TableIsSound());

// No two identifiers where one begins the other: a reader of the bare
// element strings finds where an identifier ends by the table alone.
constexpr bool PrefixFree() {
    for (const Ai& a : kTable)
        for (const Ai& b : kTable) {
            if (&a == &b || a.first.size() >= b.first.size()) continue;
            const std::string_view lo = b.first.substr(0, a.first.size());
            const std::string_view hi = b.last.substr(0, a.first.size());
            if (!(hi < a.first) && !(a.last < lo)) return false;
        }
    return true;
}
static_assert(PrefixFree());

}  // namespace

std::span<const Ai> AiTable() { return kTable; }

const Ai* FindAi(std::string_view ai) {
    for (const Ai& a : kTable)
        if (ai.size() == a.first.size() && a.first <= ai && ai <= a.last) return &a;
    return nullptr;
}

const Ai* FindAiRange(std::string_view ai) {
    if (ai.size() != 4) return nullptr;
    for (const Ai& a : kTable)
        if (a.first.size() == 4 && a.first.substr(0, 3) == ai.substr(0, 3) && a.first != a.last)
            return &a;
    return nullptr;
}

int PredefinedLength(std::string_view ai) { return ai.size() < 2 ? 0 : PredefinedLengthOf(ai); }

int AiLength(std::string_view prefix) {
    if (prefix.size() != 2 || !IsDigits(prefix)) return 0;
    return kLengthByPrefix[static_cast<size_t>((prefix[0] - '0') * 10 + (prefix[1] - '0'))];
}

bool MatchesPattern(std::string_view ai, std::string_view pattern) {
    if (ai.size() != pattern.size()) return false;
    for (size_t i = 0; i < ai.size(); ++i)
        if (pattern[i] != 'n' && pattern[i] != ai[i]) return false;
    return true;
}

}  // namespace kivbcd::label::gs1
