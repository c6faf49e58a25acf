// Code 128 (ISO/IEC 15417) and UCC/EAN-128, which puts FNC1 after the start.
// The encoder picks the start character and every change of code set itself,
// looking ahead in the data, and always adds the modulo-103 check character.
#include "encoders/code128.h"

#include "core/render.h"
#include "core/row.h"
#include "encoders/code128_bytes.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

// A pattern as the standard prints it, one module width per element, bar
// first ("212222"), folded into two bits per element (width - 1), the first
// element in the lowest bits.
constexpr uint16_t FoldWidths(const char* widths) {
    uint16_t folded = 0;
    for (int i = 0; widths[i] != '\0'; ++i)
        folded = static_cast<uint16_t>(folded | ((widths[i] - '1') << (2 * i)));
    return folded;
}

constexpr int ElementModules(uint16_t folded, int element) {
    return ((folded >> (2 * element)) & 3) + 1;
}

constexpr int kStop = 106;
constexpr int kValueCount = 107;
constexpr int kCharacterElements = 6;
constexpr int kStopElements = 7;

// ISO/IEC 15417 symbol character patterns, indexed by symbol value.
constexpr uint16_t kPatterns[kValueCount] = {
    FoldWidths("212222"), FoldWidths("222122"), FoldWidths("222221"), FoldWidths("121223"),  //   0
    FoldWidths("121322"), FoldWidths("131222"), FoldWidths("122213"), FoldWidths("122312"),  //   4
    FoldWidths("132212"), FoldWidths("221213"), FoldWidths("221312"), FoldWidths("231212"),  //   8
    FoldWidths("112232"), FoldWidths("122132"), FoldWidths("122231"), FoldWidths("113222"),  //  12
    FoldWidths("123122"), FoldWidths("123221"), FoldWidths("223211"), FoldWidths("221132"),  //  16
    FoldWidths("221231"), FoldWidths("213212"), FoldWidths("223112"), FoldWidths("312131"),  //  20
    FoldWidths("311222"), FoldWidths("321122"), FoldWidths("321221"), FoldWidths("312212"),  //  24
    FoldWidths("322112"), FoldWidths("322211"), FoldWidths("212123"), FoldWidths("212321"),  //  28
    FoldWidths("232121"), FoldWidths("111323"), FoldWidths("131123"), FoldWidths("131321"),  //  32
    FoldWidths("112313"), FoldWidths("132113"), FoldWidths("132311"), FoldWidths("211313"),  //  36
    FoldWidths("231113"), FoldWidths("231311"), FoldWidths("112133"), FoldWidths("112331"),  //  40
    FoldWidths("132131"), FoldWidths("113123"), FoldWidths("113321"), FoldWidths("133121"),  //  44
    FoldWidths("313121"), FoldWidths("211331"), FoldWidths("231131"), FoldWidths("213113"),  //  48
    FoldWidths("213311"), FoldWidths("213131"), FoldWidths("311123"), FoldWidths("311321"),  //  52
    FoldWidths("331121"), FoldWidths("312113"), FoldWidths("312311"), FoldWidths("332111"),  //  56
    FoldWidths("314111"), FoldWidths("221411"), FoldWidths("431111"), FoldWidths("111224"),  //  60
    FoldWidths("111422"), FoldWidths("121124"), FoldWidths("121421"), FoldWidths("141122"),  //  64
    FoldWidths("141221"), FoldWidths("112214"), FoldWidths("112412"), FoldWidths("122114"),  //  68
    FoldWidths("122411"), FoldWidths("142112"), FoldWidths("142211"), FoldWidths("241211"),  //  72
    FoldWidths("221114"), FoldWidths("413111"), FoldWidths("241112"), FoldWidths("134111"),  //  76
    FoldWidths("111242"), FoldWidths("121142"), FoldWidths("121241"), FoldWidths("114212"),  //  80
    FoldWidths("124112"), FoldWidths("124211"), FoldWidths("411212"), FoldWidths("421112"),  //  84
    FoldWidths("421211"), FoldWidths("212141"), FoldWidths("214121"), FoldWidths("412121"),  //  88
    FoldWidths("111143"), FoldWidths("111341"), FoldWidths("131141"), FoldWidths("114113"),  //  92
    FoldWidths("114311"), FoldWidths("411113"), FoldWidths("411311"), FoldWidths("113141"),  //  96
    FoldWidths("114131"), FoldWidths("311141"), FoldWidths("411131"), FoldWidths("211412"),  // 100
    FoldWidths("211214"), FoldWidths("211232"),                                              // 104
    FoldWidths("2331112"),                                                                   // stop
};

constexpr int PatternElements(int value) {
    return value == kStop ? kStopElements : kCharacterElements;
}

// Every character is 11 modules with an even number of bar modules, the stop
// 13; no two patterns are alike.
constexpr bool PatternsAreSound() {
    for (int v = 0; v < kValueCount; ++v) {
        int modules = 0, barModules = 0;
        for (int e = 0; e < PatternElements(v); ++e) {
            modules += ElementModules(kPatterns[v], e);
            if (e % 2 == 0) barModules += ElementModules(kPatterns[v], e);
        }
        if (modules != (v == kStop ? 13 : 11) || barModules % 2 != 0) return false;
        for (int w = 0; w < v; ++w)
            if (kPatterns[w] == kPatterns[v]) return false;
    }
    return true;
}
static_assert(PatternsAreSound());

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

// Every pattern as its run of modules, first module in bit 0 (1 dark),
// derived from kPatterns.
struct ModulePatterns {
    uint16_t modules[kValueCount];
};

constexpr ModulePatterns ExpandPatterns() {
    ModulePatterns expanded{};
    for (int v = 0; v < kValueCount; ++v) {
        int m = 0;
        for (int e = 0; e < PatternElements(v); ++e)
            for (int k = 0; k < ElementModules(kPatterns[v], e); ++k, ++m)
                if (e % 2 == 0) expanded.modules[v] = static_cast<uint16_t>(expanded.modules[v] | 1u << m);
    }
    return expanded;
}

constexpr ModulePatterns kModulePatterns = ExpandPatterns();
static_assert(kModulePatterns.modules[0] == 0b00110011011 &&        // 212222: 11011001100
              kModulePatterns.modules[kStop] == 0b1101011100011);  // 2331112: 1100011101011

constexpr int kCharacterModules = 11;
constexpr int kStopModules = 13;

// The characters expanded to dots for the module widths at which one fits a
// 64-bit word (11 x 5 = 55 dots), indexed by width and value; derived from
// kModulePatterns.
constexpr int kMaxExpandedModule = 5;

struct CharacterDots {
    uint64_t dots[kMaxExpandedModule + 1][kValueCount];
};

constexpr CharacterDots ExpandCharacters() {
    CharacterDots table{};
    for (int width = 1; width <= kMaxExpandedModule; ++width)
        for (int v = 0; v < kValueCount; ++v)
            for (int m = 0; m < kStopModules; ++m)
                if (((kModulePatterns.modules[v] >> m) & 1) != 0)
                    table.dots[width][v] |= (~uint64_t{0} >> (64 - width)) << (m * width);
    return table;
}

constexpr CharacterDots kCharacterDots = ExpandCharacters();

// The values from the start character to the stop, which is always last.
void DrawValues(RowWriter& row, const uint8_t* values, int count, int16_t module) {
    if (module >= 1 && module <= kMaxExpandedModule) {
        const auto& dots = kCharacterDots.dots[module];
        for (int i = 0; i + 1 < count; ++i) row.Append(dots[values[i]], kCharacterModules * module);
    } else {
        for (int i = 0; i + 1 < count; ++i)
            row.Modules(kModulePatterns.modules[values[i]], kCharacterModules, module);
    }
    row.Modules(kModulePatterns.modules[kStop], kStopModules, module);
}

}  // namespace

int16_t Code128Values(const uint8_t* data, int16_t length, int16_t ean128,
                      uint8_t (&values)[kCode128MaxValues]) {
    if (length <= 0 || length > BCD_DATA_SIZE || !AllBytesHaveValues(data, length)) return 0;
    return static_cast<int16_t>(ValueWriter(data, length, values).Encode(ean128 != 0));
}

bool EncodeCode128(BcdBarcode& r, int16_t length, int16_t ean128) {
    if (!FitsText(length)) return false;
    uint8_t values[kCode128MaxValues];
    const int16_t count = Code128Values(r.data, length, ean128, values);
    if (count == 0) return false;
    const int16_t module = ElementWidth(0, r.widthIndex, r.ratio);
    const int32_t dots = Code128Modules(count) * module;
    if (!FitsRow(dots)) return false;

    RowWriter row = StartRow(r, length);
    SetText(r, r.data, length, static_cast<int16_t>(dots));  // the text is the data
    DrawValues(row, values, count, module);
    row.Finish();
    return true;
}

}  // namespace kivbcd
