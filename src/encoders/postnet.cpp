// POSTNET (USPS): five bars per digit, two of them full (tall) bars, between
// a full frame bar at each end, with a check digit that brings the digit sum
// to a multiple of 10. Rendered as two rows: the full bars alone (protocol 9)
// and every bar (137); a bar dark only in the second row is a half bar.
// Bars and spaces are 4 dots each whatever the width setting.
#include "core/render.h"
#include "encoders/byte_table.h"
#include "encoders/digits.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

// Every bar and every space is one module of 4 dots.
constexpr int16_t kModuleDots = 4;
constexpr int kBarsPerDigit = 5;
constexpr int kFrameBars = 2;

// A digit: five bars, each followed by its space.
using Digit = ModulePattern<2 * kBarsPerDigit>;

// A digit's bars as the USPS table prints them, '1' a full bar, '0' a half
// bar, first bar first: in the row of the full bars alone, a half bar is
// light.
constexpr Digit FullBars(const char (&bars)[kBarsPerDigit + 1]) {
    const uint32_t full = Elements<kBarsPerDigit>(bars).wide;
    uint32_t dark = 0;
    for (int bar = 0; bar < kBarsPerDigit; ++bar) dark |= ((full >> bar) & 1u) << (2 * bar);
    return {dark};
}

// USPS POSTNET table: bar weights 7 4 2 1 0, the full bars add up to the
// digit, and 0 takes 7 + 4.
constexpr Digit kDigits[10] = {
    FullBars("11000"), FullBars("00011"), FullBars("00101"), FullBars("00110"),  // 0 1 2 3
    FullBars("01001"), FullBars("01010"), FullBars("01100"), FullBars("10001"),  // 4 5 6 7
    FullBars("10010"), FullBars("10100"),                                        // 8 9
};
static_assert(kDigits[1].dark == 0b0101000000);  // 1: half, half, half, full, full

// Every digit has two full bars.
constexpr bool TwoFullBarsEach() {
    for (const Digit& d : kDigits)
        if (CountOnes(d.dark) != 2) return false;
    return true;
}
static_assert(TwoFullBarsEach());

// Two digits as one pattern of 20 modules, the first digit first.
using DigitPair = ModulePattern<2 * Digit::kCount>;

constexpr DigitPair Pair(Digit first, Digit second) {
    return {first.dark | second.dark << Digit::kCount};
}

// Every pair of digits by its value, 10 x first + second: the digits are put
// two at a time, fewer puts than one at a time (bench/README.md).
constexpr auto kDigitPairs = TabulateDigitPairs<DigitPair>(
    [](int first, int second) { return Pair(kDigits[first], kDigits[second]); });
static_assert(kDigitPairs.of[10].dark == 0b00000001010101000000);  // 1 then 0, last bar leftmost

// A frame bar and its space (the space after the last frame bar lies beyond
// the symbol and stays light).
constexpr ModulePattern<2> kFrameBar = {0b01};

// The digit that makes the sum of all digits a multiple of 10.
uint8_t CheckDigit(const DigitSums& sums) {
    const unsigned rest = sums.All() % 10;
    return static_cast<uint8_t>('0' + (rest == 0 ? 0 : 10 - rest));
}

int32_t SymbolWidth(int textLength) {
    return (kBarsPerDigit * textLength + kFrameBars) * 2 * kModuleDots;
}

// The row of the full bars: the frame bars around the bars of the digits.
KIVBCD_INLINE void PutFullBars(RowWriter& row, const uint8_t* text, int textLength) {
    row.PutPattern(kFrameBar);
    int i = 0;
    for (; i + 1 < textLength; i += 2)
        row.PutPattern(kDigitPairs.of[10 * text[i] + text[i + 1] - 11 * '0']);
    if (i < textLength) row.PutPattern(kDigits[text[i] - '0']);  // an odd count
    row.PutPattern(kFrameBar);
}

// The row of every bar: `bars` bars, each followed by its space, all one
// string of modules, put a word at a time rather than by digit pairs as the
// other row (bench/README.md).
KIVBCD_INLINE void PutEveryBar(RowWriter& row, int bars) {
    constexpr uint64_t kBarsAndSpaces = 0x5555555555555555;  // first a bar
    int modules = 2 * bars;
    for (; modules > 64; modules -= 64) row.PutModuleBits(&kBarsAndSpaces, 64);
    const uint64_t last = kBarsAndSpaces >> (64 - modules);
    row.PutModuleBits(&last, modules);
}

}  // namespace

template <class R>
Refusal EncodePostnet(R& r, int length, Row which) {
    const int textLength = length + 1;
    if (!FitsText(textLength, TextSize(r))) return Refusal::kText;
    uint8_t text[DigitRoom(kTextRoom<R>)];
    DigitSums sums;
    if (!CopyDigits(r.data, length, text, sums)) return Refusal::kCharacter;
    const int32_t width = SymbolWidth(textLength);
    if (!FitsRow(width, RowBytes(r))) return Refusal::kRow;
    text[length] = CheckDigit(sums);

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, kModuleDots, bits);
    SetText(r, text, textLength, width);
    if (which == Row::kCompanion) {
        PutEveryBar(row, kBarsPerDigit * textLength + kFrameBars);
    } else {
        PutFullBars(row, text, textLength);
    }
    row.Finish();
    return Refusal::kNone;
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodePostnet(R&, int, Row);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
