// The two references the library is measured against: zint, the strongest
// open peer, turned into the same dot row; and the floor of the job, a
// minimal EAN-13 renderer that does nothing but the work itself.
#pragma once

#include <cstdint>

#include "cases.h"
#include "kivbcd.h"

struct zint_symbol;

namespace bench {

// zint's fastest path to the same dot row: on one reused symbol
// ZBarcode_Clear and ZBarcode_Encode, then its module row turned into a 1-bit
// dot row at `dotsPerModule` dots per module in `row.image`, dot k in bit
// (k % 8) of byte (k / 8), as a printer needs it. The conversion takes the
// row 8 modules at a time: a table built once per width gives the
// dotsPerModule whole bytes of each byte of zint's row, so that what is
// timed is zint's encoding and not the conversion.
class ZintRenderer {
public:
    ZintRenderer(const ZintInput& input, int dotsPerModule);
    ~ZintRenderer();
    ZintRenderer(const ZintRenderer&) = delete;
    ZintRenderer& operator=(const ZintRenderer&) = delete;

    // False when zint refused the data.
    bool Render(BcdBarcode& row);

private:
    static constexpr int kMaxDotsPerModule = 16;

    const ZintInput& input_;
    int length_;
    int dots_;  // per module
    zint_symbol* symbol_;
    // The dots of every byte of 8 modules, dots_ bytes of each.
    uint8_t bytes_[256][kMaxDotsPerModule];
};

// The floor: EAN-13 at a 3-dot module, from the twelve digits in r.data:
// clear the 512 bytes, check digit, 95 modules from patterns expanded ahead
// of time, the text. No validation, no other width, no other symbology.
void RenderEan13Floor(BcdBarcode& r);

// Clears the row with 16-byte stores (GCC otherwise turns a 512-byte memset
// into rep stosq, slower than the rest of an EAN-13).
void ClearRow(uint8_t (&image)[BCD_IMAGE_SIZE]);

}  // namespace bench
