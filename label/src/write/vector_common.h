// What the SVG and PDF writers share: numbers written the same in every
// locale, the turn of a rotated label onto its page, and the page's size.
#pragma once

#include <cstddef>
#include <string>

#include "kivbcd/label.h"

namespace kivbcd::label {

// `value` with at most `decimals` decimals (up to 6), trailing zeros left
// out; a point whatever the locale, so not printf.
void AppendNumber(std::string& out, double value, int decimals);

// The same written at `p`, and a whole number as std::to_string writes it,
// at `p`, which has room for kMostNumberChars; they return the end of what
// they wrote. The digits are counted first and written in place, with no
// buffer to copy from; inline, since an SVG writes a few hundred of them.
constexpr size_t kMostNumberChars = 32;
char* PutNumber(char* p, double value, int decimals);

// The `count` last digits of `magnitude` at `p`, leading zeros included;
// returns their end.
inline char* PutDigits(char* p, unsigned long magnitude, int count) {
    char* const end = p + count;
    for (char* q = end; q != p; magnitude /= 10) *--q = static_cast<char>('0' + magnitude % 10);
    return end;
}

inline int DigitCount(unsigned long magnitude) {
    int count = 1;
    for (; magnitude >= 10; magnitude /= 10) ++count;
    return count;
}

inline char* PutInt(char* p, long value) {
    const unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                              : static_cast<unsigned long>(value);
    if (value < 0) *p++ = '-';
    return PutDigits(p, magnitude, DigitCount(magnitude));
}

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
