// Wide/narrow elements as modules, so that Code 39, Codabar and Interleaved
// 2 of 5 draw through RowWriter like the symbologies of modules.
//
// A narrow element of n dots and a wide one of w dots are whole numbers of
// modules of g = gcd(n, w) dots: n / g and w / g of them, the element scale.
// Over the narrow widths 2 to 16 dots (widthIndex 0 to 14) the three ratio
// rules give ten scales: 3:1 is 1 and 3 modules of the narrow width, 2:1 is
// 1 and 2, 5:2 is 2 and 5 modules of half the narrow width when it is even,
// and with an odd narrow width (wide (5n - 1) / 2, or 8 for 3) one-dot
// modules, n and w of them. A wide/narrow table holds each of its patterns
// as module strings at each of those scales, worked out at compile time from
// the patterns as the standards print them; at every other width (past
// widthIndex 14 at 5:2) the elements go in as runs of modules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <numeric>

#include "core/element_width.h"
#include "core/pattern.h"

namespace kivbcd {

// A narrow element of `narrow` modules and a wide one of `wide`.
struct ElementScale {
    int narrow;
    int wide;
};

namespace detail {

constexpr int kMinTableNarrow = 2;
constexpr int kMaxTableNarrow = 16;

struct ElementScales {
    ElementScale of[3 * (kMaxTableNarrow - kMinTableNarrow + 1)];
    int count;
};

// The scales of the ratio rules at the narrow widths of the tables, each
// once: 3:1 and 2:1 first, where a search for a symbol's scale stops soonest.
constexpr ElementScales MakeElementScales() {
    ElementScales scales{};
    for (int r = 2; r >= 0; --r)
        for (int narrow = kMinTableNarrow; narrow <= kMaxTableNarrow; ++narrow) {
            const int16_t rule = kRatioRules[r];
            const int wide = ElementWidth(1, static_cast<int16_t>(narrow - 2), rule);
            const int unit = std::gcd(narrow, wide);
            const ElementScale scale{narrow / unit, wide / unit};
            bool known = false;
            for (int s = 0; s < scales.count; ++s)
                known = known || (scales.of[s].narrow == scale.narrow && scales.of[s].wide == scale.wide);
            if (!known) scales.of[scales.count++] = scale;
        }
    return scales;
}

}  // namespace detail

inline constexpr detail::ElementScales kElementScales = detail::MakeElementScales();
static_assert(kElementScales.count == 10 && kElementScales.of[0].narrow == 1 &&
                  kElementScales.of[0].wide == 3 && kElementScales.of[1].wide == 2 &&
                  kElementScales.of[2].narrow == 2 && kElementScales.of[2].wide == 5 &&
                  kElementScales.of[9].narrow == 15 && kElementScales.of[9].wide == 37,
              "3:1 and 2:1 one scale each; 2.5:1 2:5 and one a narrow odd width, 3 to 15");

// How one symbol's elements of `narrowDots` and `wideDots` dots (both at
// least 1) become modules: of `moduleDots` dots, `narrow` and `wide` of them
// an element; `scale` is the table scale, or -1 where the tables have none.
struct ElementModules {
    ElementModules(int narrowDots, int wideDots) {
        // 2:1 and 3:1 scale the narrow width itself: no division for them.
        for (int s = 0; s < kElementScales.count; ++s) {
            const ElementScale e = kElementScales.of[s];
            if (narrowDots * e.wide == wideDots * e.narrow) {  // e is in lowest terms
                scale = s;
                moduleDots = e.narrow == 1 ? narrowDots : narrowDots / e.narrow;
                narrow = e.narrow;
                wide = e.wide;
                return;
            }
        }
        moduleDots = std::gcd(narrowDots, wideDots);
        narrow = narrowDots / moduleDots;
        wide = wideDots / moduleDots;
    }

    int moduleDots;
    int narrow;
    int wide;
    int scale = -1;
};

// `Count` patterns of N wide/narrow elements (from the first of them), at
// most MostWide of them wide, with their module strings at every table scale.
template <int N, int MostWide, int Count>
struct ElementTable {
    static constexpr int kScales = kElementScales.count;

    // The modules of the longest pattern at scale `s`, and the words they take.
    static constexpr int MostModules(int s) {
        const ElementScale e = kElementScales.of[s];
        return (N - MostWide) * e.narrow + MostWide * e.wide;
    }
    static constexpr int Stride(int s) { return (MostModules(s) + 63) / 64; }
    static constexpr int AllWords() {
        int words = 0;
        for (int s = 0; s < kScales; ++s) words += Count * Stride(s);
        return words;
    }
    static constexpr int kWords = AllWords();

    constexpr explicit ElementTable(const ElementPattern<N, MostWide>* from)
        : patterns{}, first{}, stride{}, moduleCounts{}, words{} {
        for (int p = 0; p < Count; ++p) patterns[p] = from[p];
        int next = 0;
        for (int s = 0; s < kScales; ++s) {
            const ElementScale e = kElementScales.of[s];
            first[s] = next;
            stride[s] = static_cast<uint8_t>(Stride(s));
            for (int p = 0; p < Count; ++p, next += Stride(s)) {
                int at = 0;
                for (int k = 0; k < N; ++k) {
                    const int count = ((from[p].wide >> k) & 1) != 0 ? e.wide : e.narrow;
                    for (int m = at; m < at + count && k % 2 == 0; ++m)
                        words[next + m / 64] |= uint64_t{1} << (m % 64);
                    at += count;
                }
                moduleCounts[s][p] = static_cast<uint16_t>(at);
            }
        }
    }

    ElementPattern<N, MostWide> patterns[Count];
    int first[kScales];
    uint8_t stride[kScales];
    uint16_t moduleCounts[kScales][Count];  // the modules of each pattern at each scale
    uint64_t words[kWords];
};

}  // namespace kivbcd
