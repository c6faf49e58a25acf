// The symbologies the label library knows by name, and how each is laid out
// on a label.
#pragma once

#include <string>

#include "kivbcd.h"
#include "kivbcd/label.h"

namespace kivbcd::label {

// Where the human-readable digits go and which bars are longer.
enum class Shape {
    kLinear,       // one bar height, text centred under the symbol
    kEan13,        // guards longer, first digit left of the start guard
    kUpcA,         // guards and the first and last characters longer
    kUpcE,         // guards longer, number system and check digit outside
    kEan8,         // guards longer, two groups of four digits
    kEan13AddOn,   // EAN-13 and an add-on whose digits stand above its bars
    kUpcAAddOn,    // UPC-A (EAN-13 bars with a leading 0) and an add-on
    kUpcEAddOn,    // UPC-E and an add-on
    kPostnet,      // tall and short bars
};

// What the public SymbologyInfo leaves out: the layout and the words of the
// messages.
struct SymbologyDetail {
    Shape shape;
    const char* accepts;  // what Bcd_CheckData lets through, in words
    // Quiet zone left and right of the symbol, in modules, when none is asked for.
    int quietLeft;
    int quietRight;
    bool isbn = false;  // the data is an ISBN
};

// The detail of one of the entries of Symbologies().
const SymbologyDetail& DetailOf(const SymbologyInfo& symbology);

// The first entry of Symbologies() with the protocol code ("ean13" for 4).
const SymbologyInfo* SymbologyOf(int protocol);

// The data lengths Bcd_CheckDataLength accepts, in words: "1 to 30",
// "exactly 12", "5, 9 or 11".
std::string DescribeLengths(int protocol);

}  // namespace kivbcd::label
