// A label laid out in printer dots: the bars of both rows at their heights,
// the human-readable characters where users expect them, and the quiet zones.
#pragma once

#include <string>

#include "kivbcd.h"
#include "kivbcd/label.h"

namespace kivbcd::label {

struct LaidOut {
    Layout layout;
    std::string caption;  // the human-readable line as plain text
    int narrowest = 0;    // the narrowest bar in dots before bar reduction
};

// `base` is the rendered record; `companion` the rendered second row, or
// nullptr for a symbology with one bar height. `humanText`, when not empty,
// is printed in place of the record's text. Of the options it reads height,
// quietZone, text, barReduction and dpi.
// The label goes into `out`, whose vectors and strings keep their memory.
void LayOut(const SymbologyInfo& symbology, const BcdBarcode& base, const BcdBarcode* companion,
            const Options& options, const std::string& humanText, LaidOut& out);

}  // namespace kivbcd::label
