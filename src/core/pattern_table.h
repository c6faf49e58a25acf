// A wide/narrow symbology's table of patterns with every pattern expanded to
// dots at the widths of every ratio rule and every narrow width from 2 to 16
// dots, worked out at compile time from the patterns as the standards print
// them. An entry is as many 64-bit words as its dots take, so that RowWriter
// draws a character in a few word stores at any of these widths (see
// RowWriter::Words for the figures). The words of every width together:
// Code 39 (44 characters) 39 KB, Interleaved 2 of 5 (100 digit pairs) 95 KB,
// Codabar (20 characters) 16 KB. Interleaved 2 of 5 is drawn a pair at a time
// (one word a pair at widthIndex 1) rather than a digit at a time, where the
// bars of one digit and the spaces of the other would be two walks a pair.
#pragma once

#include <cstdint>

#include "core/element_width.h"
#include "core/expansion.h"
#include "core/pattern.h"

namespace kivbcd {

namespace detail {

// Dark dots [at, at + count) in words cleared before.
constexpr void SetDots(uint64_t* words, int at, int count) {
    while (count > 0) {
        const int bit = at % 64;
        const int take = count < 64 - bit ? count : 64 - bit;
        words[at / 64] |= Ones(take) << bit;
        at += take;
        count -= take;
    }
}

}  // namespace detail

// `Count` patterns of N wide/narrow elements (from the first of them), at
// most MostWide of them wide, with their dots and widths by ratio rule,
// narrow width and pattern.
template <int N, int MostWide, int Count>
struct ElementTable {
    static constexpr int kMin = ElementExpansion::kMinTableNarrow;
    static constexpr int kMax = ElementExpansion::kMaxTableNarrow;

    static constexpr int Wide(int rule, int narrow) {
        return ElementWidth(1, static_cast<int16_t>(narrow - 2), kRatioRules[rule]);
    }
    // Words an entry takes: those of the widest pattern.
    static constexpr int Stride(int rule, int narrow) {
        return (N * narrow + MostWide * (Wide(rule, narrow) - narrow) + 63) / 64;
    }
    static constexpr int AllWords() {
        int words = 0;
        for (int rule = 0; rule < 3; ++rule)
            for (int narrow = kMin; narrow <= kMax; ++narrow) words += Count * Stride(rule, narrow);
        return words;
    }
    static constexpr int kWords = AllWords();
    static_assert(Stride(2, kMax) <= ElementExpansion::kMostWords,
                  "the widest entry (3:1, the widest narrow) in the words that RowWriter unrolls");

    // The entries at one rule and narrow width.
    struct At {
        const uint64_t* words;
        const uint16_t* widths;
        int stride;
    };

    constexpr explicit ElementTable(const ElementPattern<N, MostWide>* from)
        : patterns{}, first{}, stride{}, widths{}, words{} {
        for (int p = 0; p < Count; ++p) patterns[p] = from[p];
        int next = 0;
        for (int rule = 0; rule < 3; ++rule)
            for (int narrow = kMin; narrow <= kMax; ++narrow) {
                const int wide = Wide(rule, narrow);
                first[rule][narrow] = next;
                stride[rule][narrow] = static_cast<uint8_t>(Stride(rule, narrow));
                for (int p = 0; p < Count; ++p, next += Stride(rule, narrow)) {
                    int position = 0;
                    for (int e = 0; e < N; ++e) {
                        const int width = ((from[p].wide >> e) & 1) != 0 ? wide : narrow;
                        if (e % 2 == 0) detail::SetDots(words + next, position, width);
                        position += width;
                    }
                    widths[rule][narrow][p] = static_cast<uint16_t>(position);
                }
            }
    }

    // The entries at the widths of `e`; no words where the table has none.
    constexpr At Of(const ElementExpansion& e) const {
        if (e.rule < 0) return {nullptr, nullptr, 0};
        return {words + first[e.rule][e.narrow], widths[e.rule][e.narrow],
                stride[e.rule][e.narrow]};
    }

    ElementPattern<N, MostWide> patterns[Count];
    int first[3][kMax + 1];
    uint8_t stride[3][kMax + 1];
    uint16_t widths[3][kMax + 1][Count];
    uint64_t words[kWords];
};

}  // namespace kivbcd
