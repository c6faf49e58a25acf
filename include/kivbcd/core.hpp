/*
 * The core's C++ interface: a symbol rendered into buffers the caller gives.
 *
 * Bcd_GetBarcode draws into its record, whose row holds 4096 dots and whose
 * text 48 characters, and takes up to 92 data characters. Encode is what it
 * wraps: the same encoders, the same symbols and the same reasons to refuse,
 * but into a row and a text of the caller's sizes, up to the largest below,
 * and with data as long as those hold. It is part of the static library
 * (libkivbcd.a), not an export of the shared library or the DLL.
 *
 * Encode keeps no state; calls with different buffers may run at the same
 * time. It writes nothing when it refuses.
 */
#ifndef KIVBCD_CORE_HPP
#define KIVBCD_CORE_HPP

#include <cstdint>

#include "kivbcd/refusal.h"

namespace kivbcd::core {

// The most data bytes Encode takes, and the largest row (in bytes, eight
// dots each) and text it fills: a row of 32768 dots is wider than any
// picture the label library makes.
inline constexpr int32_t kMaxDataLength = 4096;
inline constexpr int32_t kMaxRowBytes = 4096;
inline constexpr int32_t kMaxTextLength = 4096;

// What to draw: the fields of a BcdBarcode record that a caller fills, with
// the same meanings (kivbcd.h), and the data elsewhere.
struct Request {
    int16_t protocol = 0;
    int16_t widthIndex = 0;
    int16_t checkDigit = 0;
    int16_t ratio = 0;
    const uint8_t* data = nullptr;  // `length` bytes, no terminator
    int32_t length = 0;
};

// Where to draw it. Dot k of the row is bit (k % 8) of byte (k / 8), 1 dark;
// every byte of the row up to rowBytes (at most kMaxRowBytes) is written,
// light after the symbol. The width counts, as a record's symbolWidth does,
// the light modules that UPC-E (two) and the EAN-13 add-ons (one) end with,
// which may lie past the row. The text holds the human-readable characters,
// no terminator.
struct Symbol {
    uint8_t* row = nullptr;   // in: rowBytes bytes
    int32_t rowBytes = 0;     // in
    uint8_t* text = nullptr;  // in: textSize bytes
    int32_t textSize = 0;     // in
    int32_t width = 0;        // out: the symbol's width in dots (see below)
    int32_t textLength = 0;   // out: characters written to text
};

// Renders the symbol of `request` into `symbol` (Refusal::kNone), or says
// why it cannot and leaves `symbol` and its buffers unchanged: a length of
// 0 or less or above kMaxDataLength (kLength), a negative widthIndex
// (kWidth), an unknown protocol (kProtocol), a text longer than textSize
// (kText), a character the symbology cannot draw (kCharacter), or more dots
// than the row holds (kRow), checked in that order.
Refusal Encode(const Request& request, Symbol& symbol);

}  // namespace kivbcd::core

#endif
