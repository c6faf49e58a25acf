// POSTNET (USPS): five bars per digit, two of them full (tall) bars, between
// a full frame bar at each end, with a check digit that brings the digit sum
// to a multiple of 10. Rendered as two rows: the full bars alone (protocol 9)
// and every bar (137); a bar dark only in the second row is a half bar.
// Bars and spaces are 4 dots each whatever the width setting.
#include "core/render.h"
#include "core/row.h"
#include "encoders/digits.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int16_t kBarDots = 4;
constexpr int16_t kSpaceDots = 4;
constexpr int kBarsPerDigit = 5;
constexpr int kFrameBars = 2;

// A digit's bars as the USPS table prints them, '1' a full bar, '0' a half
// bar; first bar in bit 0.
constexpr uint8_t FullBars(const char* bars) { return static_cast<uint8_t>(WideMask(bars)); }

// USPS POSTNET table: bar weights 7 4 2 1 0, the full bars add up to the
// digit, and 0 takes 7 + 4.
constexpr uint8_t kDigits[10] = {
    FullBars("11000"), FullBars("00011"), FullBars("00101"), FullBars("00110"),  // 0 1 2 3
    FullBars("01001"), FullBars("01010"), FullBars("01100"), FullBars("10001"),  // 4 5 6 7
    FullBars("10010"), FullBars("10100"),                                        // 8 9
};

// The digit that makes the sum of all digits a multiple of 10.
uint8_t CheckDigit(const DigitSums& sums) {
    const unsigned rest = sums.All() % 10;
    return static_cast<uint8_t>('0' + (rest == 0 ? 0 : 10 - rest));
}

// Lays out text and width; false when the data is not all digits or the
// text would not fit.
bool PrepareText(const BcdBarcode& r, int16_t length, uint8_t* text, int& textLength) {
    textLength = length + 1;
    if (!FitsText(textLength)) return false;
    DigitSums sums;
    if (!CopyDigits(r.data, length, text, sums)) return false;
    text[length] = CheckDigit(sums);
    return true;
}

int16_t SymbolWidth(int textLength) {
    return static_cast<int16_t>((kBarsPerDigit * textLength + kFrameBars) * (kBarDots + kSpaceDots));
}

// One bar position: a bar, dark or light, and its space, first dot in bit 0.
constexpr int kBarPositionDots = kBarDots + kSpaceDots;
constexpr uint64_t kDarkBar = (uint64_t{1} << kBarDots) - 1;

void PutBar(RowWriter& row, bool dark) { row.Append(dark ? kDarkBar : 0, kBarPositionDots); }

// The five bar positions of every digit expanded to dots (40, first dot in
// bit 0), the full bars alone and every bar; derived from kDigits.
constexpr int kDigitDots = kBarsPerDigit * kBarPositionDots;

struct DigitDots {
    uint64_t fullBars[10];
    uint64_t allBars;
};

constexpr DigitDots ExpandDigits() {
    DigitDots expanded{};
    for (int bar = 0; bar < kBarsPerDigit; ++bar) {
        expanded.allBars |= kDarkBar << (bar * kBarPositionDots);
        for (int d = 0; d < 10; ++d)
            if (((kDigits[d] >> bar) & 1) != 0)
                expanded.fullBars[d] |= kDarkBar << (bar * kBarPositionDots);
    }
    return expanded;
}

constexpr DigitDots kDigitDotsTable = ExpandDigits();
static_assert(kDigitDotsTable.fullBars[1] == 0x0F0F000000);  // 1: half, half, half, full, full

// Either row: the frame bars, then the bars of every digit, the full bars
// alone or every bar.
bool EncodePostnetRow(BcdBarcode& r, int16_t length, bool everyBar) {
    uint8_t text[BCD_TEXT_SIZE];
    int textLength = 0;
    if (!PrepareText(r, length, text, textLength)) return false;

    RowWriter row = StartRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength), SymbolWidth(textLength));
    PutBar(row, true);
    for (int i = 0; i < textLength; ++i)
        row.Append(everyBar ? kDigitDotsTable.allBars : kDigitDotsTable.fullBars[text[i] - '0'],
                   kDigitDots);
    PutBar(row, true);
    row.Finish();
    return true;
}

}  // namespace

bool EncodePostnet(BcdBarcode& r, int16_t length) { return EncodePostnetRow(r, length, false); }

bool EncodePostnetBars(BcdBarcode& r, int16_t length) { return EncodePostnetRow(r, length, true); }

}  // namespace kivbcd
