// The two references the library is measured against: zint, the strongest
// open peer, turned into the same dot row; and the floor of the job, a
// minimal EAN-13 renderer that does nothing but the work itself.
#pragma once

#include <cstdint>

#include "cases.h"
#include "kivbcd.h"

struct zint_symbol;

namespace bench {

// zint on one reused symbol: ZBarcode_Clear, ZBarcode_Encode, then its module
// row turned into a 1-bit dot row at the same narrow width in `row.image`,
// dot k in bit (k % 8) of byte (k / 8), as a printer needs it.
class ZintRenderer {
public:
    explicit ZintRenderer(const ZintInput& input);
    ~ZintRenderer();
    ZintRenderer(const ZintRenderer&) = delete;
    ZintRenderer& operator=(const ZintRenderer&) = delete;

    // False when zint refused the data.
    bool Render(BcdBarcode& row);

private:
    const ZintInput& input_;
    int length_;
    zint_symbol* symbol_;
};

// The floor: EAN-13 at a 3-dot module, from the twelve digits in r.data:
// clear the 512 bytes, check digit, 95 modules from patterns expanded ahead
// of time, the text. No validation, no other width, no other symbology.
void RenderEan13Floor(BcdBarcode& r);

// Clears the row with 16-byte stores (GCC otherwise turns a 512-byte memset
// into rep stosq, slower than the rest of an EAN-13).
void ClearRow(uint8_t (&image)[BCD_IMAGE_SIZE]);

}  // namespace bench
