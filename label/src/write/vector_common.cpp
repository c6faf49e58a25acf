#include "write/vector_common.h"

#include <cmath>

namespace kivbcd::label {

char* PutNumber(char* p, double value, int decimals) {
    constexpr long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long power = kPowers[decimals];
    const long scaled = std::lround(value * static_cast<double>(power));
    unsigned long whole = static_cast<unsigned long>(scaled < 0 ? -scaled : scaled);
    unsigned long fraction = whole % static_cast<unsigned long>(power);
    whole /= static_cast<unsigned long>(power);
    if (scaled < 0) *p++ = '-';
    p = PutDigits(p, whole, DigitCount(whole));
    if (fraction == 0) return p;
    int digits = decimals;
    for (; fraction % 10 == 0; fraction /= 10) --digits;
    *p++ = '.';
    return PutDigits(p, fraction, digits);
}

void AppendNumber(std::string& out, double value, int decimals) {
    char buffer[kMostNumberChars];
    out.append(buffer, PutNumber(buffer, value, decimals));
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
