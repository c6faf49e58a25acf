// A value for every byte, or for every pair of digits, worked out at compile
// time, so that an encoder looks a byte or a pair up rather than works it
// out for every call.
#pragma once

#include <cstdint>

namespace kivbcd {

template <typename Value>
struct ByteTable {
    Value of[256];
};

// The table of `valueOf` over every byte.
template <typename Value, typename ValueOf>
constexpr ByteTable<Value> TabulateBytes(ValueOf valueOf) {
    ByteTable<Value> table{};
    for (int b = 0; b < 256; ++b) table.of[b] = valueOf(static_cast<uint8_t>(b));
    return table;
}

template <typename Value>
struct DigitPairTable {
    Value of[100];  // by 10 x the first digit + the second
};

// The table of `valueOf(first, second)` over every pair of digits.
template <typename Value, typename ValueOf>
constexpr DigitPairTable<Value> TabulateDigitPairs(ValueOf valueOf) {
    DigitPairTable<Value> table{};
    for (int first = 0; first < 10; ++first)
        for (int second = 0; second < 10; ++second)
            table.of[10 * first + second] = valueOf(first, second);
    return table;
}

}  // namespace kivbcd
