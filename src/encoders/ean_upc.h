// What the EAN/UPC family shares (ISO/IEC 15420): the module patterns of the
// guards, the digit sets L, G and R, the EAN-13 first-digit parity and the
// modulo-10 check character. UPC-A, EAN-13, EAN-8, UPC-E and the EAN-13
// add-on symbols are all drawn from these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/pattern.h"
#include "core/row_writer.h"
#include "core/render.h"
#include "encoders/digits.h"

namespace kivbcd::ean {

using Character = ModulePattern<7>;

// A row of a parity table as the standard prints it, one set letter per
// character ('G', the even set, is a 1), first character in bit 0.
constexpr uint8_t ParityRow(const char* sets) {
    unsigned mask = 0;
    for (int i = 0; sets[i] != '\0'; ++i)
        if (sets[i] == 'G') mask |= 1u << i;
    return static_cast<uint8_t>(mask);
}

constexpr int16_t kUpcEanModules = 95;  // UPC-A and EAN-13

constexpr ModulePattern<3> kNormalGuard = Modules("101");
constexpr ModulePattern<5> kCentreGuard = Modules("01010");
constexpr Character kLightCharacter = {0};  // a character position left light

enum DigitSet : uint8_t { kSetL = 0, kSetG = 1, kSetR = 2 };

// ISO/IEC 15420 symbol character table: per digit its pattern in set L (odd
// parity), set G (even parity) and set R (right half).
constexpr Character kDigitSets[10][3] = {
    {Modules("0001101"), Modules("0100111"), Modules("1110010")},  // 0
    {Modules("0011001"), Modules("0110011"), Modules("1100110")},  // 1
    {Modules("0010011"), Modules("0011011"), Modules("1101100")},  // 2
    {Modules("0111101"), Modules("0100001"), Modules("1000010")},  // 3
    {Modules("0100011"), Modules("0011101"), Modules("1011100")},  // 4
    {Modules("0110001"), Modules("0111001"), Modules("1001110")},  // 5
    {Modules("0101111"), Modules("0000101"), Modules("1010000")},  // 6
    {Modules("0111011"), Modules("0010001"), Modules("1000100")},  // 7
    {Modules("0110111"), Modules("0001001"), Modules("1001000")},  // 8
    {Modules("0001011"), Modules("0010111"), Modules("1110100")},  // 9
};

// ISO/IEC 15420 EAN-13: the sets of the six left-half characters by the
// leading digit, which is carried by this choice alone.
constexpr uint8_t kFirstDigitParity[10] = {
    ParityRow("LLLLLL"), ParityRow("LLGLGG"), ParityRow("LLGGLG"), ParityRow("LLGGGL"),
    ParityRow("LGLLGG"), ParityRow("LGGLLG"), ParityRow("LGGGLL"), ParityRow("LGLGLG"),
    ParityRow("LGLGGL"), ParityRow("LGGLGL"),
};

// Every digit character of the three sets, by its code: the data byte ('0'
// to '9') plus 64 times its set. The codes of a run of characters are then
// one word of data bytes plus one word of set offsets (the largest, '9' + 128,
// carries into no other byte), and a character is one look-up, with no
// digit value or set worked out per character. Every other entry
// is light; code 0 draws the light character of a position that a companion
// row leaves out.
constexpr int kSetStride = 64;
constexpr uint8_t kLightCode = 0;

struct CharacterTable {
    Character of[3 * kSetStride];
};

constexpr CharacterTable MakeCharacterTable() {
    CharacterTable all{};
    for (int set = 0; set < 3; ++set)
        for (int digit = 0; digit < 10; ++digit)
            all.of[kSetStride * set + '0' + digit] = kDigitSets[digit][set];
    return all;
}

inline constexpr CharacterTable kCharacters = MakeCharacterTable();
static_assert(kCharacters.of[kLightCode].dark == kLightCharacter.dark && '9' + 2 * kSetStride < 256);

// The code of a digit character ('0' to '9', which the encoders check
// before they draw) in one set; an int, so that the set's offset folds into
// the address of the look-up.
constexpr int Code(uint8_t c, DigitSet set) { return c + kSetStride * set; }

// Eight bytes in memory order, one per character, for word operations on
// eight characters at once that hold on either byte order.
struct Bytes {
    uint8_t of[8];
};

KIVBCD_INLINE uint64_t WordAt(const uint8_t* bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);
    return word;
}

// The sum of the bytes of a word whose partial sums, from either end, stay
// below 256: the top byte of a product.
KIVBCD_INLINE unsigned ByteSum(uint64_t word) {
    return static_cast<unsigned>((word * 0x0101010101010101) >> 56);
}

// The value of each digit byte of a word ('0' to '9': its low four bits).
constexpr uint64_t kDigitValues = 0x0F0F0F0F0F0F0F0F;

// Per character the offset of its set.
using SetOffsets = Bytes;

// The offsets of the sets of a parity row's `count` characters.
constexpr SetOffsets OffsetsOf(uint8_t parityRow, int count) {
    SetOffsets sets{};
    for (int k = 0; k < count; ++k)
        if (((parityRow >> k) & 1) != 0) sets.of[k] = kSetStride * kSetG;
    return sets;
}

// The set offsets of every row of a parity table of rows of `count`
// characters.
template <size_t N>
struct SetOffsetTable {
    SetOffsets of[N];
};

template <size_t N>
constexpr SetOffsetTable<N> OffsetsOf(const uint8_t (&parityRows)[N], int count) {
    SetOffsetTable<N> table{};
    for (size_t i = 0; i < N; ++i) table.of[i] = OffsetsOf(parityRows[i], count);
    return table;
}

inline constexpr SetOffsetTable<10> kFirstDigitSets = OffsetsOf(kFirstDigitParity, 6);
static_assert(kFirstDigitSets.of[1].of[2] == kSetStride && kFirstDigitSets.of[1].of[3] == 0);

// The codes of the eight characters at `data` (digits where they are drawn)
// in the sets of `sets`: one addition of words, as no byte carries.
using Codes = Bytes;

KIVBCD_INLINE Codes CodesOf(const uint8_t* data, const SetOffsets& sets) {
    const uint64_t word = WordAt(data) + WordAt(sets.of);
    Codes codes;
    std::memcpy(codes.of, &word, 8);
    return codes;
}

// The largest weighted sum of a modulo-10 check character worked out here:
// 48 digits (the most CheckCharacter takes) of 9, half of them weighing 3.
constexpr unsigned kMostWeightedSum = 24 * 27 + 24 * 9;

// The modulo-10 check character of every weighted sum, by the sum: a look-up
// where the remainder took a multiplication and more on the way to the check
// character's pattern.
struct CheckCharacterTable {
    uint8_t of[kMostWeightedSum + 1];
};

constexpr CheckCharacterTable MakeCheckCharacters() {
    CheckCharacterTable table{};
    for (unsigned sum = 0; sum <= kMostWeightedSum; ++sum)
        table.of[sum] = static_cast<uint8_t>('0' + (10 - sum % 10) % 10);
    return table;
}

inline constexpr CheckCharacterTable kCheckCharacters = MakeCheckCharacters();

// The modulo-10 check character of digits whose weighted sum is `sum`.
KIVBCD_INLINE uint8_t CheckOfSum(unsigned sum) { return kCheckCharacters.of[sum]; }

// Per count of characters beyond the word's start (0 to 8), 0xFF in the
// bytes of the characters, and the bytes weighing 3 in a modulo-10 check
// character: every second one from the last back, whose index is odd where
// the count is even (a word starts at an even index).
struct CheckMasks {
    Bytes counted[9];
    Bytes tripled[2];  // by count % 2
};

constexpr CheckMasks MakeCheckMasks() {
    CheckMasks masks{};
    for (int n = 0; n <= 8; ++n)
        for (int i = 0; i < n; ++i) masks.counted[n].of[i] = 0xFF;
    for (int i = 0; i < 8; ++i) masks.tripled[i % 2 == 0 ? 1 : 0].of[i] = 0xFF;
    return masks;
}

inline constexpr CheckMasks kCheckMasks = MakeCheckMasks();

// The sum of the `count` digits at `digits` (1 to 48, checked; readable to
// DigitRoom(count)), those in the bytes of `tripled` weighing 3, the others
// 1. A word of eight at a time: their values, those weighing 3 doubled once
// more (27 at most), summed as bytes.
KIVBCD_INLINE unsigned WeightedSum(const uint8_t* digits, int count, const Bytes& tripled) {
    const uint64_t triples = WordAt(tripled.of);
    unsigned sum = 0;
    for (int i = 0; i < count; i += 8) {
        const int n = count - i < 8 ? count - i : 8;
        uint64_t values = WordAt(digits + i) & WordAt(kCheckMasks.counted[n].of) & kDigitValues;
        values += (values & triples) << 1;
        sum += ByteSum(values);
    }
    return sum;
}

// The modulo-10 check character of the `count` digits at `digits`: weight 3
// on the last and on every second one before it, weight 1 on the others:
// from the digits themselves, which took fewer instructions than from
// CopyDigits' even and odd sums (bench/README.md).
KIVBCD_INLINE uint8_t CheckCharacter(const uint8_t* digits, int count) {
    return CheckOfSum(WeightedSum(digits, count, kCheckMasks.tripled[count % 2]));
}

// Copies `count` data digits to `text` and appends their check character;
// false when one of them is not a digit.
KIVBCD_INLINE bool CopyWithCheckCharacter(const uint8_t* data, int count, uint8_t* text) {
    DigitSums sums;  // unused: CheckCharacter weighs the digits itself
    if (!CopyDigits(data, count, text, sums)) return false;
    text[count] = CheckCharacter(data, count);
    return true;
}

// Appends `count` characters to the text that SetText began. The digits of
// a text are copied from the data, not from a copy of it just stored a word
// at a time next to the check character: reading that back spans stores the
// processor cannot forward and waits for them.
template <class R>
KIVBCD_INLINE void AppendText(R& r, const uint8_t* chars, int count) {
    std::memcpy(r.text + r.textLength, chars, static_cast<size_t>(count));
    r.textLength = static_cast<decltype(r.textLength)>(r.textLength + count);
}

// Which bars a row of a UPC-A or EAN-13 symbol holds.
enum class Bars : uint8_t {
    kAll,                   // the whole symbol
    kGuards,                // the three guards (EAN-13 companion row)
    kGuardsAndOuterDigits,  // and the first and last character (UPC-A companion row)
};

// Draws the 95 modules of a UPC-A or EAN-13 symbol: the six characters of
// the `left` codes, the six `right` characters in set R, between the normal
// and centre guards. Every character must be a digit.
template <Bars kBars>
KIVBCD_INLINE void PutUpcEanSymbol(RowWriter& row, const Codes& left, const uint8_t* right) {
    const auto drawn = [](int character) {
        if (kBars == Bars::kAll) return true;
        return kBars == Bars::kGuardsAndOuterDigits && (character == 0 || character == 11);
    };
    row.PutPattern(kNormalGuard);
    for (int k = 0; k < 6; ++k) row.PutPattern(kCharacters.of[drawn(k) ? left.of[k] : kLightCode]);
    row.PutPattern(kCentreGuard);
    for (int k = 0; k < 6; ++k)
        row.PutPattern(kCharacters.of[drawn(6 + k) ? Code(right[k], kSetR) : kLightCode]);
    row.PutPattern(kNormalGuard);
}

}  // namespace kivbcd::ean
