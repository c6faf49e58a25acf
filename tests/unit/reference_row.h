// The reference the row writer is tested against: the dot row built one dot
// at a time. Each dot enters its byte from the top: the byte shifts right by
// one and a dark dot sets bit 7, so after eight dots the first one sits in
// bit 0. Calls come left to right, each with the running position (dots
// written so far), and PadRow makes the last byte whole.
#pragma once

#include <cstdint>

#include "kivbcd.h"

namespace kivbcd::testing {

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

}  // namespace kivbcd::testing
