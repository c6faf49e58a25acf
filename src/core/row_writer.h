// The dot row of a BcdBarcode, written by the encoders.
//
// Dot k of the finished row is bit (k % 8) of byte (k / 8), least significant
// bit first, 1 dark. The wide/narrow symbologies (Code 39, Codabar,
// Interleaved 2 of 5) draw strictly left to right through a RowWriter, a
// character at a time from the words of its table entry (core/pattern_table.h),
// and so does ModuleRow (core/module_row.h) for modules wider than its tables:
// the dots gather in a 64-bit word, first dot in bit 0, and the word is
// stored whole, so each byte of the row is written once; Finish stores the
// last word, light dots after the symbol included, and clears the rest of the
// row. The row therefore needs no clearing first. Nothing is ever stored
// outside the row: a word beyond it is dropped (table entries, whose dots the
// encoder has counted into the row first, are stored without that test).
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

namespace detail {

// A word stored as the next 8 bytes, first bit in the first byte's bit 0.
KIVBCD_INLINE void StoreLittleEndian(uint8_t* to, uint64_t word) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, &word, 8);
    } else {
        for (int i = 0; i < 8; ++i) to[i] = static_cast<uint8_t>(word >> (8 * i));
    }
}

}  // namespace detail

class RowWriter {
public:
    explicit RowWriter(BcdBarcode& barcode) : row_(barcode.image) {}

    // Entry `index` of a table at the widths of `e`, whose entries there
    // `at` holds (table.Of(e), looked up once a symbol): its words, else
    // (widths beyond the table) its elements one by one. The dots must fit
    // the row.
    template <int N, int MostWide, int Count>
    KIVBCD_INLINE void Put(const ElementTable<N, MostWide, Count>& table,
                           const typename ElementTable<N, MostWide, Count>::At& at, int index,
                           const ElementExpansion& e) {
        if (at.words == nullptr) {
            Put(table.patterns[index], e);
            return;
        }
        Words(at.words + index * at.stride, at.widths[index]);
    }

    // A pattern's elements one by one.
    template <int N, int MostWide>
    void Put(ElementPattern<N, MostWide> pattern, const ElementExpansion& e) {
        *this = OneByOne(*this, pattern.wide, N, e.narrow, e.wide);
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

    // `n` dots (1 to 64 * ElementExpansion::kMostWords) given one per bit in
    // `words`, first in bit 0 of the first; no bit may be set above the n-th.
    // The caller has made sure that the dots fit the row, so every word they
    // complete lies inside it and is stored unchecked. Each whole word is
    // turned (rotated) by the dots waiting and split by one mask into what
    // completes the word and what carries, then stored: about nine
    // instructions a word, unrolled. Drawn a bar and its space at a time
    // instead, Code 39 took 2 371 instructions a call at widthIndex 14 and
    // 909 at 1; with a loop of two shifts a word, 1 599 and 867; this way
    // 1 383 and 773.
    KIVBCD_INLINE void Words(const uint64_t* words, int n) {
        if (n > 64) {
            const int whole = (n - 1) >> 6;  // the words before the last
            const auto turn = static_cast<unsigned>(fill_);
            const uint64_t low = (uint64_t{1} << turn) - 1;  // the carry, after turning
            uint8_t* to = row_ + stored_;
            uint64_t carry = word_;
            const auto word = [&to, &carry, turn, low](uint64_t dots) {
                const uint64_t turned = std::rotl(dots, static_cast<int>(turn));
                detail::StoreLittleEndian(to, carry | (turned & ~low));
                to += 8;
                carry = turned & low;
            };
            static_assert(ElementExpansion::kMostWords == 5, "the cases below");
            switch (whole) {
                case 4: word(*words++); [[fallthrough]];
                case 3: word(*words++); [[fallthrough]];
                case 2: word(*words++); [[fallthrough]];
                default: word(*words++);
            }
            word_ = carry;
            stored_ += 8 * whole;
            n -= 64 * whole;
        }
        word_ |= *words << fill_;
        fill_ += n;
        if (fill_ >= 64) {  // the carry as in Append
            detail::StoreLittleEndian(row_ + stored_, word_);
            stored_ += 8;
            fill_ -= 64;
            word_ = (*words >> 1) >> (n - 1 - fill_);
        }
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

    // 64 dots into a word known to lie inside the row.
    KIVBCD_INLINE void Word(uint64_t dots) {
        detail::StoreLittleEndian(row_ + stored_, word_ | dots << fill_);
        stored_ += 8;
        word_ = (dots >> 1) >> (63 - fill_);  // the carry as in Append, of 64 dots
    }

    // The word at the current store position; nothing beyond the row.
    void Store() {
        if (stored_ <= BCD_IMAGE_SIZE - 8) detail::StoreLittleEndian(row_ + stored_, word_);
    }

    uint8_t* row_;
    uint64_t word_ = 0;  // dots not yet stored, first in bit 0
    int fill_ = 0;       // how many
    int stored_ = 0;     // bytes of the row complete
};

}  // namespace kivbcd
