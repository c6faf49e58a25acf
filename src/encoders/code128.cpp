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

// A byte's value in code set A or B, with kMore set where it may take more
// than that: a digit, since a run of them goes to code set C, and a byte that
// only the other set has (lower case in A, a control byte in B). kRefused for
// a byte without a value. One byte an entry, so that a byte that is just its
// value costs one look-up and one test (bench/README.md).
constexpr uint8_t kMore = 0x80;
constexpr uint8_t kRefused = 0xFF;
static_assert(kValueCount <= kMore);

// The entry of `byte` in code set A (`inA`) or B.
constexpr uint8_t EntryOf(uint8_t byte, bool inA) {
    const auto minus = [byte](int base) { return static_cast<uint8_t>(byte - base); };
    switch (ClassifyCode128Byte(byte)) {
        case Code128Class::kNone: return kRefused;
        case Code128Class::kDigit: return minus(32) | kMore;
        case Code128Class::kCommon: return minus(32);
        case Code128Class::kLowerCase: return inA ? (minus(32) | kMore) : minus(32);
        case Code128Class::kControl: return inA ? minus(0xB0 - 64) : (minus(0xB0 - 64) | kMore);
        case Code128Class::kFunction: break;
    }
    switch (byte) {
        case kFnc1Byte: return kFnc1;
        case kFnc2Byte: return kFnc2;
        case kFnc3Byte: return kFnc3;
        default: return inA ? kFnc4A : kFnc4B;
    }
}

// The entries of every byte in B (kEntries[kCodeB - kCodeB]) and A.
static_assert(kCodeA == kCodeB + 1);
constexpr ByteTable<uint8_t> kEntries[2] = {
    TabulateBytes<uint8_t>([](uint8_t b) { return EntryOf(b, false); }),
    TabulateBytes<uint8_t>([](uint8_t b) { return EntryOf(b, true); }),
};
// Bytes as numbers (' ' 0x20, '0' 0x30, 'a' 0x61): a char subscript is a
// warning, and an error in the builds that treat warnings so, under clang.
static_assert(kEntries[1].of[0x20] == 0 && kEntries[0].of[0x30] == (16 | kMore) &&
              kEntries[0].of[0x7F] == 95 && kEntries[1].of[0xB0] == 64 &&
              kEntries[0].of[0xCF] == (95 | kMore) && kEntries[1].of[0x61] == (65 | kMore) &&
              kEntries[0].of[kFnc4Byte] == kFnc4B && kEntries[1].of[0x80] == kRefused);

// Control bytes and lower-case bytes by their class, every other byte as
// kNone: one test a byte in the look-ahead, not two against the classes of
// all bytes.
constexpr auto kOneSetClasses = TabulateBytes<Code128Class>([](uint8_t byte) {
    const Code128Class k = ClassifyCode128Byte(byte);
    return k == Code128Class::kControl || k == Code128Class::kLowerCase ? k : Code128Class::kNone;
});

constexpr bool IsDigitByte(uint8_t byte) { return static_cast<uint8_t>(byte - '0') < 10; }

// Which of a control byte (kControl) and a lower-case byte (kLowerCase) comes
// first from `p` on; kNone when neither comes.
Code128Class FirstAhead(const uint8_t* p, const uint8_t* end) {
    for (; p < end; ++p)
        if (kOneSetClasses.of[*p] != Code128Class::kNone) return kOneSetClasses.of[*p];
    return Code128Class::kNone;
}

// The code set that the bytes from `p` on want: A when a control byte comes
// before any lower-case byte, else B.
uint8_t SetAhead(const uint8_t* p, const uint8_t* end) {
    return FirstAhead(p, end) == Code128Class::kControl ? kCodeA : kCodeB;
}

// The symbol values from the start character to the stop; their number, or 0
// when a byte has no value. Code set C starts a symbol whose data starts with
// four digits or more, and takes a later run of four or more, whose odd first
// digit stays in the set before; fewer digits stay in A or B. Where a run of
// pairs ends, the symbol changes to the set the bytes ahead want (an odd
// last digit of the run at the start goes to that set), and so chooses the
// start when it is not C. A byte that only the other of A and B has shifts
// to it when the next such byte ahead is again one of the set's own, and
// changes to it otherwise.
//
// Written over locals: as members of an encoder object, every value stored
// (a byte, which may alias anything) sent the position, the count and the set
// back to memory. The table of the current set is held, not worked out from
// it at every byte, and the plain byte laid out first (bench/README.md).
int EncodeValues(const uint8_t* const data, const int length, const bool ean128,
                 uint8_t* const values) {
    const uint8_t* p = data;
    const uint8_t* const end = data + length;
    size_t count = 0;
    int32_t sum = 0;  // of each value times its position, the start's 0 (its weight is 1)
    const auto put = [&count, &sum, values](int value) {
        sum += value * static_cast<int32_t>(count);
        values[count++] = static_cast<uint8_t>(value);
    };
    uint8_t set = kCodeC;
    const ByteTable<uint8_t>* entries = nullptr;  // of `set` when it is A or B
    const auto change = [&set, &entries, &put](uint8_t to) {
        set = to;
        entries = &kEntries[to - kCodeB];
        put(to);
    };
    // Whether the digit at `at` starts four or more.
    const auto runOfFour = [end](const uint8_t* at) {
        return end - at >= 4 && IsDigitByte(at[1]) && IsDigitByte(at[2]) && IsDigitByte(at[3]);
    };
    // Code set C over the digit pairs from `p` (two digits at least) on, then
    // the change to the set ahead unless the data ends.
    const auto pairs = [&p, &put, &change, end] {
        do {
            put(10 * p[0] + p[1] - 11 * '0');
            p += 2;
        } while (end - p >= 2 && IsDigitByte(p[0]) && IsDigitByte(p[1]));
        if (p < end) change(SetAhead(p, end));
    };
    const bool startC = IsDigitByte(*p) && runOfFour(p);
    if (!startC) {
        set = SetAhead(p, end);
        entries = &kEntries[set - kCodeB];
    }
    put(startC ? kStartC : set == kCodeA ? kStartA : kStartB);
    sum = values[0];
    if (ean128) put(kFnc1);
    if (startC) pairs();
    // In A or B from here on, but for a run of pairs at the end of the data.
    while (p < end) {
        const uint8_t e = entries->of[*p];
        if (e < kMore) [[likely]] {
            put(e);
            ++p;
            continue;
        }
        if (e == kRefused) return 0;
        if (IsDigitByte(*p)) {
            if (runOfFour(p)) {
                const uint8_t* q = p + 4;
                while (q < end && IsDigitByte(*q)) ++q;
                if ((q - p) % 2 != 0) {
                    put(e & ~kMore);
                    ++p;
                }
                put(kCodeC);
                pairs();
                continue;
            }
        } else {  // a byte of the other set
            const Code128Class own =
                set == kCodeA ? Code128Class::kControl : Code128Class::kLowerCase;
            if (FirstAhead(p + 1, end) == own) {
                put(kShift);
            } else {
                change(set == kCodeA ? kCodeB : kCodeA);
            }
        }
        put(e & ~kMore);
        ++p;
    }
    values[count++] = static_cast<uint8_t>(sum % kCheckModulus);
    values[count++] = kStop;
    return static_cast<int>(count);
}

// The values from the start character to the stop, which is always last:
// five characters of 11 modules at a time, one word for the writer, then the
// rest one by one: fewer puts than two at a time or one by one
// (bench/README.md).
KIVBCD_INLINE void DrawValues(RowWriter& row, const uint8_t* values, int count) {
    int i = 0;
    for (; i + 5 < count; i += 5) {
        uint64_t word = 0;
        for (int k = 0; k < 5; ++k) word |= uint64_t{kPatterns[values[i + k]].dark} << (11 * k);
        row.PutModuleBits(&word, 55);
    }
    for (; i + 1 < count; ++i) row.PutPattern(kPatterns[values[i]]);
    row.PutPattern(kStopPattern);
}

}  // namespace

int Code128Values(const uint8_t* data, int length, int gs1, uint8_t (&values)[kCode128MaxValues]) {
    if (length <= 0 || length > core::kMaxDataLength) return 0;
    return EncodeValues(data, length, gs1 != 0, values);
}

template <class R>
Refusal EncodeCode128(R& r, int length, Code128Kind kind) {
    if (!FitsText(length, TextSize(r))) return Refusal::kText;
    uint8_t values[2 * kDataRoom<R> + 4];  // see kCode128MaxValues
    const int count = EncodeValues(r.data, length, kind == Code128Kind::kGs1, values);
    if (count == 0) return Refusal::kCharacter;
    const int16_t moduleDots = ElementWidth(0, r.widthIndex, r.ratio);
    const int32_t dots = Code128Modules(count) * moduleDots;
    if (!FitsRow(dots, RowBytes(r))) return Refusal::kRow;

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, moduleDots, bits);
    SetText(r, r.data, length, dots);  // the text is the data
    DrawValues(row, values, count);
    row.Finish();
    return Refusal::kNone;
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeCode128(R&, int, Code128Kind);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
