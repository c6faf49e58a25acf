// A wide/narrow symbology's table of patterns with every pattern expanded to
// dots at every width at which the widest of them fits one 64-bit word,
// worked out at compile time from the patterns as the standards print them.
// RowWriter draws an entry from here in one word when it fits, else from its
// pattern a chunk at a time (core/expansion.h).
#pragma once

#include <cstdint>

#include "core/element_width.h"
#include "core/expansion.h"
#include "core/pattern.h"

namespace kivbcd {

// `Count` patterns of N wide/narrow elements (from the first of them), at
// most MostWide of them wide;
// the dots and widths by ratio rule, narrow width (kMinNarrow to kMaxNarrow)
// and pattern, where the widest pattern fits one word (none elsewhere).
template <int N, int MostWide, int Count>
struct ElementTable {
    // Every rule's wide element is at least two narrow ones.
    static constexpr int kMinNarrow = 2;
    static constexpr int kMaxNarrow = 64 / (N + MostWide);

    static constexpr bool Fits(int narrow, int wide) {
        return N * narrow + MostWide * (wide - narrow) <= 64;
    }

    constexpr explicit ElementTable(const ElementPattern<N, MostWide>* from)
        : patterns{}, dots{}, widths{} {
        for (int p = 0; p < Count; ++p) patterns[p] = from[p];
        for (int rule = 0; rule < 3; ++rule)
            for (int narrow = kMinNarrow; narrow <= kMaxNarrow; ++narrow) {
                const int wide =
                    ElementWidth(1, static_cast<int16_t>(narrow - 2), kRatioRules[rule]);
                if (!Fits(narrow, wide)) continue;
                for (int p = 0; p < Count; ++p) {
                    int position = 0;
                    for (int e = 0; e < N; ++e) {
                        const int width = ((from[p].wide >> e) & 1) != 0 ? wide : narrow;
                        if (e % 2 == 0) dots[rule][narrow][p] |= detail::Ones(width) << position;
                        position += width;
                    }
                    widths[rule][narrow][p] = static_cast<uint8_t>(position);
                }
            }
    }

    ElementPattern<N, MostWide> patterns[Count];
    uint64_t dots[3][kMaxNarrow + 1][Count];
    uint8_t widths[3][kMaxNarrow + 1][Count];
};

}  // namespace kivbcd
