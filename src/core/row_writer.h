// The dot row of a BcdBarcode, written by the encoders.
//
// Dot k of the finished row is bit (k % 8) of byte (k / 8), least significant
// bit first, 1 dark. The wide/narrow symbologies (Code 39, Codabar,
// Interleaved 2 of 5) draw strictly left to right through a RowWriter, and so
// does ModuleRow (core/module_row.h) for modules wider than its tables: the
// dots gather in a 64-bit word, first dot in bit 0, and the
// word is stored whole, so each byte of the row is written once; Finish
// stores the last word, light dots after the symbol included, and clears the
// rest of the row. The row therefore needs no clearing first. Nothing is ever
// stored outside the row: a word beyond it is dropped.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/element_width.h"
#include "core/expansion.h"
#include "core/pattern.h"
#include "core/pattern_table.h"
#include "kivbcd.h"

// The drawing operations are inlined into the encoders, so that a writer
// lives in registers through a symbol: left to the compiler, the table Put
// became a call and the writer went to memory at every character (EAN-8 469
// -> 630 instructions per call).
#if defined(__GNUC__) || defined(__clang__)
#define KIVBCD_INLINE [[gnu::always_inline]] inline
#else
#define KIVBCD_INLINE inline
#endif

namespace kivbcd {

class RowWriter {
public:
    explicit RowWriter(BcdBarcode& barcode) : row_(barcode.image) {}

    // A pattern at the widths of `expansion`: in one word when its widest
    // form fits one, else four elements or a bar and its space at a time.
    template <int N, int MostWide>
    KIVBCD_INLINE void Put(ElementPattern<N, MostWide> pattern, const ElementExpansion& e) {
        if (!e.pairs) {
            *this = OneByOne(*this, pattern.wide, N, e.narrow, e.wide);
            return;
        }
        const uint32_t bits = pattern.wide;
        // An odd count ends on a bar: the last pair's space is not drawn.
        const auto last = [&e, bits](int& width) {
            const uint32_t bar = (bits >> (N - 1)) & 1;
            width = e.width[bar] - e.narrow;
            return e.bar[bar];
        };
        if (N * e.narrow + MostWide * (e.wide - e.narrow) <= 64) {
            uint64_t word = 0;
            int width = 0;
            for (int i = 0; i + 1 < N; i += 2) {
                const uint32_t pair = (bits >> i) & 3;
                word |= e.bar[pair & 1] << width;
                width += e.width[pair];
            }
            if (N % 2 != 0) {
                int lastWidth = 0;
                word |= last(lastWidth) << width;
                width += lastWidth;
            }
            Append(word, width);
            return;
        }
        if (e.quads != nullptr) {
            for (int i = 0; i < N; i += 4) {
                const uint32_t quad = (bits >> i) & 15;
                uint64_t dots = e.quads->dots[quad];
                int width = e.quads->widths[quad];
                if (i + 4 > N) {  // the elements beyond the pattern: narrow, the first a bar
                    width -= (i + 4 - N) * e.narrow;
                    dots &= detail::Ones(width);
                }
                Append(dots, width);
            }
            return;
        }
        for (int i = 0; i + 1 < N; i += 2) {
            const uint32_t pair = (bits >> i) & 3;
            Append(e.bar[pair & 1], e.width[pair]);
        }
        if (N % 2 != 0) {
            int lastWidth = 0;
            const uint64_t dots = last(lastWidth);
            Append(dots, lastWidth);
        }
    }

    // Entry `index` of a table: expanded ahead of time when it fits a word,
    // else as its pattern.
    template <int N, int MostWide, int Count>
    KIVBCD_INLINE void Put(const ElementTable<N, MostWide, Count>& table, int index,
                           const ElementExpansion& e) {
        if (e.rule >= 0 && e.narrow >= table.kMinNarrow && e.narrow <= table.kMaxNarrow &&
            table.Fits(e.narrow, e.wide))
            Append(table.dots[e.rule][e.narrow][index], table.widths[e.rule][e.narrow][index]);
        else
            Put(table.patterns[index], e);
    }

    // `count` dots of one colour; nothing for a count of 0 or less.
    void Dots(int count, bool dark) {
        if (count <= 0) return;
        const uint64_t all = dark ? ~uint64_t{0} : 0;
        for (; count > 64; count -= 64) Append(all, 64);
        Append(all >> (64 - count), count);
    }

    // Light dots to the end of the row.
    void Finish() {
        if (fill_ > 0) {  // the last dots and light ones to the end of the word
            Store();
            stored_ += 8;
        }
        if (stored_ < BCD_IMAGE_SIZE)
            std::memset(row_ + stored_, 0, static_cast<size_t>(BCD_IMAGE_SIZE - stored_));
    }

    // `n` dots (1 to 128): the first 64 given one per bit, first in bit 0,
    // the others light; no bit may be set above the n-th.
    KIVBCD_INLINE void Append(uint64_t dots, int n) {
        word_ |= dots << fill_;
        fill_ += n;
        if (fill_ >= 64) {
            Store();
            stored_ += 8;
            fill_ -= 64;
            // The carry. Before this call `before` = fill_ + 64 - n dots were
            // waiting, so of the dots only the first 64 - before found a place
            // in the word; their bits from 64 - before on start the next word:
            // dots >> (64 - before). It is taken in two steps so that no shift
            // is by 64 when the word was empty (before 0, no carry); the count
            // of the second, n - 1 - fill_, is 63 - before.
            word_ = (dots >> 1) >> (n - 1 - fill_);
            if (fill_ >= 64) {  // more than a word: the carry, then light dots only
                Store();
                stored_ += 8;
                fill_ -= 64;
                word_ = 0;
            }
        }
    }

private:
    // Elements one at a time, for the widths beyond the tables. It takes and
    // gives back the writer by value, so that the table path keeps it in
    // registers.
    static RowWriter OneByOne(RowWriter row, uint32_t bits, int count, int narrow, int wide);

    // The word at the current store position; nothing beyond the row.
    void Store() {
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

}  // namespace kivbcd
