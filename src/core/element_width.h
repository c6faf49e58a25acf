// The element width rule: the narrow and wide widths in dots that a
// widthIndex and ratio give, and the tests that a symbol fits its row and
// text.
#pragma once

#include <cstdint>

#include "kivbcd.h"

namespace kivbcd {

// The dots of a record's row.
constexpr int kRowDots = BCD_IMAGE_SIZE * 8;

// Narrow element (wide 0) or wide element width in dots.
constexpr int16_t ElementWidth(int16_t wide, int16_t widthIndex, int16_t ratio) {
    const auto narrow = static_cast<int16_t>(widthIndex + 2);
    if (wide == 0) return narrow;
    if (ratio == 1) return narrow == 3 ? int16_t{8} : static_cast<int16_t>(5 * narrow / 2);
    if (ratio == 2) return static_cast<int16_t>(2 * narrow);
    return static_cast<int16_t>(3 * narrow);
}

// The three ratio rules (2.5:1, 2:1, 3:1): every other ratio value reads as 3.
constexpr int16_t kRatioRules[] = {1, 2, 3};

// True when a symbol of `dots` drawn dots fits a row of `rowBytes` bytes (a
// narrow width that wrapped below 1 gives a count of 0 or less, which never
// fits).
constexpr bool FitsRow(int32_t dots, int32_t rowBytes) { return dots > 0 && dots <= 8 * rowBytes; }

// FitsRow for a wide/narrow symbol: both widths must be at least one dot too,
// since a wide width that wrapped in 16 bits can leave a count that fits.
constexpr bool FitsWideNarrowRow(int16_t narrow, int16_t wide, int32_t dots, int32_t rowBytes) {
    return narrow > 0 && wide > 0 && FitsRow(dots, rowBytes);
}

constexpr bool FitsText(int32_t characters, int32_t textSize) {
    return characters >= 0 && characters <= textSize;
}

}  // namespace kivbcd
