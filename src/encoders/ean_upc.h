// What the EAN/UPC family shares (ISO/IEC 15420): the module patterns of the
// guards, the digit sets L, G and R, the EAN-13 first-digit parity and the
// modulo-10 check character. UPC-A, EAN-13, EAN-8, UPC-E and the EAN-13
// add-on symbols are all drawn from these.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/row.h"
#include "kivbcd.h"

namespace kivbcd::ean {

// A pattern as the standard prints it, one character per module ('1' dark),
// folded into a byte with the first module in bit 0. Up to 8 modules.
constexpr uint8_t Modules(const char* modules) {
    unsigned mask = 0;
    for (int i = 0; modules[i] != '\0'; ++i)
        if (modules[i] == '1') mask |= 1u << i;
    return static_cast<uint8_t>(mask);
}

// A row of a parity table as the standard prints it, one set letter per
// character ('G', the even set, is a 1), first character in bit 0.
constexpr uint8_t ParityRow(const char* sets) {
    unsigned mask = 0;
    for (int i = 0; sets[i] != '\0'; ++i)
        if (sets[i] == 'G') mask |= 1u << i;
    return static_cast<uint8_t>(mask);
}

constexpr int16_t kGuardModules = 3;
constexpr int16_t kCentreGuardModules = 5;
constexpr int16_t kCharacterModules = 7;
constexpr int16_t kUpcEanModules = 95;  // UPC-A and EAN-13

constexpr uint8_t kNormalGuard = Modules("101");
constexpr uint8_t kCentreGuard = Modules("01010");

enum DigitSet : uint8_t { kSetL = 0, kSetG = 1, kSetR = 2 };

// ISO/IEC 15420 symbol character table: per digit its pattern in set L (odd
// parity), set G (even parity) and set R (right half).
constexpr uint8_t kDigitSets[10][3] = {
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

constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

constexpr bool AllDigits(const uint8_t* chars, int count) {
    for (int i = 0; i < count; ++i)
        if (!IsDigit(chars[i])) return false;
    return true;
}

// The 7-module pattern of a digit character in one set; a byte that is not a
// digit has none and gives an all-light pattern (encoders refuse it first).
constexpr uint8_t DigitPattern(uint8_t c, DigitSet set) {
    return IsDigit(c) ? kDigitSets[c - '0'][set] : uint8_t{0};
}

// The digit characters of every set expanded to dots, for the module widths
// at which a character fits one 64-bit word (7 x 9 = 63 dots); indexed by
// width, set and digit. Derived from kDigitSets.
constexpr int kMaxExpandedWidth = 9;

struct CharacterDots {
    uint64_t dots[kMaxExpandedWidth + 1][3][10];
};

constexpr CharacterDots ExpandCharacters() {
    CharacterDots table{};
    for (int width = 1; width <= kMaxExpandedWidth; ++width)
        for (int set = 0; set < 3; ++set)
            for (int digit = 0; digit < 10; ++digit)
                for (int m = 0; m < kCharacterModules; ++m)
                    if (((kDigitSets[digit][set] >> m) & 1) != 0)
                        table.dots[width][set][digit] |= (~uint64_t{0} >> (64 - width))
                                                         << (m * width);
    return table;
}

inline constexpr CharacterDots kCharacterDots = ExpandCharacters();

// PutDigit for the wider modules, module by module; it takes and gives back
// the writer by value, so that PutDigit keeps it in registers.
RowWriter PutDigitModules(RowWriter row, int16_t narrow, uint8_t c, DigitSet set);

// Draws a digit character in one set at a module width of `narrow` dots; a
// byte that is not a digit is drawn all light (encoders refuse it first).
KIVBCD_ALWAYS_INLINE void PutDigit(RowWriter& row, int16_t narrow, uint8_t c, DigitSet set) {
    if (narrow >= 1 && narrow <= kMaxExpandedWidth && IsDigit(c))
        row.Append(kCharacterDots.dots[narrow][set][c - '0'], kCharacterModules * narrow);
    else
        row = PutDigitModules(row, narrow, c, set);
}

// Draws `count` digit characters, the k-th in set `setOf(k)`: two to a word
// from the expanded characters when they fit one, module by module at the
// wider modules. Every byte must be a digit (the encoders check the data
// before they draw).
template <typename SetOfCharacter>
KIVBCD_ALWAYS_INLINE void PutDigits(RowWriter& row, int16_t narrow, const uint8_t* chars, int count,
                                    SetOfCharacter setOf) {
    if (narrow < 1 || narrow > kMaxExpandedWidth) {
        for (int k = 0; k < count; ++k) row = PutDigitModules(row, narrow, chars[k], setOf(k));
        return;
    }
    const uint64_t* const sets = kCharacterDots.dots[narrow][0];  // 10 digits per set
    const auto dots = [sets, chars, setOf](int k) {
        return sets[10 * setOf(k) + (chars[k] - '0')];
    };
    const int width = kCharacterModules * narrow;
    int k = 0;
    if (2 * width <= 64)
        for (; k + 2 <= count; k += 2) row.Append(dots(k) | dots(k + 1) << width, 2 * width);
    for (; k < count; ++k) row.Append(dots(k), width);
}

// A character position left light (the companion rows).
inline void PutLightCharacter(RowWriter& row, int16_t narrow) {
    row.Dots(kCharacterModules * narrow, false);
}

// The set of the k-th character (bit k) of a parity row.
constexpr DigitSet SetOf(uint8_t parityRow, int k) {
    return ((parityRow >> k) & 1) != 0 ? kSetG : kSetL;
}

// Modulo-10 check character over `count` characters: weight 3 on the last
// and on every second one before it, weight 1 on the others. Defined for any
// byte (contribution byte - '0'); a negative sum gives one of ';' to 'C'.
constexpr uint8_t CheckCharacter(const uint8_t* chars, int count) {
    int sum3 = 0;
    int sum1 = 0;
    for (int i = count - 1; i >= 0; i -= 2) sum3 += chars[i] - '0';
    for (int i = count - 2; i >= 0; i -= 2) sum1 += chars[i] - '0';
    const int r = (3 * sum3 + sum1) % 10;
    return static_cast<uint8_t>(r == 0 ? '0' : 58 - r);
}

// Up to eight characters as the bytes of a word, in memory order; the
// bytes beyond `count` are '0' (a digit of value 0).
inline uint64_t CharacterWord(const uint8_t* chars, int count) {
    uint64_t word = 0x3030303030303030;
    std::memcpy(&word, chars, static_cast<size_t>(count));
    return word;
}

// True when every byte of the word is a digit: its high nibble is 3, and
// adding 6 leaves it 3 (no carry out of a low nibble above 9).
constexpr bool AllDigitBytes(uint64_t word) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kThrees = 0x3030303030303030;
    return (word & kHigh) == kThrees && ((word + 0x0606060606060606) & kHigh) == kThrees;
}

// The sum of the four 16-bit lanes of a word (each lane small).
constexpr unsigned LaneSum(uint64_t lanes) {
    return static_cast<unsigned>((lanes * 0x0001000100010001) >> 48);
}

// Copies `count` (up to 16) data characters to `text` and appends their
// check character, as CheckCharacter weighs them; false when one of them
// is not a digit. Eight characters at a time, as the bytes of a word.
inline bool CopyWithCheckCharacter(const uint8_t* data, int count, uint8_t* text) {
    const int first = count < 8 ? count : 8;
    const uint64_t low = CharacterWord(data, first);
    const uint64_t high = CharacterWord(data + first, count - first);
    if (!AllDigitBytes(low) || !AllDigitBytes(high)) return false;
    std::memcpy(text, data, static_cast<size_t>(count));

    // The digit values, two apart by the parity of their index.
    constexpr uint64_t kZeros = 0x3030303030303030;
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    const uint64_t values[2] = {low - kZeros, high - kZeros};
    unsigned even = LaneSum((values[0] & kEvenBytes) + (values[1] & kEvenBytes));
    unsigned odd = LaneSum(((values[0] >> 8) & kEvenBytes) + ((values[1] >> 8) & kEvenBytes));
    if constexpr (std::endian::native == std::endian::big) std::swap(even, odd);

    const unsigned sum = count % 2 == 0 ? 3 * odd + even : 3 * even + odd;
    const unsigned rest = sum % 10;
    text[count] = static_cast<uint8_t>('0' + (rest == 0 ? 0 : 10 - rest));
    return true;
}

// Which bars a row of a UPC-A or EAN-13 symbol holds.
enum class Bars : uint8_t {
    kAll,                   // the whole symbol
    kGuards,                // the three guards (EAN-13 companion row)
    kGuardsAndOuterDigits,  // and the first and last character (UPC-A companion row)
};

// Draws the 95 modules of a UPC-A or EAN-13 symbol: the six `left`
// characters in the sets of `leftParity`, the six `right` characters in set
// R, between the normal and centre guards. Every character must be a digit.
KIVBCD_ALWAYS_INLINE void PutUpcEanSymbol(RowWriter& row, int16_t narrow, const uint8_t* left,
                                          uint8_t leftParity, const uint8_t* right, Bars bars) {
    const auto drawn = [bars](int character) {
        if (bars == Bars::kAll) return true;
        return bars == Bars::kGuardsAndOuterDigits && (character == 0 || character == 11);
    };
    row.Modules(kNormalGuard, kGuardModules, narrow);
    if (bars == Bars::kAll) {
        PutDigits(row, narrow, left, 6, [leftParity](int k) { return SetOf(leftParity, k); });
        row.Modules(kCentreGuard, kCentreGuardModules, narrow);
        PutDigits(row, narrow, right, 6, [](int) { return kSetR; });
        row.Modules(kNormalGuard, kGuardModules, narrow);
        return;
    }
    for (int k = 0; k < 6; ++k) {
        if (drawn(k))
            PutDigit(row, narrow, left[k], SetOf(leftParity, k));
        else
            PutLightCharacter(row, narrow);
    }
    row.Modules(kCentreGuard, kCentreGuardModules, narrow);
    for (int k = 0; k < 6; ++k) {
        if (drawn(6 + k))
            PutDigit(row, narrow, right[k], kSetR);
        else
            PutLightCharacter(row, narrow);
    }
    row.Modules(kNormalGuard, kGuardModules, narrow);
}


}  // namespace kivbcd::ean
