// The dot row of a BcdBarcode and the element width rule.
//
// Dot k of the finished row is bit (k % 8) of byte (k / 8), least significant
// bit first, 1 dark. Each dot enters its byte from the top: the byte shifts
// right by one and a dark dot sets bit 7, so after eight dots the first one
// sits in bit 0. Encoders append dots strictly left to right, passing the
// running position (dots written so far) to every call.
#pragma once

#include <cstdint>

#include "kivbcd.h"

namespace kivbcd {

constexpr int kRowDots = BCD_IMAGE_SIZE * 8;

// Appends `count` dots, dark when `light` is 0. Nothing is written for a
// count of 0 or less, a negative position, or dots beyond the end of the row.
void PutDots(BcdBarcode& barcode, int16_t count, int16_t position, int16_t light);

// Appends `count` elements of `elementWidth` dots each, coloured by `bits`
// least significant bit first (1 dark); elements after the eighth are light.
// Returns position + count * elementWidth.
int16_t PutPattern(BcdBarcode& barcode, int16_t count, int16_t position, int16_t elementWidth,
                   uint8_t bits);

// Appends light dots up to the next multiple of 8.
void PadRow(BcdBarcode& barcode, int16_t position);

// Narrow element (wide 0) or wide element width in dots.
constexpr int16_t ElementWidth(int16_t wide, int16_t widthIndex, int16_t ratio) {
    const auto narrow = static_cast<int16_t>(widthIndex + 2);
    if (wide == 0) return narrow;
    if (ratio == 1) return narrow == 3 ? int16_t{8} : static_cast<int16_t>(5 * narrow / 2);
    if (ratio == 2) return static_cast<int16_t>(2 * narrow);
    return static_cast<int16_t>(3 * narrow);
}

}  // namespace kivbcd

namespace kivbcd {

// Appends `elements` elements alternating dark and light, the first dark,
// each wide when its bit of `wideBits` is set (first element in bit 0).
// Returns the new position.
inline int16_t PutWideNarrow(BcdBarcode& barcode, int16_t position, uint16_t wideBits, int elements,
                             int16_t narrow, int16_t wide) {
    for (int i = 0; i < elements; ++i) {
        const int16_t width = ((wideBits >> i) & 1) != 0 ? wide : narrow;
        PutDots(barcode, width, position, static_cast<int16_t>(i & 1));
        position = static_cast<int16_t>(position + width);
    }
    return position;
}

// A pattern written as the standards print them, one character per element
// ('1' wide, '0' narrow), folded into a bit mask with the first element in
// bit 0.
constexpr uint16_t WideMask(const char* elements) {
    uint16_t mask = 0;
    for (int i = 0; elements[i] != '\0'; ++i)
        if (elements[i] == '1') mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

}  // namespace kivbcd
