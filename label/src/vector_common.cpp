#include "vector_common.h"

#include <cmath>

namespace kivbcd::label {

// The digits written backwards into a buffer of their own: no string made
// for each part (an EAN-13's SVG spends its time here: 100 -> 63 us in
// WebAssembly, 39 -> 27 us natively).
void AppendNumber(std::string& out, double value, int decimals) {
    constexpr long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long power = kPowers[decimals];
    const long scaled = std::lround(value * static_cast<double>(power));
    unsigned long whole = static_cast<unsigned long>(scaled < 0 ? -scaled : scaled);
    unsigned long fraction = whole % static_cast<unsigned long>(power);
    whole /= static_cast<unsigned long>(power);
    char buffer[48];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    if (fraction != 0) {
        int digits = decimals;
        for (; fraction % 10 == 0; fraction /= 10) --digits;
        for (; digits > 0; --digits, fraction /= 10) *--p = static_cast<char>('0' + fraction % 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (scaled < 0) *--p = '-';
    out.append(p, end);
}

void AppendInt(std::string& out, long value) {
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    unsigned long magnitude = value < 0 ? 0ul - static_cast<unsigned long>(value)
                                        : static_cast<unsigned long>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--p = '-';
    out.append(p, end);
}

Turn TurnOnto(double w, double h, int degrees) {
    switch (degrees) {
        case 90: return {0, 1, -1, 0, h, 0};
        case 180: return {-1, 0, 0, -1, w, h};
        case 270: return {0, -1, 1, 0, 0, w};
        default: return {1, 0, 0, 1, 0, 0};
    }
}

}  // namespace kivbcd::label
