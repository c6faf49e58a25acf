// A value for every byte, worked out at compile time, so that an encoder
// looks a byte up rather than searches its character table for it.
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

}  // namespace kivbcd
