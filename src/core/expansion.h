// The two element widths of one wide/narrow symbol, and whether its patterns
// come whole from the tables of core/pattern_table.h: they do for the three
// ratio rules at every narrow width from 2 to 16 dots (widthIndex 0 to 14).
// Elements of other widths, which only a record outside that range asks for,
// are drawn one by one.
#pragma once

#include <cstdint>

#include "core/element_width.h"

namespace kivbcd {

namespace detail {

constexpr uint64_t Ones(int count) { return ~uint64_t{0} >> (64 - count); }

}  // namespace detail

struct ElementExpansion {
    static constexpr int kMinTableNarrow = 2;
    static constexpr int kMaxTableNarrow = 16;
    // The most words a table entry takes (RowWriter::Words unrolls them).
    static constexpr int kMostWords = 5;

    constexpr ElementExpansion(int16_t narrowDots, int16_t wideDots)
        : narrow(narrowDots), wide(wideDots) {
        if (narrow < kMinTableNarrow || narrow > kMaxTableNarrow) return;
        for (int r = 0; r < 3; ++r)
            if (ElementWidth(1, static_cast<int16_t>(narrow - 2), kRatioRules[r]) == wide)
                rule = static_cast<int8_t>(r);
    }

    int16_t narrow;
    int16_t wide;
    // Which ratio rule gives the two widths (kRatioRules), where the tables
    // hold them; else -1.
    int8_t rule = -1;
};

}  // namespace kivbcd
