// Interleaved 2 of 5 (ISO/IEC 16390): digits in pairs, the first of a pair in
// the five bars and the second in the five spaces between them, two of each
// five wide. BCD_ITF adds the weight-3 modulo-10 check digit on request;
// BCD_ITF_SUM always adds the plain digit sum modulo 10 and is always 3:1.
#include <bit>
#include <cstring>

#include "core/render.h"
#include "encoders/byte_table.h"
#include "encoders/digits.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int kDigitElements = 5;
constexpr int kWideElements = 2;  // of each digit

using Digit = ElementPattern<kDigitElements, kWideElements>;
// A pair of digits: the first in the bars, the second in the spaces.
using Pair = ElementPattern<2 * kDigitElements, 2 * kWideElements>;

constexpr Digit E(const char (&elements)[6]) { return Elements<kWideElements>(elements); }

// ISO/IEC 16390 digit patterns, indexed by digit; 1 for a wide element.
constexpr Digit kDigits[10] = {
    E("00110"), E("10001"), E("01001"), E("11000"),  // 0 1 2 3
    E("00101"), E("10100"), E("01100"), E("00011"),  // 4 5 6 7
    E("10010"), E("01010"),                                        // 8 9
};

// Exactly two of the five elements of every digit are wide, so that every
// pair is 6 narrow and 4 wide elements wide.
constexpr bool TwoWideEach() {
    for (const Digit& d : kDigits)
        if (CountOnes(d.wide) != kWideElements) return false;
    return true;
}
static_assert(TwoWideEach());

// Start: narrow bar, narrow space, narrow bar, narrow space.
constexpr ElementPattern<4, 0> kStart = Elements<0>("0000");
// Stop: wide bar, narrow space, narrow bar.
constexpr ElementPattern<3, 1> kStop = Elements<1>("100");
constexpr ElementTable<4, 0, 1> kDrawnStart(&kStart);
constexpr ElementTable<3, 1, 1> kDrawnStop(&kStop);

uint8_t DigitChar(unsigned value) { return static_cast<uint8_t>('0' + value); }

// Modulo 10 with weight 3 on the even positions of the text (counted from
// the leading zero), 1 on the odd ones; the complement is the check digit.
uint8_t WeightedCheck(const DigitSums& sums, bool leadingZero) {
    const unsigned sum = leadingZero ? 3 * sums.odd + sums.even : 3 * sums.even + sums.odd;
    const unsigned rest = sum % 10;
    return DigitChar(rest == 0 ? 0 : 10 - rest);
}

// The plain sum of the digits modulo 10, not complemented.
uint8_t SumCheck(const DigitSums& sums) { return DigitChar(sums.All() % 10); }

// Bars from the first digit of the pair, spaces from the second.
constexpr Pair InterleavePair(int barDigit, int spaceDigit) {
    const uint32_t bars = kDigits[barDigit].wide;
    const uint32_t spaces = kDigits[spaceDigit].wide;
    uint32_t wide = 0;
    for (int i = 0; i < kDigitElements; ++i) {
        wide |= ((bars >> i) & 1u) << (2 * i);
        wide |= ((spaces >> i) & 1u) << (2 * i + 1);
    }
    return {wide};
}

// Every pair interleaved ahead of time, indexed by ten times the bar digit
// plus the space digit.
constexpr auto kPairs = TabulateDigitPairs<Pair>(InterleavePair);
// 1 (10001) in the bars and 2 (01001) in the spaces, first element in bit 0.
static_assert(kPairs.of[12].wide == 0b1100001001);

constexpr ElementTable<10, 2 * kWideElements, 100> kDrawnPairs(kPairs.of);

// The 8 bytes from `from` as a word, the first in its low byte.
uint64_t LoadWord(const uint8_t* from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The values of the pairs of a text of `textLength` digits (even): the
// leading zero when there is one, the `data`, then any check digit, which
// the caller puts in the last pair. Each value is ten times its first digit
// plus its second, worked out eight digits at a time as the bytes of a word:
// the digits in the low byte of each 16-bit lane times ten plus those in its
// high byte, the four lane values then gathered into the word's first four
// bytes. The words are read from the data rather than from the text just
// written, whose bytes (from stores of other sizes) would stall the loads.
// Reads up to textLength rounded up to a multiple of 8 bytes of data; writes
// as many pairs plus 4 (pair by pair from the text took three times the
// instructions: bench/README.md).
void PairValues(const uint8_t* data, int leadingZero, int textLength, uint8_t* pairs) {
    uint64_t word = LoadWord(data) << (8 * leadingZero) | (leadingZero != 0 ? '0' : 0);
    for (int i = 8;; i += 8, pairs += 4) {
        constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FF;
        // '0' to '9' have 0 to 9 in their low four bits; any other byte
        // (past the data) gives a value below 256 all the same.
        const uint64_t digits = word & 0x0F0F0F0F0F0F0F0F;
        uint64_t lanes = 10 * (digits & kLowBytes) + ((digits >> 8) & kLowBytes);
        lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFF;
        detail::StoreLittleEndian(pairs, lanes | lanes >> 16);
        if (i >= textLength) return;
        word = LoadWord(data + i - leadingZero);
    }
}

}  // namespace

template <class R>
Refusal EncodeItf(R& r, int length, ItfCheck check) {
    const bool digitSum = check == ItfCheck::kDigitSum;
    const bool withCheck = digitSum || r.checkDigit != 0;
    const int checkCount = withCheck ? 1 : 0;
    const int leadingZero = (length + checkCount) & 1;  // length is at least 1
    const int textLength = leadingZero + length + checkCount;
    if (!FitsText(textLength, TextSize(r))) return Refusal::kText;
    // The leading zero, the words of CopyDigits.
    uint8_t text[1 + DigitRoom(kTextRoom<R>)];
    text[0] = '0';  // the leading zero, or the first digit
    DigitSums sums;
    if (!CopyDigits(r.data, length, text + leadingZero, sums)) return Refusal::kCharacter;

    const int16_t ratio = digitSum ? int16_t{0} : r.ratio;
    const int16_t narrow = ElementWidth(0, r.widthIndex, ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, ratio);
    const int32_t dots = 6 * narrow + wide + textLength * (3 * narrow + 2 * wide);
    if (!FitsWideNarrowRow(narrow, wide, dots, RowBytes(r))) return Refusal::kRow;
    uint8_t pairs[kTextRoom<R> / 2 + 4];
    PairValues(r.data, leadingZero, textLength, pairs);
    if (withCheck) {
        const uint8_t digit = digitSum ? SumCheck(sums) : WeightedCheck(sums, leadingZero != 0);
        text[textLength - 1] = digit;
        pairs[textLength / 2 - 1] =
            static_cast<uint8_t>(10 * (r.data[length - 1] - '0') + (digit - '0'));
    }

    const ElementModules elements(narrow, wide);
    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, elements.moduleDots, bits);
    SetText(r, text, textLength, dots);
    constexpr uint8_t kOnly = 0;
    row.PutCharacters(kDrawnStart, elements, &kOnly, 1);
    row.PutCharacters(kDrawnPairs, elements, pairs, textLength / 2);
    row.PutCharacters(kDrawnStop, elements, &kOnly, 1);
    row.Finish();
    return Refusal::kNone;
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeItf(R&, int, ItfCheck);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
