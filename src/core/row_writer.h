// The dot row of a BcdBarcode, written by every encoder the same way.
//
// A symbol is drawn in modules of one width: the modules of the EAN/UPC
// family, Code 128 and POSTNET, and for Code 39, Codabar and Interleaved 2 of
// 5 the modules that their narrow and wide elements are whole numbers of
// (core/element_modules.h). The modules are gathered first, one bit each,
// first in bit 0 of the first byte; Finish then turns them into dots eight
// modules at a time. Eight modules of w dots fill exactly w bytes of the row,
// and the symbol starts at dot 0, so every group of eight lands on a byte
// boundary and its w bytes come whole from a table worked out at compile
// time, for every module width up to 16 dots: one look-up and one store a
// group (two past 8 dots), the same work at every width. One-dot modules are the dots
// themselves and are copied. Drawn module by module into 64-bit words of dots
// instead, EAN-13 took 659 instructions a call at widthIndex 1 and 997 at 8;
// a wide/narrow symbol drawn from tables of ready dots took 772 (Code 39) at
// widthIndex 1 and 1 309 at 8, as its characters took more words of dots.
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
#include "kivbcd.h"

// The gathering operations are inlined into the encoders, so that a writer
// lives in registers through a symbol: left to the compiler, a Put became a
// call and the writer went to memory at every character (EAN-8 469 -> 630
// instructions per call).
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

constexpr int kMinByteModule = 2;
constexpr int kMaxWordModule = 8;  // eight modules in one word of dots
constexpr int kMaxByteModule = 16;

// The dots of eight modules of every width from 2 to 16 dots, by width and
// the eight module bits, first dot in bit 0: one word up to 8 dots a module,
// two beyond. Apart, so that a look-up at the narrow widths is one indexed
// load (Code 39 at widthIndex 1: 868 -> 843 instructions a call, 937 -> 860
// at 8).
struct ModuleBytes {
    uint64_t word[kMaxWordModule - kMinByteModule + 1][256];
    uint64_t words[kMaxByteModule - kMaxWordModule][256][2];
};

// The dots of `bits` in modules of `width` dots: the first 64, then the rest.
constexpr void ModuleDots(unsigned bits, int width, uint64_t (&dots)[2]) {
    dots[0] = dots[1] = 0;
    for (int m = 0; m < 8; ++m)
        for (int d = m * width; d < (m + 1) * width && ((bits >> m) & 1) != 0; ++d)
            dots[d / 64] |= uint64_t{1} << (d % 64);
}

constexpr ModuleBytes MakeModuleBytes() {
    ModuleBytes t{};
    for (int width = kMinByteModule; width <= kMaxByteModule; ++width)
        for (unsigned bits = 0; bits < 256; ++bits) {
            uint64_t dots[2];
            ModuleDots(bits, width, dots);
            if (width <= kMaxWordModule) {
                t.word[width - kMinByteModule][bits] = dots[0];
            } else {
                t.words[width - kMaxWordModule - 1][bits][0] = dots[0];
                t.words[width - kMaxWordModule - 1][bits][1] = dots[1];
            }
        }
    return t;
}

inline constexpr ModuleBytes kModuleBytes = MakeModuleBytes();
static_assert(kModuleBytes.word[3 - kMinByteModule][0x81] == 0xE00007 &&
              kModuleBytes.words[16 - kMaxWordModule - 1][0x80][1] == 0xFFFF000000000000 &&
              kModuleBytes.words[16 - kMaxWordModule - 1][0x80][0] == 0);

}  // namespace detail

class RowWriter {
public:
    // Where the modules gather: room for a row of one-dot modules, and for
    // the word stored at its last byte. Apart from the writer, so that the
    // writer lives in registers through a symbol (inside it, every store of
    // modules might have changed the writer, which then went to memory at
    // every pattern: POSTNET 984 instructions a call, where 560 drew it
    // straight into dots).
    struct Modules {
        uint8_t bytes[BCD_IMAGE_SIZE + 8];
    };

    // Modules of `moduleDots` dots (at least 1) into the row of `barcode`,
    // gathered in `modules`.
    RowWriter(BcdBarcode& barcode, int moduleDots, Modules& modules)
        : row_(barcode.image), modules_(modules.bytes), next_(modules.bytes), module_(moduleDots) {}

    // A pattern's modules after those put so far.
    template <int N>
    KIVBCD_INLINE void Put(ModulePattern<N> pattern) {
        const uint64_t modules = pattern.dark;
        Put(&modules, N);
    }

    // The characters of a wide/narrow symbol, `count` entries of `table` by
    // their `values`, with elements of `elements` (whose module width this
    // row draws): their module strings, or as runs where the table has no
    // strings at that scale. The choice is made once, outside the loop.
    template <int N, int MostWide, int Count>
    KIVBCD_INLINE void Put(const ElementTable<N, MostWide, Count>& table,
                           const ElementModules& elements, const uint8_t* values, int count) {
        if (elements.scale < 0) {
            for (int i = 0; i < count; ++i) Put(table.patterns[values[i]], elements);
            return;
        }
        const uint64_t* const words = table.words + table.first[elements.scale];
        const uint16_t* const modules = table.modules[elements.scale];
        const int stride = table.stride[elements.scale];
        if (stride == 1) {  // every entry in one word
            for (int i = 0; i < count; ++i) Append(words[values[i]], modules[values[i]]);
            return;
        }
        for (int i = 0; i < count; ++i) Put(words + values[i] * stride, modules[values[i]]);
    }

    // A wide/narrow pattern as runs of modules, each element `narrow` or
    // `wide` modules: for element widths that no table holds.
    template <int N, int MostWide>
    void Put(ElementPattern<N, MostWide> pattern, const ElementModules& elements) {
        for (int e = 0; e < N; ++e)
            Run(((pattern.wide >> e) & 1) != 0 ? elements.wide : elements.narrow, e % 2 == 0);
    }

    // `n` modules given one per bit in `words`, first in bit 0 of the first;
    // no bit may be set above the n-th. The one way modules enter the row:
    // a pattern of one word (every module pattern, and the wide/narrow
    // characters at the narrow widths) is one Append, and the loop, which the
    // compiler drops for a pattern of known count, stores whole words first.
    KIVBCD_INLINE void Put(const uint64_t* words, int n) {
        for (; n > 64; n -= 64) Append(*words++, 64);
        Append(*words, n);
    }

    // `count` modules of one colour; nothing for a count of 0 or less.
    void Run(int count, bool dark) {
        const uint64_t all = dark ? ~uint64_t{0} : 0;
        for (; count > 64; count -= 64) Append(all, 64);
        if (count > 0) Append(all >> (64 - count), count);
    }

    // The dots of every module put, then light dots to the end of the row;
    // dots beyond the row are dropped.
    void Finish() {
        detail::StoreLittleEndian(next_, bits_);
        const int bytes = static_cast<int>(next_ - modules_);  // of whole words
        const int groups = bytes + (fill_ + 7) / 8;  // its last modules beyond: light
        if (module_ == 1) {
            const int copied = std::min(groups, BCD_IMAGE_SIZE);
            std::memcpy(row_, modules_, static_cast<size_t>(copied));
            std::memset(row_ + copied, 0, static_cast<size_t>(BCD_IMAGE_SIZE - copied));
        } else if (module_ <= detail::kMaxByteModule) {
            FinishFromTable(groups);
        } else {
            FinishWide(8 * bytes + fill_);
        }
    }

private:
    static constexpr int kModuleBytes = BCD_IMAGE_SIZE;  // a multiple of 8

    // `n` modules (1 to 64) given one per bit, first in bit 0; no bit set
    // above the n-th. They gather in a word, stored once it is full (every
    // 64 / n patterns: a branch that a symbol's pattern lengths make regular).
    // Nothing gathers beyond a row of one-dot modules: the store position
    // stops at its end, where the word has room.
    KIVBCD_INLINE void Append(uint64_t modules, int n) {
        bits_ |= modules << fill_;
        fill_ += n;
        if (fill_ >= 64) {
            detail::StoreLittleEndian(next_, bits_);
            if (next_ < modules_ + kModuleBytes) next_ += 8;
            fill_ -= 64;
            // The carry. Before this call `before` = fill_ + 64 - n modules
            // were waiting, so only the first 64 - before of these found a
            // place in the word; from bit 64 - before on they start the next
            // one: modules >> (64 - before). It is taken in two steps so that
            // no shift is by 64 when the word was empty (before 0, n 64, no
            // carry); the count of the second, n - 1 - fill_, is 63 - before.
            bits_ = (modules >> 1) >> (n - 1 - fill_);
        }
    }

    // Modules of 2 to 16 dots, each group of eight from the table: `groups`
    // groups, the last light beyond the symbol's modules.
    void FinishFromTable(int groups) {
        const int width = module_;
        // The groups whose stores (8 or 16 bytes) all fall in the row; the
        // bytes stored beyond a group's `width` are those of the next, or
        // stay light. A symbol that ends well inside the row needs no
        // division to know it.
        const int reach = width <= detail::kMaxWordModule ? 8 : 16;
        const int whole = (groups - 1) * width + reach <= BCD_IMAGE_SIZE
                              ? groups
                              : (BCD_IMAGE_SIZE - reach) / width + 1;
        // The loops unrolled four times: EAN-13 409 -> 381 instructions a
        // call at widthIndex 1, Code 39 825 -> 774, Code 128 1 267 -> 1 195.
        uint8_t* to = row_;
        int g = 0;
        uint64_t dots[2];
        if (width <= detail::kMaxWordModule) {
            const auto& table = detail::kModuleBytes.word[width - detail::kMinByteModule];
#pragma GCC unroll 4
            for (; g < whole; ++g, to += width) detail::StoreLittleEndian(to, table[modules_[g]]);
            for (; g < groups; ++g, to += width) {  // the last bytes of a full row
                dots[0] = table[modules_[g]];
                StoreTail(to, dots);
            }
        } else {
            const auto& table = detail::kModuleBytes.words[width - detail::kMaxWordModule - 1];
#pragma GCC unroll 4
            for (; g < whole; ++g, to += width) {
                detail::StoreLittleEndian(to, table[modules_[g]][0]);
                detail::StoreLittleEndian(to + 8, table[modules_[g]][1]);
            }
            for (; g < groups; ++g, to += width) {
                dots[0] = table[modules_[g]][0];
                dots[1] = table[modules_[g]][1];
                StoreTail(to, dots);
            }
        }
        const auto at = static_cast<int>(to - row_);
        if (at < BCD_IMAGE_SIZE) std::memset(to, 0, static_cast<size_t>(BCD_IMAGE_SIZE - at));
    }

    // A group's `module_` bytes at `to`, those that fall in the row.
    void StoreTail(uint8_t* to, const uint64_t (&dots)[2]) {
        for (int i = 0; i < module_ && to + i < row_ + BCD_IMAGE_SIZE; ++i)
            to[i] = static_cast<uint8_t>(dots[i / 8] >> (8 * (i % 8)));
    }

    // Modules wider than the table, which only a short symbol fits in the
    // row: each run of dark modules set as its run of dots in a cleared row.
    void FinishWide(int count) {
        std::memset(row_, 0, BCD_IMAGE_SIZE);
        const auto dark = [this](int m) { return ((modules_[m / 8] >> (m % 8)) & 1) != 0; };
        for (int m = 0; m < count;) {
            if (!dark(m)) {
                ++m;
                continue;
            }
            const int first = m;
            while (m < count && dark(m)) ++m;
            SetDots(first * module_, std::min(m * module_, kRowDots));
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
    uint8_t* modules_;
    uint8_t* next_;      // where the next word of modules goes
    int module_;
    uint64_t bits_ = 0;  // the modules of the word not yet full, first in bit 0
    int fill_ = 0;       // how many (0 to 63 between patterns)
};

}  // namespace kivbcd
