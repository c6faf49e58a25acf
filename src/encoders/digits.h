// Data of decimal digits, checked, copied and summed in one pass (Interleaved
// 2 of 5, POSTNET).
#pragma once

#include <cstdint>

namespace kivbcd {

// The digits of the data summed apart by their position in the data.
struct DigitSums {
    unsigned even = 0;
    unsigned odd = 0;

    unsigned All() const { return even + odd; }
};

// Copies `length` data bytes to `text` and sums them as digits; false when a
// byte is not a digit (the sums then mean nothing). Two digits at a time.
inline bool CopyDigits(const uint8_t* data, int length, uint8_t* text, DigitSums& sums) {
    bool digits = true;
    const auto value = [&data, &digits, &text](int i) {
        const unsigned v = data[i] - unsigned{'0'};
        digits &= v <= 9;
        text[i] = data[i];
        return v;
    };
    int i = 0;
    for (; i + 2 <= length; i += 2) {
        sums.even += value(i);
        sums.odd += value(i + 1);
    }
    if (i < length) sums.even += value(i);
    return digits;
}

}  // namespace kivbcd
