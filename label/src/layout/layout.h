// A label laid out in printer dots: the bars of both rows at their heights,
// the human-readable characters where users expect them, and the quiet zones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label {

// One row of a symbol as the core drew it (kivbcd/core.hpp).
struct SymbolRow {
    std::vector<uint8_t> image;  // dot k is bit (k % 8) of byte (k / 8), 1 dark; whole words
    int symbolWidth = 0;         // dots, as the core counts them
    std::string text;            // the core's human-readable text
    int widthIndex = 0;
};

struct LaidOut {
    Layout layout;
    std::string caption;  // the human-readable line as plain text
    int narrowest = 0;    // the narrowest bar in dots before bar reduction
    int barHeight = 0;    // of the shorter bars, dots
    int quietLeft = 0;    // light dots left of the first bar and right of the last
    int quietRight = 0;
};

// `base` is the rendered row; `companion` the rendered second row, or
// nullptr for a symbology with one bar height. `humanText`, when not empty,
// is printed in place of the row's text. Of the options it reads height,
// quietZone, text, barReduction and dpi.
// The label goes into `out`, whose vectors and strings keep their memory.
// `upceAddOn`, for UPC-E with an add-on, is the rendered EAN-13 add-on row
// whose add-on bars go after the UPC-E symbol.
void LayOut(const SymbologyInfo& symbology, const SymbolRow& base, const SymbolRow* companion,
            const Options& options, const std::string& humanText, LaidOut& out,
            const SymbolRow* upceAddOn = nullptr);

}  // namespace kivbcd::label
