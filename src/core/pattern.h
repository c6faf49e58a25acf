// The patterns of the symbologies as the standards print them, folded at
// compile time into bit masks with the first module or element in bit 0.
// A pattern carries its count in its type, so that it can only be drawn as
// the count it was written with (see RowWriter::Put).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivbcd {

// `N` modules of equal width, 1 dark: the EAN/UPC family, Code 128, POSTNET.
template <int N>
struct ModulePattern {
    static_assert(N >= 1 && N <= 32);
    static constexpr int kCount = N;
    uint32_t dark;
};

// `N` elements alternating bar and space, the first a bar, each wide where
// its bit is 1 and narrow otherwise, at most `MostWide` of them wide: Code 39,
// Codabar, Interleaved 2 of 5.
template <int N, int MostWide>
struct ElementPattern {
    static_assert(N >= 1 && N <= 32 && MostWide >= 0 && MostWide <= N);
    static constexpr int kCount = N;
    static constexpr int kMostWide = MostWide;
    uint32_t wide;
};

namespace detail {

// Stops the compilation of a constant table whose entry is not what its type says.
inline void PatternDoesNotMatchItsType() {}

template <int N>
constexpr uint32_t FoldOnes(const char (&chars)[N + 1], char one) {
    uint32_t bits = 0;
    for (int i = 0; i < N; ++i) {
        if (chars[i] != '0' && chars[i] != '1') PatternDoesNotMatchItsType();
        if (chars[i] == one) bits |= uint32_t{1} << i;
    }
    if (chars[N] != '\0') PatternDoesNotMatchItsType();
    return bits;
}

}  // namespace detail

constexpr int CountOnes(uint32_t bits) {
    int ones = 0;
    for (; bits != 0; bits &= bits - 1) ++ones;
    return ones;
}

// Modules as the standards print them, '1' dark and '0' light: "0001101".
// The count is the length of the string.
template <size_t Size>
constexpr ModulePattern<Size - 1> Modules(const char (&modules)[Size]) {
    return {detail::FoldOnes<Size - 1>(modules, '1')};
}

// Elements as the standards print them, '1' wide and '0' narrow:
// "000110100"; at most MostWide of them wide.
template <int MostWide, size_t Size>
constexpr ElementPattern<Size - 1, MostWide> Elements(const char (&elements)[Size]) {
    const uint32_t wide = detail::FoldOnes<Size - 1>(elements, '1');
    if (CountOnes(wide) > MostWide) detail::PatternDoesNotMatchItsType();
    return {wide};
}

// Element widths in modules, bar first, as the Code 128 table prints them:
// "212222", which must add up to N modules.
template <int N, size_t Size>
constexpr ModulePattern<N> ModulesOfWidths(const char (&widths)[Size]) {
    uint32_t dark = 0;
    int m = 0;
    for (size_t e = 0; e + 1 < Size; ++e) {
        if (widths[e] < '1' || widths[e] > '4') detail::PatternDoesNotMatchItsType();
        for (int k = 0; k < widths[e] - '0'; ++k, ++m)
            if (e % 2 == 0 && m < 32) dark |= uint32_t{1} << m;
    }
    if (m != N) detail::PatternDoesNotMatchItsType();
    return {dark};
}

// A pattern followed by a narrow space: the gap after a character.
template <int N, int MostWide>
constexpr ElementPattern<N + 1, MostWide> ThenNarrowSpace(ElementPattern<N, MostWide> pattern) {
    static_assert(N % 2 == 1, "a pattern that ends on a bar");
    return {pattern.wide};
}

// Every pattern of a table followed by a narrow space.
template <int N, int MostWide, size_t Count>
struct GappedPatterns {
    ElementPattern<N + 1, MostWide> of[Count];
};

template <int N, int MostWide, size_t Count>
constexpr GappedPatterns<N, MostWide, Count> WithGaps(
    const ElementPattern<N, MostWide> (&patterns)[Count]) {
    GappedPatterns<N, MostWide, Count> gapped{};
    for (size_t i = 0; i < Count; ++i) gapped.of[i] = ThenNarrowSpace(patterns[i]);
    return gapped;
}

}  // namespace kivbcd
