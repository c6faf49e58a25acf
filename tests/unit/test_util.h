// Small helpers shared by the unit tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kivbcd.h"

namespace kivbcd::testing {

inline BcdBarcode MakeRecord(int protocol, const std::string& data, int widthIndex = 0,
                             int checkDigit = 0, int ratio = 2) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(widthIndex);
    r.checkDigit = static_cast<int16_t>(checkDigit);
    r.ratio = static_cast<int16_t>(ratio);
    std::memcpy(r.data, data.data(), data.size() < sizeof r.data ? data.size() : sizeof r.data);
    r.length = static_cast<int16_t>(data.size());
    return r;
}

inline std::string Text(const BcdBarcode& r) {
    return std::string(reinterpret_cast<const char*>(r.text), static_cast<size_t>(r.textLength));
}

// The first `count` bytes of the row as lower-case hex separated by spaces.
inline std::string HexBytes(const uint8_t* bytes, int count) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i != 0) out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

// Dots of the row, '1' dark and '0' light.
inline std::string Dots(const BcdBarcode& r, int count) {
    std::string out;
    for (int k = 0; k < count; ++k) out += ((r.image[k / 8] >> (k % 8)) & 1) != 0 ? '1' : '0';
    return out;
}

// Expands a module string ("101 0001101 ...", spaces ignored) to dots of
// `module` dots each.
inline std::string ModulesToDots(const std::string& modules, int module) {
    std::string out;
    for (char c : modules)
        if (c == '0' || c == '1') out.append(static_cast<size_t>(module), c);
    return out;
}

// Index of the last nonzero byte of the row plus one.
inline int UsedBytes(const BcdBarcode& r) {
    int n = BCD_IMAGE_SIZE;
    while (n > 0 && r.image[n - 1] == 0) --n;
    return n;
}

// Renders a record whose outputs hold leftovers of an earlier call and
// expects a refusal that left every byte of it as it was.
inline void ExpectRefusedUnchanged(BcdBarcode r) {
    std::memset(r.image, 0x5a, sizeof r.image);
    std::memset(r.text, 'x', sizeof r.text);
    r.symbolWidth = 1234;
    r.textLength = 7;
    BcdBarcode before;
    std::memcpy(&before, &r, sizeof r);
    EXPECT_EQ(Bcd_GetBarcode(&r), 0);
    EXPECT_EQ(0, std::memcmp(&before, &r, sizeof r));
}

}  // namespace kivbcd::testing
