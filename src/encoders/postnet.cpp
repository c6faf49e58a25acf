// POSTNET (USPS): five bars per digit, two of them full (tall) bars, between
// a full frame bar at each end, with a check digit that brings the digit sum
// to a multiple of 10. Rendered as two rows: the full bars alone (protocol 9)
// and every bar (137); a bar dark only in the second row is a half bar.
// Bars and spaces are 4 dots each whatever the width setting.
#include "core/render.h"
#include "core/row.h"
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

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// The digit that makes the sum of all digits a multiple of 10.
uint8_t CheckDigit(const uint8_t* digits, int count) {
    int16_t sum = 0;
    for (int i = 0; i < count; ++i) sum = static_cast<int16_t>(sum + (digits[i] - '0'));
    const auto rest = static_cast<int16_t>(sum % 10);
    return static_cast<uint8_t>(rest == 0 ? '0' : '0' + 10 - rest);
}

// Lays out text and width; false when the data is not all digits or the
// text would not fit.
bool PrepareText(const BcdBarcode& r, int16_t length, uint8_t* text, int& textLength) {
    textLength = length + 1;
    if (!FitsText(textLength)) return false;
    for (int i = 0; i < length; ++i) {
        if (!IsDigit(r.data[i])) return false;
        text[i] = r.data[i];
    }
    text[length] = CheckDigit(r.data, length);
    return true;
}

int16_t SymbolWidth(int textLength) {
    return static_cast<int16_t>((kBarsPerDigit * textLength + kFrameBars) * (kBarDots + kSpaceDots));
}

// One bar position: a bar, dark or light, and its space.
int16_t PutBar(BcdBarcode& r, int16_t position, bool dark) {
    PutDots(r, kBarDots, position, dark ? 0 : 1);
    PutDots(r, kSpaceDots, static_cast<int16_t>(position + kBarDots), 1);
    return static_cast<int16_t>(position + kBarDots + kSpaceDots);
}

}  // namespace

bool EncodePostnet(BcdBarcode& r, int16_t length) {
    uint8_t text[BCD_TEXT_SIZE] = {};
    int textLength = 0;
    if (!PrepareText(r, length, text, textLength)) return false;

    BeginRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength), SymbolWidth(textLength));
    int16_t position = PutBar(r, 0, true);
    for (int i = 0; i < textLength; ++i) {
        const uint8_t full = kDigits[text[i] - '0'];
        for (int bar = 0; bar < kBarsPerDigit; ++bar)
            position = PutBar(r, position, ((full >> bar) & 1) != 0);
    }
    position = PutBar(r, position, true);
    PadRow(r, position);
    return true;
}

bool EncodePostnetBars(BcdBarcode& r, int16_t length) {
    uint8_t text[BCD_TEXT_SIZE] = {};
    int textLength = 0;
    if (!PrepareText(r, length, text, textLength)) return false;

    BeginRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength), SymbolWidth(textLength));
    int16_t position = 0;
    for (int bar = 0; bar < kBarsPerDigit * textLength + kFrameBars; ++bar)
        position = PutBar(r, position, true);
    PadRow(r, position);
    return true;
}

}  // namespace kivbcd
