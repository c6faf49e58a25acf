// Code 39 (ISO/IEC 16388): nine elements per character, five bars and four
// spaces, three of them wide; a narrow light gap after every character.
#include "encoders/code39.h"

#include "core/render.h"
#include "core/row.h"
#include "encoders/byte_table.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

constexpr uint8_t kStartStop = '*';
constexpr int kElements = 9;
constexpr int kWideElements = 3;

// ISO/IEC 16388 character table, indexed by value; bar, space, bar, ...,
// 1 for a wide element.
constexpr uint16_t kPatterns[44] = {
    WideMask("000110100"), WideMask("100100001"), WideMask("001100001"),  // 0 1 2
    WideMask("101100000"), WideMask("000110001"), WideMask("100110000"),  // 3 4 5
    WideMask("001110000"), WideMask("000100101"), WideMask("100100100"),  // 6 7 8
    WideMask("001100100"), WideMask("100001001"), WideMask("001001001"),  // 9 A B
    WideMask("101001000"), WideMask("000011001"), WideMask("100011000"),  // C D E
    WideMask("001011000"), WideMask("000001101"), WideMask("100001100"),  // F G H
    WideMask("001001100"), WideMask("000011100"), WideMask("100000011"),  // I J K
    WideMask("001000011"), WideMask("101000010"), WideMask("000010011"),  // L M N
    WideMask("100010010"), WideMask("001010010"), WideMask("000000111"),  // O P Q
    WideMask("100000110"), WideMask("001000110"), WideMask("000010110"),  // R S T
    WideMask("110000001"), WideMask("011000001"), WideMask("111000000"),  // U V W
    WideMask("010010001"), WideMask("110010000"), WideMask("011010000"),  // X Y Z
    WideMask("010000101"), WideMask("110000100"), WideMask("011000100"),  // - . space
    WideMask("010101000"), WideMask("010100010"), WideMask("010001010"),  // $ / +
    WideMask("000101010"), WideMask("010010100"),                         // % *
};

constexpr char kSpecials[] = "-. $/+%*";  // values 36 to 43

constexpr uint8_t ValueOf(uint8_t c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 10);
    for (uint8_t i = 0; kSpecials[i] != '\0'; ++i)
        if (static_cast<uint8_t>(kSpecials[i]) == c) return static_cast<uint8_t>(36 + i);
    return 0;
}

// The value of every byte.
constexpr auto kByteValues = TabulateBytes<uint8_t>(ValueOf);

}  // namespace

uint8_t Code39Value(uint8_t c) { return kByteValues.of[c]; }

uint8_t Code39Char(uint8_t value) {
    if (value < 10) return static_cast<uint8_t>('0' + value);
    if (value < 36) return static_cast<uint8_t>('A' + value - 10);
    if (value < 43) return static_cast<uint8_t>(kSpecials[value - 36]);
    return 0;
}

bool EncodeCode39(BcdBarcode& r, int16_t length) {
    const bool withCheck = r.checkDigit != 0;
    const int textLength = length + (withCheck ? 3 : 2);
    if (!FitsText(textLength)) return false;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    const int16_t wide = ElementWidth(1, r.widthIndex, r.ratio);
    const int32_t perCharacter = 7 * narrow + 3 * wide;  // with its gap
    if (!FitsWideNarrowRow(narrow, wide, textLength * perCharacter)) return false;

    uint8_t text[BCD_TEXT_SIZE];
    text[0] = kStartStop;
    int16_t sum = 0;
    for (int i = 0; i < length; ++i) {
        text[i + 1] = r.data[i];
        sum = static_cast<int16_t>(sum + Code39Value(r.data[i]));
    }
    if (withCheck) text[length + 1] = Code39Char(static_cast<uint8_t>(sum % 43));
    text[textLength - 1] = kStartStop;

    const WideNarrowWidths widths(narrow, wide);
    RowWriter row = StartRow(r, length);
    SetText(r, text, static_cast<int16_t>(textLength),
            static_cast<int16_t>(textLength * perCharacter));
    // Each character with its gap, one more element, narrow and light.
    row.WideNarrowCharacters(textLength, kElements + 1, kWideElements, widths,
                             [&text](int i) { return kPatterns[Code39Value(text[i])]; });
    row.Finish();
    return true;
}

}  // namespace kivbcd
