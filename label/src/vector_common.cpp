#include "vector_common.h"

#include <cmath>

namespace kivbcd::label {

void AppendNumber(std::string& out, double value, int decimals) {
    constexpr long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const long power = kPowers[decimals];
    long scaled = std::lround(value * static_cast<double>(power));
    if (scaled < 0) {
        out += '-';
        scaled = -scaled;
    }
    out += std::to_string(scaled / power);
    long fraction = scaled % power;
    if (fraction == 0) return;
    std::string digits = std::to_string(fraction);
    digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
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
