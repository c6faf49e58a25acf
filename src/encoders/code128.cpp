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

enum class Ahead : uint8_t { kNone, kControl, kLowerCase };

// ClassifyCode128Byte for every byte.
constexpr auto kByteClasses = TabulateBytes<Code128Class>(ClassifyCode128Byte);

Code128Class ClassOf(uint8_t byte) { return kByteClasses.of[byte]; }

class ValueWriter {
public:
    ValueWriter(const uint8_t* data, int length, uint8_t (&values)[kCode128MaxValues])
        : data_(data), length_(length), values_(values) {}

    int Encode(bool ean128);

private:
    bool IsDigit(int p) const {
        return p < length_ && ClassOf(data_[p]) == Code128Class::kDigit;
    }
    Code128Class ClassAt(int p) const { return ClassOf(data_[p]); }
    int Digit(int p) const { return data_[p] - '0'; }

    // Whether a control byte or a lower-case byte comes first from p on.
    Ahead LookAhead(int p) const {
        for (; p < length_; ++p) {
            const Code128Class k = ClassAt(p);
            if (k == Code128Class::kControl) return Ahead::kControl;
            if (k == Code128Class::kLowerCase) return Ahead::kLowerCase;
        }
        return Ahead::kNone;
    }
    uint8_t SetFor(Ahead ahead) const { return ahead == Ahead::kControl ? kCodeA : kCodeB; }

    void Append(int value) { values_[count_++] = static_cast<uint8_t>(value); }
    void AppendPair(int p) { Append(10 * Digit(p) + Digit(p + 1)); }

    // Value of the byte at p in code set A or B.
    int ValueInSet(int p) const;

    void StartCharacter();
    void LeadingPairs();
    void DigitRun();
    void StepInA();
    void StepInB();
    void StepInC() {
        set_ = SetFor(LookAhead(c_));
        Append(set_);
    }
    void CheckAndStop();

    const uint8_t* data_;
    int length_;
    uint8_t (&values_)[kCode128MaxValues];
    int count_ = 0;
    int c_ = 0;  // input bytes consumed
    uint8_t set_ = kCodeB;
};

int ValueWriter::ValueInSet(int p) const {
    const uint8_t byte = data_[p];
    switch (ClassAt(p)) {
        case Code128Class::kControl: return byte - 112;
        case Code128Class::kFunction:
            if (byte == kFnc1Byte) return kFnc1;
            if (byte == kFnc2Byte) return kFnc2;
            if (byte == kFnc3Byte) return kFnc3;
            return set_ == kCodeA ? kFnc4A : kFnc4B;
        default: return byte - 32;
    }
}

void ValueWriter::StartCharacter() {
    if (IsDigit(0) && IsDigit(1) && IsDigit(2) && IsDigit(3)) {
        Append(kStartC);
        set_ = kCodeC;
    } else if (LookAhead(0) == Ahead::kControl) {
        Append(kStartA);
        set_ = kCodeA;
    } else {
        Append(kStartB);
        set_ = kCodeB;
    }
}

// After Start C: digit pairs, and an odd last digit in A or B.
void ValueWriter::LeadingPairs() {
    while (IsDigit(c_)) {
        if (IsDigit(c_ + 1)) {
            AppendPair(c_);
            c_ += 2;
            continue;
        }
        set_ = SetFor(LookAhead(c_ + 1));
        Append(set_);
        Append(ValueInSet(c_));
        ++c_;
        return;
    }
}

// Up to three digits stay in the current set; a longer run goes to code set
// C, its odd first digit written before the change.
void ValueWriter::DigitRun() {
    int n = 0;
    while (IsDigit(c_ + n)) ++n;
    if (n < 4) {
        for (; n > 0; --n, ++c_) Append(ValueInSet(c_));
        return;
    }
    if (n % 2 != 0) {
        Append(ValueInSet(c_));
        ++c_;
        --n;
    }
    Append(kCodeC);
    for (; n > 0; n -= 2, c_ += 2) AppendPair(c_);
    set_ = kCodeC;
}

void ValueWriter::StepInA() {
    switch (ClassAt(c_)) {
        case Code128Class::kDigit: DigitRun(); return;
        case Code128Class::kLowerCase:
            if (LookAhead(c_ + 1) == Ahead::kControl) {
                Append(kShift);
            } else {
                set_ = kCodeB;
                Append(kCodeB);
            }
            break;
        default: break;
    }
    Append(ValueInSet(c_));
    ++c_;
}

void ValueWriter::StepInB() {
    switch (ClassAt(c_)) {
        case Code128Class::kDigit: DigitRun(); return;
        case Code128Class::kControl:
            if (LookAhead(c_ + 1) == Ahead::kLowerCase) {
                Append(kShift);
            } else {
                set_ = kCodeA;
                Append(kCodeA);
            }
            break;
        default: break;
    }
    Append(ValueInSet(c_));
    ++c_;
}

// The start value once, every later value times its position, modulo 103.
void ValueWriter::CheckAndStop() {
    int32_t sum = values_[0];
    for (int i = 1; i < count_; ++i) sum += static_cast<int32_t>(values_[i]) * i;
    Append(sum % kCheckModulus);
    Append(kStop);
}

int ValueWriter::Encode(bool ean128) {
    StartCharacter();
    if (ean128) Append(kFnc1);
    if (set_ == kCodeC) LeadingPairs();
    while (c_ < length_) {
        if (set_ == kCodeA) StepInA();
        else if (set_ == kCodeB) StepInB();
        else StepInC();
    }
    CheckAndStop();
    return count_;
}

bool AllBytesHaveValues(const uint8_t* data, int length) {
    for (int i = 0; i < length; ++i)
        if (ClassOf(data[i]) == Code128Class::kNone) return false;
    return true;
}

// The values from the start character to the stop, which is always last.
KIVBCD_INLINE void DrawValues(ModuleRow& row, const uint8_t* values, int count) {
    for (int i = 0; i + 1 < count; ++i) row.Put(kPatterns[values[i]]);
    row.Put(kStopPattern);
}

}  // namespace

int16_t Code128Values(const uint8_t* data, int16_t length, int16_t ean128,
                      uint8_t (&values)[kCode128MaxValues]) {
    if (length <= 0 || length > BCD_DATA_SIZE || !AllBytesHaveValues(data, length)) return 0;
    return static_cast<int16_t>(ValueWriter(data, length, values).Encode(ean128 != 0));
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
