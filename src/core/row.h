// The dot row of a BcdBarcode and the element width rule.
//
// Dot k of the finished row is bit (k % 8) of byte (k / 8), least significant
// bit first, 1 dark. Each dot enters its byte from the top: the byte shifts
// right by one and a dark dot sets bit 7, so after eight dots the first one
// sits in bit 0. Encoders append dots strictly left to right, passing the
// running position (dots written so far) to every call.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "kivbcd.h"

// The few small functions of the drawing loops, which must be inlined into
// the encoders so that a RowWriter lives in registers.
#if defined(__GNUC__) || defined(__clang__)
#define KIVBCD_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define KIVBCD_ALWAYS_INLINE inline
#endif

namespace kivbcd {

constexpr int kRowDots = BCD_IMAGE_SIZE * 8;

// Appends `count` dots, dark when `light` is 0. Nothing is written for a
// count of 0 or less, a negative position, or dots beyond the end of the row.
void PutDots(BcdBarcode& barcode, int16_t count, int16_t position, int16_t light);

// Appends `count` elements of `elementWidth` dots each, coloured by `bits`
// least significant bit first (1 dark); elements after the eighth are light.
// Returns position + count * elementWidth.
int16_t PutPattern(BcdBarcode& barcode, int16_t count, int16_t position, int16_t elementWidth,
                   uint8_t bits);

// Appends light dots up to the next multiple of 8.
void PadRow(BcdBarcode& barcode, int16_t position);

// Narrow element (wide 0) or wide element width in dots.
constexpr int16_t ElementWidth(int16_t wide, int16_t widthIndex, int16_t ratio) {
    const auto narrow = static_cast<int16_t>(widthIndex + 2);
    if (wide == 0) return narrow;
    if (ratio == 1) return narrow == 3 ? int16_t{8} : static_cast<int16_t>(5 * narrow / 2);
    if (ratio == 2) return static_cast<int16_t>(2 * narrow);
    return static_cast<int16_t>(3 * narrow);
}

// A pattern written as the standards print them, one character per element
// ('1' wide, '0' narrow), folded into a bit mask with the first element in
// bit 0.
constexpr uint16_t WideMask(const char* elements) {
    uint16_t mask = 0;
    for (int i = 0; elements[i] != '\0'; ++i)
        if (elements[i] == '1') mask = static_cast<uint16_t>(mask | (1u << i));
    return mask;
}

namespace detail {

// The runs of four elements (bar, space, bar, space) of the wide/narrow
// symbologies at one narrow and one wide width: the dots of each run, first
// in bit 0, and its width, indexed by the wide bits of the run (first element
// in bit 0).
struct FourElementRuns {
    uint64_t dots[16];
    uint8_t width[16];
    uint64_t bar[2];  // a narrow and a wide bar, for the runs that end early
};

constexpr uint64_t DarkDots(int count) { return ~uint64_t{0} >> (64 - count); }

constexpr FourElementRuns MakeFourElementRuns(int narrow, int wide) {
    FourElementRuns runs{};
    for (unsigned bits = 0; bits < 16; ++bits) {
        int position = 0;
        for (int e = 0; e < 4; ++e) {
            const int width = ((bits >> e) & 1) != 0 ? wide : narrow;
            if (e % 2 == 0) runs.dots[bits] |= DarkDots(width) << position;
            position += width;
        }
        runs.width[bits] = static_cast<uint8_t>(position);
    }
    runs.bar[0] = DarkDots(narrow);
    runs.bar[1] = DarkDots(wide);
    return runs;
}

// The runs of every pair of widths that ElementWidth gives for a ratio rule
// (2.5:1, 2:1, 3:1) with both widths within 16 dots, so that a run of four
// fits one word; worked out at compile time, looked up by the two widths.
constexpr int kMaxRunElement = 16;
constexpr int16_t kRatioRules[] = {1, 2, 3};

template <typename Visit>
constexpr void ForEachRunWidths(Visit visit) {
    for (const int16_t rule : kRatioRules)
        for (int narrow = 2; narrow <= kMaxRunElement; ++narrow) {
            const int wide = ElementWidth(1, static_cast<int16_t>(narrow - 2), rule);
            if (wide <= kMaxRunElement) visit(narrow, wide);
        }
}

constexpr int CountRunWidths() {
    int count = 0;
    ForEachRunWidths([&count](int, int) { ++count; });
    return count;
}

struct RunTables {
    FourElementRuns runs[CountRunWidths()];
    int8_t index[kMaxRunElement + 1][kMaxRunElement + 1];  // by narrow and wide; -1 for none
};

constexpr RunTables MakeRunTables() {
    RunTables tables{};
    for (auto& row : tables.index)
        for (auto& entry : row) entry = -1;
    int count = 0;
    ForEachRunWidths([&tables, &count](int narrow, int wide) {
        tables.index[narrow][wide] = static_cast<int8_t>(count);
        tables.runs[count++] = MakeFourElementRuns(narrow, wide);
    });
    return tables;
}

inline constexpr RunTables kRunTables = MakeRunTables();

}  // namespace detail

// The narrow and wide widths of a wide/narrow symbol, with the runs of four
// elements at those widths when the tables hold them (none otherwise: the
// elements are then drawn one by one).
struct WideNarrowWidths {
    constexpr WideNarrowWidths(int narrowDots, int wideDots)
        : narrow(narrowDots), wide(wideDots), runs(RunsOf(narrowDots, wideDots)) {}

    int narrow;
    int wide;
    const detail::FourElementRuns* runs;

private:
    static constexpr const detail::FourElementRuns* RunsOf(int narrow, int wide) {
        const bool inTables = narrow >= 1 && wide >= 1 && narrow <= detail::kMaxRunElement &&
                              wide <= detail::kMaxRunElement;
        if (!inTables) return nullptr;
        const int index = detail::kRunTables.index[narrow][wide];
        return index < 0 ? nullptr : &detail::kRunTables.runs[index];
    }
};

// The encoders' fast path to the same finished row. Dots gather in a 64-bit
// word, first dot in bit 0, and the word is stored whole, so each byte of the
// row is written once; Finish stores the last word, light dots after the
// symbol included, and clears the rest of the row. The row therefore needs no
// clearing first, and it holds exactly what PutDots, PutPattern and PadRow
// leave from a cleared row. Nothing is ever stored outside the row: a word
// beyond it is dropped.
class RowWriter {
public:
    explicit RowWriter(BcdBarcode& barcode) : row_(barcode.image) {}

    // `count` dots of one colour; nothing for a count of 0 or less.
    KIVBCD_ALWAYS_INLINE void Dots(int count, bool dark) {
        if (count <= 0) return;
        const uint64_t all = dark ? ~uint64_t{0} : 0;
        for (; count > 64; count -= 64) Append(all, 64);
        Append(all >> (64 - count), count);
    }

    // `count` modules (up to 64) of `width` dots, coloured by `modules`
    // least significant bit first (1 dark), as PutPattern draws them.
    void Modules(uint64_t modules, int count, int width);

    // `elements` elements alternating dark and light, the first dark, each
    // wide when its bit of `wideBits` is set (first element in bit 0) and
    // narrow otherwise, at `widths`.
    KIVBCD_ALWAYS_INLINE void WideNarrow(uint32_t wideBits, int elements,
                                         const WideNarrowWidths& widths) {
        WideNarrowCharacters(1, elements, elements, widths, [wideBits](int) { return wideBits; });
    }

    // `count` characters of `elements` elements each, at most `mostWide` of
    // them wide, as WideNarrow draws them, the wide bits of the i-th given by
    // `wideBitsOf(i)`. Four elements at a time from the run tables, a
    // character in one word when the widest fits one.
    template <typename WideBitsOf>
    KIVBCD_ALWAYS_INLINE void WideNarrowCharacters(int count, int elements, int mostWide,
                                                   const WideNarrowWidths& widths,
                                                   WideBitsOf wideBitsOf) {
        if (widths.runs == nullptr) {
            for (int c = 0; c < count; ++c)
                *this = ElementsOneByOne(*this, wideBitsOf(c), elements, widths);
        } else if (elements * widths.narrow + mostWide * (widths.wide - widths.narrow) <= 64) {
            for (int c = 0; c < count; ++c) {
                const uint32_t wideBits = wideBitsOf(c);
                uint64_t word = 0;
                int dots = 0;
                for (int i = 0; i < elements; i += 4) {
                    const Run run = RunOf(wideBits >> i, elements - i, widths);
                    word |= run.dots << dots;
                    dots += run.width;
                }
                Append(word, dots);
            }
        } else {
            for (int c = 0; c < count; ++c) {
                const uint32_t wideBits = wideBitsOf(c);
                for (int i = 0; i < elements; i += 4) {
                    const Run run = RunOf(wideBits >> i, elements - i, widths);
                    Append(run.dots, run.width);
                }
            }
        }
    }

    // Light dots to the end of the row.
    void Finish();

    // `n` dots (1 to 64) given one per bit, first in bit 0; no bit may be
    // set above them.
    KIVBCD_ALWAYS_INLINE void Append(uint64_t dots, int n) {
        word_ |= dots << fill_;
        fill_ += n;
        if (fill_ >= 64) {  // a whole word: store it and keep the dots that did not fit
            Store();
            stored_ += 8;
            fill_ -= 64;
            word_ = (dots >> 1) >> (n - 1 - fill_);
        }
    }

private:
    struct Run {
        uint64_t dots;
        int width;
    };

    // The first `elements` (at least 1) of the four elements in the low bits
    // of `wideBits`: their dots and width. A run that ends early ends on a
    // space (three elements: the dots of the four) or on a bar (one or two:
    // the dots of the first bar).
    KIVBCD_ALWAYS_INLINE static Run RunOf(uint32_t wideBits, int elements,
                                          const WideNarrowWidths& widths) {
        const detail::FourElementRuns& runs = *widths.runs;
        if (elements >= 4) return {runs.dots[wideBits & 15], runs.width[wideBits & 15]};
        const unsigned bits = wideBits & ((1u << elements) - 1);
        const int width = runs.width[bits] - (4 - elements) * widths.narrow;
        return {elements == 3 ? runs.dots[bits] : runs.bar[bits & 1], width};
    }

    // WideNarrow without the run tables, element by element.
    static RowWriter ElementsOneByOne(RowWriter row, uint32_t wideBits, int elements,
                                      const WideNarrowWidths& widths);

    // Modules wider than 8 dots. The rare paths take and give back the
    // writer by value, so that the fast paths keep it in registers.
    static RowWriter WideModules(RowWriter row, uint64_t modules, int count, int width);

    // The word at the current store position; nothing beyond the row.
    KIVBCD_ALWAYS_INLINE void Store() {
        if (stored_ > BCD_IMAGE_SIZE - 8) return;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(row_ + stored_, &word_, 8);
        } else {
            for (int i = 0; i < 8; ++i) row_[stored_ + i] = static_cast<uint8_t>(word_ >> (8 * i));
        }
    }

    uint8_t* row_;
    uint64_t word_ = 0;  // dots not yet stored, first in bit 0
    int fill_ = 0;       // how many
    int stored_ = 0;     // bytes of the row complete
};

namespace detail {

constexpr int kMaxTableWidth = 16;

// Four modules of each width (up to kMaxTableWidth dots) expanded to dots,
// indexed by width and by the four module bits.
struct ModuleDots {
    uint64_t dots[kMaxTableWidth + 1][16];
};

constexpr ModuleDots ExpandModules() {
    ModuleDots table{};
    for (int width = 1; width <= kMaxTableWidth; ++width)
        for (unsigned modules = 0; modules < 16; ++modules)
            for (int m = 0; m < 4; ++m)
                if (((modules >> m) & 1) != 0)
                    table.dots[width][modules] |= (~uint64_t{0} >> (64 - width)) << (m * width);
    return table;
}

inline constexpr ModuleDots kModuleDots = ExpandModules();

}  // namespace detail

KIVBCD_ALWAYS_INLINE void RowWriter::Modules(uint64_t modules, int count, int width) {
    if (width <= 0 || width > 8) {
        *this = WideModules(*this, modules, count, width);
        return;
    }
    const auto& dots = detail::kModuleDots.dots[width];
    for (; count >= 8; count -= 8, modules >>= 8)  // eight modules, at most 64 dots, per word
        Append(dots[modules & 15] | dots[(modules >> 4) & 15] << (4 * width), 8 * width);
    if (count > 4)
        Append(dots[modules & 15] | dots[(modules >> 4) & ((1u << (count - 4)) - 1)] << (4 * width),
               count * width);
    else if (count > 0)
        Append(dots[modules & ((1u << count) - 1)], count * width);
}

inline void RowWriter::Finish() {
    if (fill_ > 0) {  // the last dots and light ones to the end of the word
        Store();
        stored_ += 8;
    }
    if (stored_ < BCD_IMAGE_SIZE)
        std::memset(row_ + stored_, 0, static_cast<size_t>(BCD_IMAGE_SIZE - stored_));
}

}  // namespace kivbcd
