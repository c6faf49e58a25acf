// Codabar: seven elements per character, four bars and three spaces, two or
// three of them wide; a narrow light gap after every character. The caller's
// data carries its own start and stop characters.
#include "encoders/codabar.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "core/render.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int kMostWide = 3;
constexpr unsigned kCheckModulus = 16;

using Character = ElementPattern<7, kMostWide>;

constexpr Character E(const char (&elements)[8]) { return Elements<kMostWide>(elements); }

// The standard Codabar character table, indexed by value; bar, space, bar,
// ..., 1 for a wide element.
constexpr Character kPatterns[20] = {
    E("0000011"), E("0000110"), E("0001001"), E("1100000"),  // 0 1 2 3
    E("0010010"), E("1000010"), E("0100001"), E("0100100"),  // 4 5 6 7
    E("0110000"), E("1001000"), E("0001100"), E("0011000"),  // 8 9 - $
    E("1000101"), E("1010001"), E("1010100"), E("0010101"),  // : / . +
    E("0011010"), E("0101001"), E("0001011"), E("0001110"),  // A B C D
};

// Each character with its gap, one more element, narrow and light.
constexpr ElementTable<8, kMostWide, 20> kDrawn(WithGaps(kPatterns).of);

constexpr char kCharacters[] = "0123456789-$:/.+ABCD";  // values 0 to 19

// Every character has two or three wide elements (the symbol width counts
// on it).
constexpr bool TwoOrThreeWideEach() {
    for (const Character& c : kPatterns)
        if (CountOnes(c.wide) != 2 && CountOnes(c.wide) != 3) return false;
    return true;
}
static_assert(TwoOrThreeWideEach());

// The modulo-16 check value over the values of every data character.
uint8_t CheckValue(unsigned sum) {
    const unsigned rest = sum % kCheckModulus;
    return static_cast<uint8_t>(rest == 0 ? 0 : kCheckModulus - rest);
}

// What the encoder takes of a byte: its value, plus the unit when its
// character has three wide elements, so that one sum over the data counts
// both the check sum and the characters with three wide elements: the sum of
// the values (at most 19 each) of the longest text of a record of type R
// stays below the unit, and the whole sum fits the entry's type. A record's
// entries stay 16 bits wide: in 32, the loop is vectorised for long data at
// a cost to a record's short data (bench/README.md).
constexpr unsigned kValueBits = 5;

template <class R>
constexpr uint32_t kThreeWideUnit = std::bit_ceil(uint32_t{19 * kTextRoom<R> + 1});

template <class R>
using Entry = std::conditional_t<uint64_t{kTextRoom<R>} * kThreeWideUnit<R> <= 0xFFFF, uint16_t,
                                 uint32_t>;
static_assert(kThreeWideUnit<BcdBarcode> == 1024 && sizeof(Entry<BcdBarcode>) == 2);
static_assert(uint64_t{kTextRoom<Buffers>} * kThreeWideUnit<Buffers> <= 0xFFFFFFFF);

template <class R>
constexpr Entry<R> EntryOf(uint8_t c) {
    const auto threeWide = [](uint8_t value) {
        return CountOnes(kPatterns[value].wide) == 3 ? kThreeWideUnit<R> : 0;
    };
    for (uint8_t v = 0; kCharacters[v] != '\0'; ++v)
        if (static_cast<uint8_t>(kCharacters[v]) == c) return static_cast<Entry<R>>(v | threeWide(v));
    return static_cast<Entry<R>>(threeWide(0));
}

// The entry of every byte.
template <class R>
constexpr auto kByteEntries = TabulateBytes<Entry<R>>(EntryOf<R>);

}  // namespace

uint8_t CodabarValue(uint8_t c) {
    return static_cast<uint8_t>(kByteEntries<BcdBarcode>.of[c] & ((1u << kValueBits) - 1));
}

uint8_t CodabarChar(uint8_t value) {
    return value < sizeof kCharacters - 1 ? static_cast<uint8_t>(kCharacters[value]) : uint8_t{0};
}

template <class R>
Refusal EncodeCodabar(R& r, int length) {
    const bool withCheck = r.checkDigit != 0;
    const int textLength = length + (withCheck ? 1 : 0);
    if (!FitsText(textLength, TextSize(r))) return Refusal::kText;

    // The text is the data, copied whole (a copy of known size, no call; the
    // bytes past its length are left out by textLength). The values, their
    // sum and the characters with three wide elements in one pass.
    uint8_t text[kTextRoom<R>];
    static_assert(kTextRoom<BcdBarcode> <= BCD_DATA_SIZE &&
                  kTextRoom<Buffers> <= core::kMaxDataLength + kDataSlack);
    std::memcpy(text, r.data, sizeof text);
    uint8_t values[kTextRoom<R>];
    uint32_t sums = 0;
    for (int i = 0; i < length; ++i) {
        const uint32_t entry = kByteEntries<R>.of[r.data[i]];
        values[i] = static_cast<uint8_t>(entry);
        sums += entry;
    }
    int32_t threeWide = static_cast<int32_t>(sums / kThreeWideUnit<R>);
    if (withCheck) {
        // The check character goes just before the last (stop) character.
        const uint8_t check = CheckValue(sums % kThreeWideUnit<R>);
        text[length] = text[length - 1];
        values[length] = values[length - 1];
        const auto checkCharacter = static_cast<uint8_t>(kCharacters[check]);
        text[length - 1] = checkCharacter;
        values[length - 1] = check;
        threeWide += static_cast<int32_t>(kByteEntries<R>.of[checkCharacter] / kThreeWideUnit<R>);
    }
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, r.ratio);
    // Each character with its gap: seven elements and one narrow.
    const int32_t dots = threeWide * (3 * wide + 5 * narrow) +
                         (textLength - threeWide) * (2 * wide + 6 * narrow);
    if (!FitsWideNarrowRow(narrow, wide, dots, RowBytes(r))) return Refusal::kRow;

    const ElementModules elements(narrow, wide);
    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, elements.moduleDots, bits);
    SetText(r, text, textLength, dots);
    row.PutCharacters(kDrawn, elements, values, textLength);
    row.Finish();
    return Refusal::kNone;
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeCodabar(R&, int);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
