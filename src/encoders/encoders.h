// One encoder per symbology family. Each receives the record and its data
// length (already lowered to 92) and returns why it cannot draw the symbol
// whole, with the record untouched, or Refusal::kNone once it has drawn it
// (see core/render.h).
#pragma once

#include <cstdint>

#include "kivbcd.h"
#include "kivbcd/refusal.h"

namespace kivbcd {

Refusal EncodeCode39(BcdBarcode& barcode, int16_t length);
Refusal EncodeCodabar(BcdBarcode& barcode, int16_t length);
// protocol is BCD_ITF or BCD_ITF_SUM.
Refusal EncodeItf(BcdBarcode& barcode, int16_t length, int16_t protocol);
// ean128: 0 for Code 128, nonzero for UCC/EAN-128 (FNC1 after the start).
Refusal EncodeCode128(BcdBarcode& barcode, int16_t length, int16_t ean128);
// digits: 12 for UPC-A, 13 for EAN-13, check digit included.
Refusal EncodeUpcEan(BcdBarcode& barcode, int16_t length, int16_t digits, int16_t companion);
Refusal EncodeEan8(BcdBarcode& barcode, int16_t length, int16_t companion);
Refusal EncodeUpcE(BcdBarcode& barcode, int16_t length, int16_t companion);
// digits: 15 for the 2-digit add-on, 18 for the 5-digit add-on.
Refusal EncodeEan13AddOn(BcdBarcode& barcode, int16_t length, int16_t digits, int16_t companion);
Refusal EncodePostnet(BcdBarcode& barcode, int16_t length);
Refusal EncodePostnetBars(BcdBarcode& barcode, int16_t length);

}  // namespace kivbcd
