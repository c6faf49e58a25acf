// The dot row of a symbol drawn in modules of one width: the EAN/UPC family,
// Code 128 and POSTNET.
//
// The modules are gathered first, one bit each, first in bit 0 of the first
// byte; Finish then turns them into dots eight modules at a time. Eight
// modules of w dots fill exactly w bytes of the row, and the symbol starts at
// dot 0, so every group of eight lands on a byte boundary and its w bytes
// come whole from a table worked out at compile time, for every module width
// up to 16 dots (widthIndex 14): one look-up and two word stores a group at
// any width. Drawn module by module into 64-bit words instead, EAN-13 took
// 659 instructions a call at widthIndex 1 and 997 at 8, when a module passes
// the 9 dots that put a character in one word. Wider modules, which only a
// short symbol fits in the row, are drawn one by one through RowWriter.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/element_width.h"
#include "core/pattern.h"
#include "core/row_writer.h"
#include "kivbcd.h"

namespace kivbcd {

namespace detail {

constexpr int kMinByteModule = 2;
constexpr int kMaxByteModule = 16;

// The dots of eight modules of every width from 2 to 16 dots, by width and
// the eight module bits: the first 64 dots, then the rest, first dot in bit 0.
struct ModuleBytes {
    uint64_t dots[kMaxByteModule - kMinByteModule + 1][256][2];
};

// Each entry from the one of its last seven modules: their dots moved up by
// a module, the first module's dots below them.
constexpr ModuleBytes MakeModuleBytes() {
    ModuleBytes t{};
    for (int width = kMinByteModule; width <= kMaxByteModule; ++width) {
        auto& of = t.dots[width - kMinByteModule];
        const uint64_t ones = ~uint64_t{0} >> (64 - width);
        for (unsigned bits = 1; bits < 256; ++bits) {
            const uint64_t* rest = of[bits >> 1];
            of[bits][0] = rest[0] << width | ((bits & 1) != 0 ? ones : 0);
            of[bits][1] = rest[1] << width | rest[0] >> (64 - width);
        }
    }
    return t;
}

inline constexpr ModuleBytes kModuleBytes = MakeModuleBytes();
static_assert(kModuleBytes.dots[3 - kMinByteModule][0x81][0] == 0xE00007 &&
              kModuleBytes.dots[16 - kMinByteModule][0x80][1] == 0xFFFF000000000000 &&
              kModuleBytes.dots[16 - kMinByteModule][0x80][0] == 0);

}  // namespace detail

class ModuleRow {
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

    // Modules of `moduleDots` dots into the row of `barcode`, gathered in
    // `modules`.
    ModuleRow(BcdBarcode& barcode, int16_t moduleDots, Modules& modules)
        : barcode_(&barcode), modules_(modules.bytes), module_(moduleDots) {}

    // A pattern's modules after those put so far: they gather in a word,
    // stored once it is full (every 64 / N patterns: a branch that a symbol's
    // fixed pattern lengths make regular). Nothing gathers beyond a row of
    // one-dot modules.
    template <int N>
    KIVBCD_INLINE void Put(ModulePattern<N> pattern) {
        const uint64_t dark = pattern.dark;
        bits_ |= dark << fill_;
        fill_ += N;
        if (fill_ >= 64) {
            detail::StoreLittleEndian(modules_ + bytes_, bits_);
            if (bytes_ < kModuleBytes) bytes_ += 8;
            fill_ -= 64;
            bits_ = dark >> (N - fill_);  // the modules beyond the word; N < 64
        }
    }

    // The dots of every module put, then light dots to the end of the row;
    // dots beyond the row are dropped.
    void Finish() {
        detail::StoreLittleEndian(modules_ + bytes_, bits_);
        const int groups = bytes_ + (fill_ + 7) / 8;  // its last modules beyond: light
        uint8_t* const row = barcode_->image;
        const int width = module_;
        if (width < detail::kMinByteModule || width > detail::kMaxByteModule) {
            RowWriter one(*barcode_);
            for (int m = 0; m < 8 * bytes_ + fill_; ++m)
                one.Dots(width, ((modules_[m / 8] >> (m % 8)) & 1) != 0);
            one.Finish();
            return;
        }
        const auto& table = detail::kModuleBytes.dots[width - detail::kMinByteModule];
        // The groups whose 16 bytes all fall in the row; the bytes stored
        // beyond a group's `width` are those of the next, or stay light.
        const int whole = std::min(groups, (BCD_IMAGE_SIZE - 16) / width + 1);
        uint8_t* to = row;
        for (int g = 0; g < whole; ++g, to += width) {
            const uint64_t* dots = table[modules_[g]];
            detail::StoreLittleEndian(to, dots[0]);
            detail::StoreLittleEndian(to + 8, dots[1]);
        }
        for (int g = whole; g < groups; ++g, to += width) {  // the last bytes of a full row
            const uint64_t* dots = table[modules_[g]];
            for (int i = 0; i < width && to + i < row + BCD_IMAGE_SIZE; ++i)
                to[i] = static_cast<uint8_t>(dots[i / 8] >> (8 * (i % 8)));
        }
        const auto at = static_cast<int>(to - row);
        if (at < BCD_IMAGE_SIZE) std::memset(to, 0, static_cast<size_t>(BCD_IMAGE_SIZE - at));
    }

private:
    static constexpr int kModuleBytes = BCD_IMAGE_SIZE;  // a multiple of 8

    BcdBarcode* barcode_;
    uint8_t* modules_;
    int module_;
    uint64_t bits_ = 0;  // the modules of the word not yet full, first in bit 0
    int fill_ = 0;       // how many (0 to 63 between patterns)
    int bytes_ = 0;      // bytes of modules stored, a whole number of words
};

}  // namespace kivbcd
