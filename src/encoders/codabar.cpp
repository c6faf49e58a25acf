// Codabar: seven elements per character, four bars and three spaces, two or
// three of them wide; a narrow light gap after every character. The caller's
// data carries its own start and stop characters.
#include "encoders/codabar.h"

#include "core/render.h"
#include "core/row.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr int kElements = 7;
constexpr int kMostWide = 3;  // the characters from ":" on; the others have two
constexpr uint8_t kFirstThreeWide = 12;  // ":" and every value above it
constexpr int16_t kCheckModulus = 16;

// The standard Codabar character table, indexed by value; bar, space, bar,
// ..., 1 for a wide element.
constexpr uint16_t kPatterns[20] = {
    WideMask("0000011"), WideMask("0000110"), WideMask("0001001"), WideMask("1100000"),  // 0 1 2 3
    WideMask("0010010"), WideMask("1000010"), WideMask("0100001"), WideMask("0100100"),  // 4 5 6 7
    WideMask("0110000"), WideMask("1001000"), WideMask("0001100"), WideMask("0011000"),  // 8 9 - $
    WideMask("1000101"), WideMask("1010001"), WideMask("1010100"), WideMask("0010101"),  // : / . +
    WideMask("0011010"), WideMask("0101001"), WideMask("0001011"), WideMask("0001110"),  // A B C D
};

constexpr char kCharacters[] = "0123456789-$:/.+ABCD";  // values 0 to 19

bool IsThreeWide(uint8_t value) { return value >= kFirstThreeWide; }

// The modulo-16 check value over the values of every data character.
uint8_t CheckValue(int16_t sum) {
    const auto rest = static_cast<int16_t>(sum % kCheckModulus);
    return static_cast<uint8_t>(rest == 0 ? 0 : kCheckModulus - rest);
}

constexpr uint8_t ValueOf(uint8_t c) {
    for (uint8_t v = 0; kCharacters[v] != '\0'; ++v)
        if (static_cast<uint8_t>(kCharacters[v]) == c) return v;
    return 0;
}

// The value of every byte.
constexpr auto kByteValues = TabulateBytes<uint8_t>(ValueOf);

}  // namespace

uint8_t CodabarValue(uint8_t c) { return kByteValues.of[c]; }

uint8_t CodabarChar(uint8_t value) {
    return value < sizeof kCharacters - 1 ? static_cast<uint8_t>(kCharacters[value]) : uint8_t{0};
}

bool EncodeCodabar(BcdBarcode& r, int16_t length) {
    const bool withCheck = r.checkDigit != 0;
    const int textLength = length + (withCheck ? 1 : 0);
    if (!FitsText(textLength)) return false;

    // One pass: the text, the check sum and the characters with three wide
    // elements.
    uint8_t text[BCD_TEXT_SIZE];
    int16_t sum = 0;
    int32_t threeWide = 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t value = CodabarValue(r.data[i]);
        text[i] = r.data[i];
        sum = static_cast<int16_t>(sum + value);
        threeWide += IsThreeWide(value) ? 1 : 0;
    }
    if (withCheck) {
        // The check character goes just before the last (stop) character.
        const uint8_t check = CheckValue(sum);
        text[length] = text[length - 1];
        text[length - 1] = CodabarChar(check);
        threeWide += IsThreeWide(check) ? 1 : 0;
    }

    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, r.ratio);
    // Each character with its gap: seven elements and one narrow.
    const int32_t dots = threeWide * (3 * wide + 5 * narrow) +
                         (textLength - threeWide) * (2 * wide + 6 * narrow);
    if (!FitsWideNarrowRow(narrow, wide, dots)) return false;

    const WideNarrowWidths widths(narrow, wide);
    RowWriter row = StartRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength), static_cast<int16_t>(dots));
    // Each character with its gap, one more element, narrow and light.
    row.WideNarrowCharacters(textLength, kElements + 1, kMostWide, widths,
                             [&text](int i) { return kPatterns[CodabarValue(text[i])]; });
    row.Finish();
    return true;
}

}  // namespace kivbcd
