// One encoder per symbology family. Each receives the record and its data
// length (already lowered to 92) and returns false, with the record
// untouched, when it cannot draw the symbol whole (see core/render.h).
#pragma once

#include <cstdint>

#include "kivbcd.h"

namespace kivbcd {

bool EncodeCode39(BcdBarcode& barcode, int16_t length);
bool EncodeCodabar(BcdBarcode& barcode, int16_t length);
// protocol is BCD_ITF or BCD_ITF_SUM.
bool EncodeItf(BcdBarcode& barcode, int16_t length, int16_t protocol);
// ean128: 0 for Code 128, nonzero for UCC/EAN-128 (FNC1 after the start).
bool EncodeCode128(BcdBarcode& barcode, int16_t length, int16_t ean128);
// digits: 12 for UPC-A, 13 for EAN-13, check digit included.
bool EncodeUpcEan(BcdBarcode& barcode, int16_t length, int16_t digits, int16_t companion);
bool EncodeEan8(BcdBarcode& barcode, int16_t length, int16_t companion);
bool EncodeUpcE(BcdBarcode& barcode, int16_t length, int16_t companion);
// digits: 15 for the 2-digit add-on, 18 for the 5-digit add-on.
bool EncodeEan13AddOn(BcdBarcode& barcode, int16_t length, int16_t digits, int16_t companion);
bool EncodePostnet(BcdBarcode& barcode, int16_t length);
bool EncodePostnetBars(BcdBarcode& barcode, int16_t length);

}  // namespace kivbcd
