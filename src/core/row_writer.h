// The dot row of a symbol, written by every encoder the same way.
//
// Three counts, each with its own name: a module is `moduleDots` dots wide;
// the symbol's modules gather first as module bits, one bit a module, first
// in bit 0 of the first byte; the row is `rowBytes` bytes of dots, eight dots
// a byte. A symbol is drawn in modules of one width: the modules of the
// EAN/UPC family, Code 128 and POSTNET, and for Code 39, Codabar and
// Interleaved 2 of 5 the modules that their narrow and wide elements are
// whole numbers of (core/element_modules.h).
//
// Finish turns the module bits into dots a group of eight modules at a time.
// A group of modules of w dots fills exactly w bytes of the row, and the
// symbol starts at dot 0, so every group lands on a byte boundary and its w
// bytes come whole from a table worked out at compile time, for every
// module width up to 16 dots: one look-up and one store a group (two past
// 8 dots), the same work at every width. One-dot modules are the dots
// themselves and are copied; wider modules are set as runs of dots.
//
// Dot k of the finished row is bit (k % 8) of byte (k / 8), least significant
// bit first, 1 dark. Finish writes every byte of the row, light dots after the
// symbol included, so the row needs no clearing first; nothing is ever stored
// outside it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/element_modules.h"
#include "core/element_width.h"
#include "core/pattern.h"
#include "kivbcd/core.hpp"

// The gathering operations are inlined into the encoders, so that a writer
// lives in registers through a symbol: left to the compiler, a Put became a
// call and the writer went to memory at every character.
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

// The module widths whose groups of eight come from the table: up to
// kMaxOneWordDots dots a module a group is one word of dots, beyond it two.
constexpr int kMinTableDots = 2;
constexpr int kMaxOneWordDots = 8;
constexpr int kMaxTableDots = 16;

// The dots of a group of eight modules, by module width and the group's
// eight module bits, first dot in bit 0. The one-word widths apart, so that
// a look-up at the narrow widths is one indexed load.
struct GroupDots {
    uint64_t oneWord[kMaxOneWordDots - kMinTableDots + 1][256];
    uint64_t twoWords[kMaxTableDots - kMaxOneWordDots][256][2];
};

// The dots of the module bits `bits` in modules of `moduleDots` dots: the
// first 64, then the rest.
constexpr void DotsOfGroup(unsigned bits, int moduleDots, uint64_t (&dots)[2]) {
    dots[0] = dots[1] = 0;
    for (int m = 0; m < 8; ++m)
        for (int d = m * moduleDots; d < (m + 1) * moduleDots && ((bits >> m) & 1) != 0; ++d)
            dots[d / 64] |= uint64_t{1} << (d % 64);
}

constexpr GroupDots MakeGroupDots() {
    GroupDots t{};
    for (int width = kMinTableDots; width <= kMaxTableDots; ++width)
        for (unsigned bits = 0; bits < 256; ++bits) {
            uint64_t dots[2];
            DotsOfGroup(bits, width, dots);
            if (width <= kMaxOneWordDots) {
                t.oneWord[width - kMinTableDots][bits] = dots[0];
            } else {
                t.twoWords[width - kMaxOneWordDots - 1][bits][0] = dots[0];
                t.twoWords[width - kMaxOneWordDots - 1][bits][1] = dots[1];
            }
        }
    return t;
}

inline constexpr GroupDots kGroupDots = MakeGroupDots();
static_assert(kGroupDots.oneWord[3 - kMinTableDots][0x81] == 0xE00007 &&
              kGroupDots.twoWords[16 - kMaxOneWordDots - 1][0x80][1] == 0xFFFF000000000000 &&
              kGroupDots.twoWords[16 - kMaxOneWordDots - 1][0x80][0] == 0);

// The last `over` (0 to 63) of n (1 to 64) bits: bits >> (n - over), in two shifts, none by 64.
constexpr uint64_t Carry(uint64_t bits, int n, int over) { return (bits >> 1) >> (n - 1 - over); }
static_assert(Carry(~uint64_t{0}, 64, 0) == 0, "a whole word in an empty one: nothing over");
static_assert(Carry(~uint64_t{0}, 64, 63) == ~uint64_t{0} >> 1, "one bit fitted, 63 over");
static_assert(Carry(0b1011, 4, 1) == 1 && Carry(0b1011, 4, 3) == 0b101 && Carry(1, 1, 0) == 0,
              "the last `over` bits, first in bit 0");

}  // namespace detail

// Where the module bits of a row of up to `RowBytes` bytes gather: room for
// a row of one-dot modules, and for the word stored at its last byte. Apart
// from the writer, so that the writer lives in registers through a symbol
// (inside it, every store of module bits might have changed the writer,
// which then went to memory at every pattern); sized by the caller, so that
// a record's stay small.
template <int RowBytes>
struct ModuleBits {
    static_assert(RowBytes % 8 == 0, "words of module bits end at the row's end");
    uint8_t bytes[RowBytes + 8];
};

class RowWriter {
public:
    // Modules of `moduleDots` dots (at least 1) into the `rowBytes` bytes
    // (1 to RowBytes) at `row`, gathered in `bits`.
    template <int RowBytes>
    RowWriter(uint8_t* row, int rowBytes, int moduleDots, ModuleBits<RowBytes>& bits)
        : row_(row), rowBytes_(rowBytes), bits_(bits.bytes), next_(bits.bytes),
          lastWord_(bits.bytes + rowBytes), moduleDots_(moduleDots) {}

    // A pattern's modules after those put so far.
    template <int N>
    KIVBCD_INLINE void PutPattern(ModulePattern<N> pattern) {
        const uint64_t bits = pattern.dark;
        PutModuleBits(&bits, N);
    }

    // The characters of a wide/narrow symbol, `count` entries of `table` by
    // their `values`, with elements of `elements` (whose module width this
    // row draws): their module bits, or as runs where the table has no bits
    // at that scale. The choice is made once, outside the loop.
    template <int N, int MostWide, int Count>
    KIVBCD_INLINE void PutCharacters(const ElementTable<N, MostWide, Count>& table,
                                     const ElementModules& elements, const uint8_t* values,
                                     int count) {
        if (elements.scale < 0) {
            for (int i = 0; i < count; ++i) PutElements(table.patterns[values[i]], elements);
            return;
        }
        const uint64_t* const words = table.words + table.first[elements.scale];
        const uint16_t* const counts = table.moduleCounts[elements.scale];
        const int stride = table.stride[elements.scale];
        if (stride == 1) {  // every entry in one word
            for (int i = 0; i < count; ++i) Append(words[values[i]], counts[values[i]]);
            return;
        }
        for (int i = 0; i < count; ++i) PutModuleBits(words + values[i] * stride, counts[values[i]]);
    }

    // A wide/narrow pattern as runs of modules, each element `narrow` or
    // `wide` modules: for element widths that no table holds.
    template <int N, int MostWide>
    void PutElements(ElementPattern<N, MostWide> pattern, const ElementModules& elements) {
        for (int e = 0; e < N; ++e)
            PutRun(((pattern.wide >> e) & 1) != 0 ? elements.wide : elements.narrow, e % 2 == 0);
    }

    // `n` modules given one bit each in `words`, first in bit 0 of the
    // first; no bit may be set above the n-th. The loop, which the compiler
    // drops for a pattern of known count, stores whole words first.
    KIVBCD_INLINE void PutModuleBits(const uint64_t* words, int n) {
        for (; n > 64; n -= 64) Append(*words++, 64);
        Append(*words, n);
    }

    // `count` modules of one colour; nothing for a count of 0 or less.
    void PutRun(int count, bool dark) {
        const uint64_t all = dark ? ~uint64_t{0} : 0;
        for (; count > 64; count -= 64) Append(all, 64);
        if (count > 0) Append(all >> (64 - count), count);
    }

    // The dots of every module put, then light dots to the end of the row;
    // dots beyond the row are dropped.
    KIVBCD_INLINE void Finish() {
        detail::StoreLittleEndian(next_, word_);
        const int wholeWordBytes = static_cast<int>(next_ - bits_);
        const int groups = wholeWordBytes + (fill_ + 7) / 8;  // its last modules beyond: light
        if (moduleDots_ == 1) {
            const int copied = std::min(groups, rowBytes_);
            std::memcpy(row_, bits_, static_cast<size_t>(copied));
            std::memset(row_ + copied, 0, static_cast<size_t>(rowBytes_ - copied));
        } else if (moduleDots_ <= detail::kMaxTableDots) {
            FinishFromTable(groups);
        } else {
            FinishWide(8 * wholeWordBytes + fill_);
        }
    }

private:
    // `n` module bits (1 to 64), first in bit 0; no bit set above the n-th.
    // They gather in a word, stored once it is full (every 64 / n patterns: a
    // branch that a symbol's pattern lengths make regular). Nothing gathers
    // beyond the row's bytes of one-dot modules: the store position stops
    // at the last word, where the buffer has room.
    KIVBCD_INLINE void Append(uint64_t bits, int n) {
        word_ |= bits << fill_;
        fill_ += n;
        if (fill_ >= 64) {
            detail::StoreLittleEndian(next_, word_);
            if (next_ < lastWord_) next_ += 8;
            fill_ -= 64;
            word_ = detail::Carry(bits, n, fill_);
        }
    }

    // Modules of 2 to 16 dots, each group of eight from the table: `groups`
    // groups, the last light beyond the symbol's modules.
    // Held in locals, and a group's dots read before they are stored: a
    // store into the row might have changed the writer's members or the
    // module bits, which were then read again at every group.
    void FinishFromTable(int groups) const {
        const int width = moduleDots_;
        const int rowBytes = rowBytes_;
        const uint8_t* const bits = bits_;
        uint8_t* const row = row_;
        // A group's store writes 8 or 16 bytes, its `width` and those of the
        // next group (or light ones after the symbol). `whole` groups' stores
        // fall in the row; past them a group's bytes are stored one by one,
        // up to the row's end. A symbol that ends well inside the row needs
        // no division to know it.
        const int storeBytes = width <= detail::kMaxOneWordDots ? 8 : 16;
        const int whole = (groups - 1) * width + storeBytes <= rowBytes ? groups
                          : rowBytes >= storeBytes ? (rowBytes - storeBytes) / width + 1
                                                   : 0;
        uint8_t* to = row;
        int g = 0;
        uint64_t dots[2];
        if (width <= detail::kMaxOneWordDots) {
            const auto& table = detail::kGroupDots.oneWord[width - detail::kMinTableDots];
#pragma GCC unroll 4
            for (; g < whole; ++g, to += width) detail::StoreLittleEndian(to, table[bits[g]]);
            for (; g < groups; ++g, to += width) {
                dots[0] = table[bits[g]];
                StoreTail(to, dots);
            }
        } else {
            const auto& table = detail::kGroupDots.twoWords[width - detail::kMaxOneWordDots - 1];
#pragma GCC unroll 4
            for (; g < whole; ++g, to += width) {
                const uint64_t first = table[bits[g]][0];
                const uint64_t second = table[bits[g]][1];
                detail::StoreLittleEndian(to, first);
                detail::StoreLittleEndian(to + 8, second);
            }
            for (; g < groups; ++g, to += width) {
                dots[0] = table[bits[g]][0];
                dots[1] = table[bits[g]][1];
                StoreTail(to, dots);
            }
        }
        const auto at = static_cast<int>(to - row);
        if (at < rowBytes) std::memset(to, 0, static_cast<size_t>(rowBytes - at));
    }

    // A group's `moduleDots_` bytes at `to`, those that fall in the row.
    void StoreTail(uint8_t* to, const uint64_t (&dots)[2]) const {
        for (int i = 0; i < moduleDots_ && to + i < row_ + rowBytes_; ++i)
            to[i] = static_cast<uint8_t>(dots[i / 8] >> (8 * (i % 8)));
    }

    // Modules wider than the table, which only a short symbol fits in the
    // row: each run of dark modules set as its run of dots in a cleared row.
    void FinishWide(int count) {
        std::memset(row_, 0, static_cast<size_t>(rowBytes_));
        const auto dark = [this](int m) { return ((bits_[m / 8] >> (m % 8)) & 1) != 0; };
        const int rowDots = 8 * rowBytes_;
        for (int m = 0; m < count;) {
            if (!dark(m)) {
                ++m;
                continue;
            }
            const int first = m;
            while (m < count && dark(m)) ++m;
            SetDots(first * moduleDots_, std::min(m * moduleDots_, rowDots));
        }
    }

    // Dark dots [from, to) of the cleared row: the bytes between whole, the
    // two ends by mask.
    void SetDots(int from, int to) {
        if (from >= to) return;
        const int firstByte = from / 8;
        const int lastByte = (to - 1) / 8;
        const auto head = static_cast<uint8_t>(0xFF << (from % 8));
        const auto tail = static_cast<uint8_t>(0xFF >> (7 - (to - 1) % 8));
        if (firstByte == lastByte) {
            row_[firstByte] = static_cast<uint8_t>(row_[firstByte] | (head & tail));
            return;
        }
        row_[firstByte] = static_cast<uint8_t>(row_[firstByte] | head);
        std::memset(row_ + firstByte + 1, 0xFF, static_cast<size_t>(lastByte - firstByte - 1));
        row_[lastByte] = static_cast<uint8_t>(row_[lastByte] | tail);
    }

    uint8_t* row_;
    int rowBytes_;
    uint8_t* bits_;            // the module bits
    uint8_t* next_;            // where the next word of module bits goes
    uint8_t* lastWord_;        // past which next_ stays
    int moduleDots_;
    uint64_t word_ = 0;  // the module bits not yet stored, first in bit 0
    int fill_ = 0;       // how many (0 to 63 between patterns)
};

}  // namespace kivbcd
