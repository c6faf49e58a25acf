// Code 128 (ISO/IEC 15417) and UCC/EAN-128, which puts FNC1 after the start.
// The encoder picks the start character and every change of code set itself,
// looking ahead in the data, and always adds the modulo-103 check character.
#include "encoders/code128.h"

#include "core/render.h"
#include "encoders/code128_bytes.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int kStop = 106;
constexpr int kValueCount = 107;

using Character = ModulePattern<11>;

constexpr Character C(const char (&widths)[7]) { return ModulesOfWidths<11>(widths); }

// ISO/IEC 15417 symbol character patterns, indexed by symbol value.
constexpr Character kPatterns[kValueCount - 1] = {
    C("212222"), C("222122"), C("222221"), C("121223"),  //   0
    C("121322"), C("131222"), C("122213"), C("122312"),  //   4
    C("132212"), C("221213"), C("221312"), C("231212"),  //   8
    C("112232"), C("122132"), C("122231"), C("113222"),  //  12
    C("123122"), C("123221"), C("223211"), C("221132"),  //  16
    C("221231"), C("213212"), C("223112"), C("312131"),  //  20
    C("311222"), C("321122"), C("321221"), C("312212"),  //  24
    C("322112"), C("322211"), C("212123"), C("212321"),  //  28
    C("232121"), C("111323"), C("131123"), C("131321"),  //  32
    C("112313"), C("132113"), C("132311"), C("211313"),  //  36
    C("231113"), C("231311"), C("112133"), C("112331"),  //  40
    C("132131"), C("113123"), C("113321"), C("133121"),  //  44
    C("313121"), C("211331"), C("231131"), C("213113"),  //  48
    C("213311"), C("213131"), C("311123"), C("311321"),  //  52
    C("331121"), C("312113"), C("312311"), C("332111"),  //  56
    C("314111"), C("221411"), C("431111"), C("111224"),  //  60
    C("111422"), C("121124"), C("121421"), C("141122"),  //  64
    C("141221"), C("112214"), C("112412"), C("122114"),  //  68
    C("122411"), C("142112"), C("142211"), C("241211"),  //  72
    C("221114"), C("413111"), C("241112"), C("134111"),  //  76
    C("111242"), C("121142"), C("121241"), C("114212"),  //  80
    C("124112"), C("124211"), C("411212"), C("421112"),  //  84
    C("421211"), C("212141"), C("214121"), C("412121"),  //  88
    C("111143"), C("111341"), C("131141"), C("114113"),  //  92
    C("114311"), C("411113"), C("411311"), C("113141"),  //  96
    C("114131"), C("311141"), C("411131"), C("211412"),  // 100
    C("211214"), C("211232"),                                              // 104
};

// The stop character, 13 modules.
constexpr ModulePattern<13> kStopPattern = ModulesOfWidths<13>("2331112");

// Every character has an even number of dark modules (the bars add up to
// an even width); no two patterns are alike. The module counts are in the
// types: ModulesOfWidths refuses widths that do not add up.
constexpr bool PatternsAreSound() {
    for (int v = 0; v < kValueCount - 1; ++v) {
        if (CountOnes(kPatterns[v].dark) % 2 != 0) return false;
        for (int w = 0; w < v; ++w)
            if (kPatterns[w].dark == kPatterns[v].dark) return false;
    }
    return CountOnes(kStopPattern.dark) % 2 == 0;
}
static_assert(PatternsAreSound());
static_assert(kPatterns[0].dark == 0b00110011011 &&         // 212222: 11011001100
              kStopPattern.dark == 0b1101011100011);       // 2331112: 1100011101011

// Symbol values with a meaning of their own.
constexpr uint8_t kFnc1 = 102, kFnc2 = 97, kFnc3 = 96;
constexpr uint8_t kFnc4A = 101, kFnc4B = 100;
constexpr uint8_t kShift = 98;
constexpr uint8_t kStartA = 103, kStartB = 104, kStartC = 105;

// The current code set is held as the value of the character that changes
// to it.
constexpr uint8_t kCodeC = 99, kCodeB = 100, kCodeA = 101;

constexpr int kCheckModulus = 103;

// What the encoder does with a byte in code sets A and B.
enum class Kind : uint8_t {
    kRefused,    // no symbol value
    kPlain,      // its value in either set
    kDigit,      // its value, or half of a pair in code set C
    kLowerCase,  // in B only
    kControl,    // in A only
    kFnc4,       // the value of the set's own change character: 101 in A, 100 in B
};
static_assert(kFnc4A == kCodeA && kFnc4B == kCodeB);

struct ByteEntry {
    Kind kind;
    uint8_t value;  // in code set A or B; 0 for kRefused and kFnc4
};

constexpr ByteEntry EntryOf(uint8_t byte) {
    const auto minus = [byte](int base) { return static_cast<uint8_t>(byte - base); };
    switch (ClassifyCode128Byte(byte)) {
        case Code128Class::kNone: return {Kind::kRefused, 0};
        case Code128Class::kDigit: return {Kind::kDigit, minus(32)};
        case Code128Class::kCommon: return {Kind::kPlain, minus(32)};
        case Code128Class::kLowerCase: return {Kind::kLowerCase, minus(32)};
        case Code128Class::kControl: return {Kind::kControl, minus(0xB0 - 64)};
        case Code128Class::kFunction: break;
    }
    switch (byte) {
        case kFnc1Byte: return {Kind::kPlain, kFnc1};
        case kFnc2Byte: return {Kind::kPlain, kFnc2};
        case kFnc3Byte: return {Kind::kPlain, kFnc3};
        default: return {Kind::kFnc4, 0};
    }
}

constexpr auto kEntries = TabulateBytes<ByteEntry>(EntryOf);
static_assert(kEntries.of[' '].value == 0 && kEntries.of['0'].value == 16 &&
              kEntries.of['\x7F'].value == 95 && kEntries.of[0xB0].value == 64 &&
              kEntries.of[0xCF].value == 95 && kEntries.of[kFnc4Byte].kind == Kind::kFnc4);

constexpr bool IsDigitByte(uint8_t byte) { return static_cast<uint8_t>(byte - '0') < 10; }

// Which of a control byte (kControl) and a lower-case byte (kLowerCase) comes
// first from `p` on; kPlain when neither comes.
Kind FirstAhead(const uint8_t* p, const uint8_t* end) {
    for (; p < end; ++p) {
        const Kind k = kEntries.of[*p].kind;
        if (k == Kind::kControl || k == Kind::kLowerCase) return k;
    }
    return Kind::kPlain;
}

// The code set that the bytes from `p` on want: A when a control byte comes
// before any lower-case byte, else B.
uint8_t SetAhead(const uint8_t* p, const uint8_t* end) {
    return FirstAhead(p, end) == Kind::kControl ? kCodeA : kCodeB;
}

// The symbol values from the start character to the stop; their number, or 0
// when a byte has no value. Code set C starts a symbol whose data starts with
// four digits or more, and takes a later run of four or more, whose odd first
// digit stays in the set before; fewer digits stay in A or B. Where a run of
// pairs ends, the symbol changes to the set the bytes ahead want (an odd
// last digit of the run at the start goes to that set), and so chooses the
// start when it is not C. A lower-case byte in A shifts to B when a control
// byte comes before any further lower-case byte, and changes to B otherwise;
// a control byte in B likewise, the other way round.
//
// Written over locals: as members of an encoder object, every value stored
// (a byte, which may alias anything) sent the position, the count and the set
// back to memory, and the encoder took 1 057 instructions of the 2 023 of a
// call on the 20-byte "AB-1234-cdEF-5678-gh".
int EncodeValues(const uint8_t* const data, const int length, const bool ean128,
                 uint8_t* const values) {
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    uint8_t* out = values;
    uint8_t set = kCodeC;
    // Whether the digit at `p` starts four or more.
    const auto runOfFour = [end](const uint8_t* at) {
        return end - at >= 4 && IsDigitByte(at[1]) && IsDigitByte(at[2]) && IsDigitByte(at[3]);
    };
    // Code set C over the digit pairs from `p` (two digits at least) on, then
    // the change to the set ahead unless the data ends.
    const auto pairs = [&p, &out, &set, end] {
        do {
            *out++ = static_cast<uint8_t>(10 * p[0] + p[1] - 11 * '0');
            p += 2;
        } while (end - p >= 2 && IsDigitByte(p[0]) && IsDigitByte(p[1]));
        if (p < end) {
            set = SetAhead(p, end);
            *out++ = set;
        }
    };
    const bool startC = IsDigitByte(*p) && runOfFour(p);
    if (!startC) set = SetAhead(p, end);
    *out++ = startC ? kStartC : set == kCodeA ? kStartA : kStartB;
    if (ean128) *out++ = kFnc1;
    if (startC) pairs();
    // In A or B from here on, but for a run of pairs at the end of the data.
    while (p < end) {
        const ByteEntry e = kEntries.of[*p];
        switch (e.kind) {
            case Kind::kRefused: return 0;
            case Kind::kPlain: break;
            case Kind::kDigit:
                if (runOfFour(p)) {
                    const uint8_t* q = p + 4;
                    while (q < end && IsDigitByte(*q)) ++q;
                    if ((q - p) % 2 != 0) *out++ = kEntries.of[*p++].value;
                    *out++ = kCodeC;
                    pairs();
                    continue;
                }
                break;
            case Kind::kLowerCase:
                if (set == kCodeA) {
                    if (FirstAhead(p + 1, end) == Kind::kControl) {
                        *out++ = kShift;
                    } else {
                        set = kCodeB;
                        *out++ = kCodeB;
                    }
                }
                break;
            case Kind::kControl:
                if (set == kCodeB) {
                    if (FirstAhead(p + 1, end) == Kind::kLowerCase) {
                        *out++ = kShift;
                    } else {
                        set = kCodeA;
                        *out++ = kCodeA;
                    }
                }
                break;
            case Kind::kFnc4: *out++ = set; ++p; continue;
        }
        *out++ = e.value;
        ++p;
    }
    // The start value once, every later value times its position, modulo 103.
    const int count = static_cast<int>(out - values);
    int32_t sum = values[0];
    for (int i = 1; i < count; ++i) sum += static_cast<int32_t>(values[i]) * i;
    *out++ = static_cast<uint8_t>(sum % kCheckModulus);
    *out++ = kStop;
    return count + 2;
}

// The values from the start character to the stop, which is always last.
KIVBCD_INLINE void DrawValues(ModuleRow& row, const uint8_t* values, int count) {
    for (int i = 0; i + 1 < count; ++i) row.Put(kPatterns[values[i]]);
    row.Put(kStopPattern);
}

}  // namespace

int16_t Code128Values(const uint8_t* data, int16_t length, int16_t ean128,
                      uint8_t (&values)[kCode128MaxValues]) {
    if (length <= 0 || length > BCD_DATA_SIZE) return 0;
    return static_cast<int16_t>(EncodeValues(data, length, ean128 != 0, values));
}

Refusal EncodeCode128(BcdBarcode& r, int16_t length, int16_t ean128) {
    if (!FitsText(length)) return Refusal::kText;
    uint8_t values[kCode128MaxValues];
    const int16_t count = Code128Values(r.data, length, ean128, values);
    if (count == 0) return Refusal::kCharacter;
    const int16_t module = ElementWidth(0, r.widthIndex, r.ratio);
    const int32_t dots = Code128Modules(count) * module;
    if (!FitsRow(dots)) return Refusal::kRow;

    ModuleRow::Modules modules;
    ModuleRow row = StartModuleRow(r, length, module, modules);
    SetText(r, r.data, length, static_cast<int16_t>(dots));  // the text is the data
    DrawValues(row, values, count);
    row.Finish();
    return Refusal::kNone;
}

}  // namespace kivbcd
