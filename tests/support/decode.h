// Reading rendered rows back with independent decoders (zbar, zxing-cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kivbcd.h"

namespace kivbcd::testing {

// An 8-bit grey picture, 0 black and 255 white, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Lays out `dots` dots of a rendered row (bit k % 8 of byte k / 8, 1 dark)
// with `quietDots` light dots on each side, repeated to `height` rows.
Picture RowToPicture(const uint8_t* image, int dots, int quietDots, int height = 80);

// The record's row: its drawn dots (symbolWidth, or `dots` when given) with a
// quiet zone of `quietModules` narrow widths (widthIndex + 2 dots) each side.
Picture RecordToPicture(const BcdBarcode& barcode, int quietModules = 12, int dots = -1);

struct Decoded {
    std::string symbology;  // the decoder's own name, e.g. "CODE-39", "Code39"
    std::string text;       // the decoded bytes
    bool gs1 = false;       // the decoder flagged GS1 (FNC1 in first position)
    std::string symbologyIdentifier;  // e.g. "]C1" where the decoder reports one
};

struct DecodeOptions {
    bool code39Check = false;       // the last character is a mod-43 check
    bool itfMinLength2 = true;      // zbar: accept short ITF
    bool upce = true;               // zbar: UPC-E enabled
    bool addOns = false;            // read EAN-2/EAN-5 add-ons
    bool codabarStartStop = true;   // keep Codabar start/stop in the text
};

// A new zbar scanner for every call: a reused one can carry a half symbol
// into the next picture.
std::vector<Decoded> DecodeWithZbar(const Picture& picture, const DecodeOptions& options = {});
std::vector<Decoded> DecodeWithZxing(const Picture& picture, const DecodeOptions& options = {});

}  // namespace kivbcd::testing
