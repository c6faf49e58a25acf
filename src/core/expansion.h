// How wide/narrow elements become dots at the widths of one symbol, where a
// table (core/pattern_table.h) does not hold their patterns whole: four at a
// time from tables worked out at compile time while three wide ones fit a
// word, else a bar and its space at a time from the four pairs at the
// symbol's two widths. Wider elements are drawn one by one. (Symbols of
// modules are drawn by core/module_row.h.)
#pragma once

#include <cstdint>

#include "core/element_width.h"

namespace kivbcd {

namespace detail {

constexpr uint64_t Ones(int count) { return ~uint64_t{0} >> (64 - count); }

// Wide/narrow elements four at a time (bar, space, bar, space) for every
// ratio rule and narrow width up to 16 dots whose three widest elements fit
// one word: the dots and width of the four by their wide bits.
constexpr int kMaxQuadNarrow = 16;

struct ElementQuads {
    uint64_t dots[16];
    uint8_t widths[16];
};

struct QuadTables {
    ElementQuads of[3][kMaxQuadNarrow + 1];  // by ratio rule, then narrow width
};

constexpr QuadTables MakeQuadTables() {
    QuadTables t{};
    for (int rule = 0; rule < 3; ++rule)
        for (int narrow = 2; narrow <= kMaxQuadNarrow; ++narrow) {
            const int wide = ElementWidth(1, static_cast<int16_t>(narrow - 2), kRatioRules[rule]);
            if (3 * wide > 64) continue;
            for (unsigned bits = 0; bits < 16; ++bits) {
                int position = 0;
                for (int e = 0; e < 4; ++e) {
                    const int width = ((bits >> e) & 1) != 0 ? wide : narrow;
                    if (e % 2 == 0) t.of[rule][narrow].dots[bits] |= Ones(width) << position;
                    position += width;
                }
                t.of[rule][narrow].widths[bits] = static_cast<uint8_t>(position);
            }
        }
    return t;
}

inline constexpr QuadTables kQuadTables = MakeQuadTables();

}  // namespace detail

// Wide/narrow elements of `narrow` and `wide` dots, four at a time from the
// tables where three wide ones fit a word (`quads`), else a bar and its space
// at a time: the dots of the bar and the width of the two, by their wide bits
// (the bar's in bit 0). `pairs` is false when a bar would pass 64 dots.
struct ElementExpansion {
    static constexpr int kChunk = 2;

    constexpr ElementExpansion(int16_t narrowDots, int16_t wideDots)
        : narrow(narrowDots), wide(wideDots) {
        for (int r = 0; r < 3; ++r)
            if (narrow >= 2 &&
                ElementWidth(1, static_cast<int16_t>(narrow - 2), kRatioRules[r]) == wide)
                rule = static_cast<int8_t>(r);
        pairs = narrow >= 1 && wide >= 1 && narrow <= 64 && wide <= 64;
        if (!pairs) return;
        if (rule >= 0 && narrow <= detail::kMaxQuadNarrow && 3 * wide <= 64)
            quads = &detail::kQuadTables.of[rule][narrow];
        bar[0] = detail::Ones(narrow);
        bar[1] = detail::Ones(wide);
        width[0] = static_cast<uint8_t>(narrow + narrow);
        width[1] = static_cast<uint8_t>(wide + narrow);
        width[2] = static_cast<uint8_t>(narrow + wide);
        width[3] = static_cast<uint8_t>(wide + wide);
    }

    int16_t narrow;
    int16_t wide;
    int8_t rule = -1;  // which ratio rule gives the two widths (kRatioRules), if one does
    bool pairs = false;
    const detail::ElementQuads* quads = nullptr;
    uint64_t bar[2] = {};
    uint8_t width[4] = {};
};

}  // namespace kivbcd
