// A symbology's table of patterns with every pattern expanded to dots at
// every width at which the widest of them fits one 64-bit word, worked out
// at compile time from the patterns as the standards print them. RowWriter
// draws an entry from here in one word when it fits, else from its pattern
// a chunk at a time (core/expansion.h).
#pragma once

#include <cstdint>

#include "core/element_width.h"
#include "core/expansion.h"
#include "core/pattern.h"

namespace kivbcd {

// `Count` patterns of N modules (from the first of them); the dots by module
// width and pattern: in one word up to kMaxWidth, in two words (the first 64
// dots, then the rest) up to kMaxTwoWordWidth.
template <int N, int Count>
struct ModuleTable {
    static constexpr int kMaxWidth = 64 / N;
    static constexpr int kMaxTwoWordWidth = 128 / N;
    static constexpr int kTwoWordWidths = kMaxTwoWordWidth - kMaxWidth;

    constexpr explicit ModuleTable(const ModulePattern<N>* from) : patterns{}, dots{}, twoWords{} {
        for (int p = 0; p < Count; ++p) {
            patterns[p] = from[p];
            for (int width = 1; width <= kMaxTwoWordWidth; ++width) {
                uint64_t words[2] = {};
                for (int m = 0; m < N; ++m)
                    if (((from[p].dark >> m) & 1) != 0)
                        for (int dot = m * width; dot < (m + 1) * width; ++dot)
                            words[dot / 64] |= uint64_t{1} << (dot % 64);
                if (width <= kMaxWidth) {
                    dots[width][p] = words[0];
                } else {
                    twoWords[width - kMaxWidth - 1][p][0] = words[0];
                    twoWords[width - kMaxWidth - 1][p][1] = words[1];
                }
            }
        }
    }

    ModulePattern<N> patterns[Count];
    uint64_t dots[kMaxWidth + 1][Count];
    uint64_t twoWords[kTwoWordWidths > 0 ? kTwoWordWidths : 1][Count][2];
};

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
