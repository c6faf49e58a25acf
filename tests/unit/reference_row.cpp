#include "reference_row.h"

namespace kivbcd::testing {

namespace {

// `n` dots (1..8) of one colour entering a byte from the top.
constexpr uint8_t Enter(uint8_t byte, int n, bool dark) {
    const unsigned shifted = n >= 8 ? 0u : static_cast<unsigned>(byte) >> n;
    const unsigned top = dark ? (0xFFu << (8 - n)) & 0xFFu : 0u;
    return static_cast<uint8_t>(shifted | top);
}

}  // namespace

void PutDots(BcdBarcode& barcode, int16_t count, int16_t position, int16_t light) {
    if (count <= 0 || position < 0) return;
    int index = position / 8;
    const int phase = position % 8;
    int remaining = count;
    const bool dark = light == 0;
    uint8_t* const row = barcode.image;

    if (phase != 0) {  // finish the partly filled byte
        const int n = remaining < 8 - phase ? remaining : 8 - phase;
        if (index >= BCD_IMAGE_SIZE) return;
        row[index] = Enter(row[index], n, dark);
        remaining -= n;
        if (remaining == 0) return;
        ++index;
    }
    const uint8_t whole = dark ? 0xFF : 0x00;
    for (; remaining >= 8; remaining -= 8, ++index) {
        if (index >= BCD_IMAGE_SIZE) return;
        row[index] = whole;
    }
    if (remaining > 0 && index < BCD_IMAGE_SIZE) row[index] = Enter(row[index], remaining, dark);
}

int16_t PutPattern(BcdBarcode& barcode, int16_t count, int16_t position, int16_t elementWidth,
                   uint8_t bits) {
    for (int16_t i = 0; i < count; ++i) {
        PutDots(barcode, elementWidth, position, static_cast<int16_t>((bits & 1) == 0));
        position = static_cast<int16_t>(position + elementWidth);
        bits = static_cast<uint8_t>(bits >> 1);
    }
    return position;
}

void PadRow(BcdBarcode& barcode, int16_t position) {
    const int r = position % 8;
    if (r != 0) PutDots(barcode, static_cast<int16_t>(8 - r), position, 1);
}

}  // namespace kivbcd::testing
