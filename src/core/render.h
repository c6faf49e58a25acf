// The rendering entry and what every encoder shares with it.
//
// A symbol is rendered whole or not at all. An encoder first works out
// everything it needs from the data (text, widths, symbol values) in locals
// and returns false, before touching the record, when the symbol cannot be
// drawn: a character it has no pattern for, a text longer than the record
// holds, or more dots than the row has. Only then does it call StartRow and
// write the record.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/row.h"
#include "kivbcd.h"

namespace kivbcd {

constexpr int16_t kMaxDataLength = BCD_DATA_SIZE;

bool CheckProtocol(int32_t protocol);

// Renders the record; false leaves it unchanged byte for byte.
bool GetBarcode(BcdBarcode& barcode);

// True when a symbol of `dots` drawn dots fits the row (a narrow width that
// wrapped below 1 gives a count of 0 or less, which never fits).
constexpr bool FitsRow(int32_t dots) { return dots > 0 && dots <= BCD_IMAGE_SIZE * 8; }

// FitsRow for a wide/narrow symbol: both widths must be at least one dot too,
// since a wide width that wrapped in 16 bits can leave a count that fits.
constexpr bool FitsWideNarrowRow(int16_t narrow, int16_t wide, int32_t dots) {
    return narrow > 0 && wide > 0 && FitsRow(dots);
}

constexpr bool FitsText(int32_t characters) { return characters >= 0 && characters <= BCD_TEXT_SIZE; }

// The point of no return for an encoder that draws through a RowWriter:
// stores the lowered length. The writer writes every byte of the row, so the
// row is not cleared first.
inline RowWriter StartRow(BcdBarcode& barcode, int16_t length) {
    barcode.length = length;
    return RowWriter(barcode);
}

// Writes the human-readable text and the symbol width. Inline, so that a
// text of known length is copied without a call.
inline void SetText(BcdBarcode& barcode, const uint8_t* text, int16_t textLength,
                    int16_t symbolWidth) {
    std::memcpy(barcode.text, text, static_cast<size_t>(textLength));
    barcode.textLength = textLength;
    barcode.symbolWidth = symbolWidth;
}

}  // namespace kivbcd
