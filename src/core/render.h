// The rendering entry and what every encoder shares with it.
//
// A symbol is rendered whole or not at all. An encoder first works out
// everything it needs from the data (text, widths, symbol values) in locals
// and returns its Refusal, before touching the symbol's buffers, when the
// symbol cannot be drawn: a text longer than the text holds, a character it
// has no pattern for, or more dots than the row has (checked in that order).
// Only then does it call StartRow and write the row and the text.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/element_width.h"
#include "core/record.h"
#include "core/row_writer.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"
#include "kivbcd/refusal.h"

namespace kivbcd {

// The data bytes the encoders may read past a request's length: they read
// whole words (up to 8 bytes past the last digit), and the EAN/UPC family
// reads its fixed count of digits whatever the length.
constexpr int kDataSlack = 32;

bool CheckProtocol(int32_t protocol);

// Renders the record (Refusal::kNone); any other result leaves it unchanged
// byte for byte. The record's limits: data lowered to 92 bytes, a row of
// 4096 dots, a text of 48 characters.
Refusal GetBarcode(BcdBarcode& barcode);

// The encoders behind both, for a record of either kind (core/record.h):
// `length` is 1 to 92 for a BcdBarcode (whose text of at most 48 characters
// keeps every read inside its data), 1 to kMaxDataLength for Buffers; the
// widthIndex is 0 or more; the sizes of Buffers are at most kMaxRowBytes and
// kMaxTextLength.
template <class Record>
Refusal Dispatch(Record& record, int length);

// The point of no return for an encoder: stores the length and starts the
// row, in modules of `moduleDots` dots gathered in `bits`. The writer writes
// every byte of the row, so the row is not cleared first.
template <class Record>
using ModuleBitsOf = ModuleBits<kRowRoom<Record>>;

template <class Record>
KIVBCD_INLINE RowWriter StartRow(Record& r, int length, int moduleDots,
                                 ModuleBitsOf<Record>& bits) {
    r.length = static_cast<decltype(r.length)>(length);
    return RowWriter(r.image, RowBytes(r), moduleDots, bits);
}

// Writes the human-readable text and the symbol width. Inline, so that a
// text of known length is copied without a call.
template <class Record>
KIVBCD_INLINE void SetText(Record& r, const uint8_t* text, int textLength, int32_t width) {
    std::memcpy(r.text, text, static_cast<size_t>(textLength));
    r.textLength = static_cast<decltype(r.textLength)>(textLength);
    r.symbolWidth = static_cast<decltype(r.symbolWidth)>(width);
}

}  // namespace kivbcd
