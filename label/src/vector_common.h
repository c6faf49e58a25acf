// What the SVG and PDF writers share: numbers written the same in every
// locale, the turn of a rotated label onto its page, and the page's size.
#pragma once

#include <string>

#include "kivbcd/label.h"

namespace kivbcd::label {

// `value` with at most `decimals` decimals (up to 6), trailing zeros left
// out; a point whatever the locale, so not printf.
void AppendNumber(std::string& out, double value, int decimals);
// A whole number, as std::to_string writes it but with no string made.
void AppendInt(std::string& out, long value);

// The affine map (a b c d e f) of x' = a x + c y + e, y' = b x + d y + f that
// turns a label of width w and height h clockwise by `degrees` onto a page
// whose top left corner is the origin, y downwards.
struct Turn {
    double a, b, c, d, e, f;
};
Turn TurnOnto(double w, double h, int degrees);

// The page of the label after rotation, in dots.
inline int PageWidth(const Label& label) {
    const bool quarter = label.options.rotate == 90 || label.options.rotate == 270;
    return quarter ? label.layout.height : label.layout.width;
}
inline int PageHeight(const Label& label) {
    const bool quarter = label.options.rotate == 90 || label.options.rotate == 270;
    return quarter ? label.layout.width : label.layout.height;
}

}  // namespace kivbcd::label
