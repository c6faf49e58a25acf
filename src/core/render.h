// The rendering entry and what every encoder shares with it.
//
// A symbol is rendered whole or not at all. An encoder first works out
// everything it needs from the data (text, widths, symbol values) in locals
// and returns its Refusal, before touching the record, when the symbol cannot
// be drawn: a text longer than the record holds, a character it has no
// pattern for, or more dots than the row has (checked in that order). Only
// then does it call StartRow and write the record.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/element_width.h"
#include "core/row_writer.h"
#include "kivbcd.h"
#include "kivbcd/refusal.h"

namespace kivbcd {

constexpr int16_t kMaxDataLength = BCD_DATA_SIZE;

bool CheckProtocol(int32_t protocol);

// Renders the record (Refusal::kNone); any other result leaves it unchanged
// byte for byte.
Refusal GetBarcode(BcdBarcode& barcode);

// The point of no return for an encoder: stores the lowered length and
// starts the row, in modules of `moduleDots` dots gathered in `modules`. The
// writer writes every byte of the row, so the row is not cleared first.
inline RowWriter StartRow(BcdBarcode& barcode, int16_t length, int moduleDots,
                          RowWriter::Modules& modules) {
    barcode.length = length;
    return RowWriter(barcode, moduleDots, modules);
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
