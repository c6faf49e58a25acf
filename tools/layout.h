// A label laid out in printer dots: the bars of both rows at their heights,
// the human-readable characters where users expect them, and the quiet zones.
#pragma once

#include <string>
#include <vector>

#include "kivbcd.h"
#include "symbology.h"

namespace kivbcd::tool {

// A dark rectangle; x grows to the right and y downwards, in dots.
struct Bar {
    int x;
    int width;
    int top;
    int bottom;  // exclusive
};

// Characters centred on `centreX` with their baseline at `baseline`, set in
// a font of `size` dots, made smaller when they would be wider than
// `maxWidth`.
struct Label {
    std::string text;
    double centreX;
    double baseline;
    double size;
    double maxWidth;
};

struct Layout {
    int width = 0;
    int height = 0;
    std::vector<Bar> bars;
    std::vector<Label> labels;
    std::string caption;  // the human-readable line as plain text
};

struct LayoutOptions {
    int height = 0;          // height of the (shorter) bars in dots; 0 for the default
    int quietZone = -1;      // modules left and right; -1 for the symbology's own
    bool text = true;
    int barReduction = 0;    // dots taken off the right edge of every bar
    int dpi = 203;
    std::string humanText;   // printed in place of the record's text when not empty
};

// `base` is the rendered record; `companion` the rendered second row, or
// nullptr for a symbology with one bar height.
Layout LayOut(const Symbology& symbology, const BcdBarcode& base, const BcdBarcode* companion,
              const LayoutOptions& options);

// The module of a record in dots: the narrow width, or POSTNET's bar pitch
// of 4 dots.
int ModuleOf(const Symbology& symbology, const BcdBarcode& record);

}  // namespace kivbcd::tool
