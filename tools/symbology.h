// The symbologies the tool knows by name, and how each is laid out on a label.
#pragma once

#include <string>
#include <string_view>

#include "kivbcd.h"

namespace kivbcd::tool {

// Where the human-readable digits go and which bars are longer.
enum class Shape {
    kLinear,       // one bar height, text centred under the symbol
    kEan13,        // guards longer, first digit left of the start guard
    kUpcA,         // guards and the first and last characters longer
    kUpcE,         // guards longer, number system and check digit outside
    kEan8,         // guards longer, two groups of four digits
    kEan13AddOn,   // EAN-13 and an add-on whose digits stand above its bars
    kPostnet,      // tall and short bars
};

struct Symbology {
    const char* name;
    int protocol;
    Shape shape;
    const char* accepts;  // what Bcd_CheckData lets through, in words
    // Quiet zone left and right of the symbol, in modules, when none is asked for.
    int quietLeft;
    int quietRight;
};

// nullptr when the name is unknown; "gs1-128" is another name of "ean128".
const Symbology* FindSymbology(std::string_view name);

// The symbologies in the order --list shows them.
const Symbology* SymbologiesBegin();
const Symbology* SymbologiesEnd();

// The settings of Bcd_GetControlParam that the tool offers as options.
struct Applies {
    bool width;        // --width-index / --narrow
    bool ratio;        // --ratio
    bool check;        // --check
    bool escapes;      // --escapes (function and control bytes)
    bool twoHeights;   // a second row with the longer bars
};
Applies AppliesTo(int protocol);

// The data lengths Bcd_CheckDataLength accepts, in words: "1 to 30",
// "exactly 12", "5, 9 or 11".
std::string DescribeLengths(int protocol);

// The table of `kivbcd --list`.
std::string ListSymbologies();

}  // namespace kivbcd::tool
