// Interleaved 2 of 5 (ISO/IEC 16390): digits in pairs, the first of a pair in
// the five bars and the second in the five spaces between them, two of each
// five wide. BCD_ITF adds the weight-3 modulo-10 check digit on request;
// BCD_ITF_SUM always adds the plain digit sum modulo 10 and is always 3:1.
#include "core/render.h"
#include "core/row.h"
#include "encoders/digits.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int kDigitElements = 5;
constexpr int kWideElements = 2;  // of each digit

// ISO/IEC 16390 digit patterns, indexed by digit; 1 for a wide element.
constexpr uint16_t kDigits[10] = {
    WideMask("00110"), WideMask("10001"), WideMask("01001"), WideMask("11000"),  // 0 1 2 3
    WideMask("00101"), WideMask("10100"), WideMask("01100"), WideMask("00011"),  // 4 5 6 7
    WideMask("10010"), WideMask("01010"),                                        // 8 9
};

// Start: narrow bar, narrow space, narrow bar, narrow space.
constexpr uint16_t kStart = WideMask("0000");
constexpr int kStartElements = 4;
// Stop: wide bar, narrow space, narrow bar.
constexpr uint16_t kStop = WideMask("100");
constexpr int kStopElements = 3;

int16_t DigitValue(uint8_t c) { return static_cast<int16_t>(c - '0'); }

uint8_t DigitChar(unsigned value) { return static_cast<uint8_t>('0' + value); }

// Modulo 10 with weight 3 on the even positions of the text (counted from
// the leading zero), 1 on the odd ones; the complement is the check digit.
uint8_t WeightedCheck(const DigitSums& sums, bool leadingZero) {
    const unsigned sum = leadingZero ? 3 * sums.odd + sums.even : 3 * sums.even + sums.odd;
    return DigitChar((10 - sum % 10) % 10);
}

// The plain sum of the digits modulo 10, not complemented.
uint8_t SumCheck(const DigitSums& sums) { return DigitChar(sums.All() % 10); }

// Bars from the first digit of the pair, spaces from the second.
constexpr uint16_t InterleavePair(int barDigit, int spaceDigit) {
    const uint16_t bars = kDigits[barDigit];
    const uint16_t spaces = kDigits[spaceDigit];
    uint16_t mask = 0;
    for (int i = 0; i < kDigitElements; ++i) {
        mask = static_cast<uint16_t>(mask | (((bars >> i) & 1u) << (2 * i)));
        mask = static_cast<uint16_t>(mask | (((spaces >> i) & 1u) << (2 * i + 1)));
    }
    return mask;
}

// Every pair interleaved ahead of time, indexed by the two digits.
struct Pairs {
    uint16_t wideBits[10][10];
};

constexpr Pairs InterleaveAllPairs() {
    Pairs pairs{};
    for (int bar = 0; bar < 10; ++bar)
        for (int space = 0; space < 10; ++space) pairs.wideBits[bar][space] = InterleavePair(bar, space);
    return pairs;
}

constexpr Pairs kPairs = InterleaveAllPairs();
// 1 (10001) in the bars and 2 (01001) in the spaces, first element in bit 0.
static_assert(kPairs.wideBits[1][2] == 0b1100001001);

}  // namespace

bool EncodeItf(BcdBarcode& r, int16_t length, int16_t protocol) {
    const bool digitSum = protocol == BCD_ITF_SUM;
    const bool withCheck = digitSum || r.checkDigit != 0;
    const int checkCount = withCheck ? 1 : 0;
    const int leadingZero = (length + checkCount) % 2;
    const int textLength = leadingZero + length + checkCount;
    if (!FitsText(textLength)) return false;
    uint8_t text[BCD_TEXT_SIZE];
    text[0] = '0';  // the leading zero, or the first digit
    DigitSums sums;
    if (!CopyDigits(r.data, length, text + leadingZero, sums)) return false;

    const int16_t ratio = digitSum ? int16_t{0} : r.ratio;
    const int16_t narrow = ElementWidth(0, r.widthIndex, ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, ratio);
    const int32_t dots = 6 * narrow + wide + textLength * (3 * narrow + 2 * wide);
    if (!FitsWideNarrowRow(narrow, wide, dots)) return false;
    if (withCheck)
        text[textLength - 1] = digitSum ? SumCheck(sums) : WeightedCheck(sums, leadingZero != 0);

    const WideNarrowWidths widths(narrow, wide);
    RowWriter row = StartRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength), static_cast<int16_t>(dots));
    row.WideNarrow(kStart, kStartElements, widths);
    const auto pairBits = [&text](int pair) {
        return kPairs.wideBits[DigitValue(text[2 * pair])][DigitValue(text[2 * pair + 1])];
    };
    row.WideNarrowCharacters(textLength / 2, 2 * kDigitElements, 2 * kWideElements, widths,
                             pairBits);
    row.WideNarrow(kStop, kStopElements, widths);
    row.Finish();
    return true;
}

}  // namespace kivbcd
