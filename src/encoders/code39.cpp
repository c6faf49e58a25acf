// Code 39 (ISO/IEC 16388): nine elements per character, five bars and four
// spaces, three of them wide; a narrow light gap after every character.
#include "encoders/code39.h"

#include <cstring>

#include "core/render.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr uint8_t kStartStop = '*';
constexpr uint8_t kStartStopValue = 43;
constexpr int kWideElements = 3;

using Character = ElementPattern<9, kWideElements>;

constexpr Character E(const char (&elements)[10]) { return Elements<kWideElements>(elements); }

// ISO/IEC 16388 character table, indexed by value; bar, space, bar, ...,
// 1 for a wide element.
constexpr Character kPatterns[44] = {
    E("000110100"), E("100100001"), E("001100001"),  // 0 1 2
    E("101100000"), E("000110001"), E("100110000"),  // 3 4 5
    E("001110000"), E("000100101"), E("100100100"),  // 6 7 8
    E("001100100"), E("100001001"), E("001001001"),  // 9 A B
    E("101001000"), E("000011001"), E("100011000"),  // C D E
    E("001011000"), E("000001101"), E("100001100"),  // F G H
    E("001001100"), E("000011100"), E("100000011"),  // I J K
    E("001000011"), E("101000010"), E("000010011"),  // L M N
    E("100010010"), E("001010010"), E("000000111"),  // O P Q
    E("100000110"), E("001000110"), E("000010110"),  // R S T
    E("110000001"), E("011000001"), E("111000000"),  // U V W
    E("010010001"), E("110010000"), E("011010000"),  // X Y Z
    E("010000101"), E("110000100"), E("011000100"),  // - . space
    E("010101000"), E("010100010"), E("010001010"),  // $ / +
    E("000101010"), E("010010100"),                         // % *
};

// Exactly three of the nine elements of every character are wide, so that
// every character with its gap is 7 narrow and 3 wide elements wide.
constexpr bool ThreeWideEach() {
    for (const Character& c : kPatterns)
        if (CountOnes(c.wide) != kWideElements) return false;
    return true;
}
static_assert(ThreeWideEach());

// Each character with its gap, one more element, narrow and light.
constexpr ElementTable<10, kWideElements, 44> kCharacters(WithGaps(kPatterns).of);

// The characters by value, the start/stop character last.
constexpr char kSymbols[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
static_assert(sizeof kSymbols - 1 == 44 && kSymbols[kStartStopValue] == kStartStop);

constexpr uint8_t ValueOf(uint8_t c) {
    for (uint8_t v = 0; v < kStartStopValue + 1; ++v)
        if (static_cast<uint8_t>(kSymbols[v]) == c) return v;
    return 0;
}

// The value of every byte.
constexpr auto kByteValues = TabulateBytes<uint8_t>(ValueOf);
static_assert(kByteValues.of[kStartStop] == kStartStopValue);

}  // namespace

uint8_t Code39Value(uint8_t c) { return kByteValues.of[c]; }

uint8_t Code39Char(uint8_t value) {
    return value < kStartStopValue ? static_cast<uint8_t>(kSymbols[value]) : uint8_t{0};
}

template <class R>
Refusal EncodeCode39(R& r, int length) {
    const bool withCheck = r.checkDigit != 0;
    const int textLength = length + (withCheck ? 3 : 2);
    if (!FitsText(textLength, TextSize(r))) return Refusal::kText;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, r.ratio);
    const int32_t perCharacter = 7 * narrow + 3 * wide;  // with its gap
    if (!FitsWideNarrowRow(narrow, wide, textLength * perCharacter, RowBytes(r)))
        return Refusal::kRow;

    // The values and their sum in one pass over the data; the text is the
    // data between start and stop characters.
    uint8_t values[kTextRoom<R>];
    values[0] = kStartStopValue;
    unsigned sum = 0;
#pragma GCC unroll 4
    for (int i = 0; i < length; ++i) {
        const uint8_t value = kByteValues.of[r.data[i]];
        values[i + 1] = value;
        sum += value;
    }
    if (withCheck) values[length + 1] = static_cast<uint8_t>(sum % 43);
    values[textLength - 1] = kStartStopValue;

    const ElementModules elements(narrow, wide);
    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, elements.moduleDots, bits);
    row.PutCharacters(kCharacters, elements, values, textLength);
    row.Finish();
    // The text last, straight from the data: a copy of the text made before
    // the drawing is read back from stores of several sizes, which the copy
    // waits for when they are recent.
    r.text[0] = kStartStop;
    std::memcpy(r.text + 1, r.data, static_cast<size_t>(length));
    if (withCheck) r.text[length + 1] = static_cast<uint8_t>(kSymbols[values[length + 1]]);
    r.text[textLength - 1] = kStartStop;
    r.textLength = static_cast<decltype(r.textLength)>(textLength);
    r.symbolWidth = static_cast<decltype(r.symbolWidth)>(textLength * perCharacter);
    return Refusal::kNone;
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeCode39(R&, int);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
