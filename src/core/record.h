// The two kinds of record the encoders draw into: the exported BcdBarcode,
// whose sizes are fixed, and the caller's buffers of core::Encode, whose
// sizes are given. The encoders are templates over the two, so that a
// BcdBarcode's sizes stay constants in its code: read from a view of the
// record at run time instead, every call took more (bench/README.md).
#pragma once

#include <cstdint>
#include <type_traits>

#include "kivbcd.h"
#include "kivbcd/core.hpp"

namespace kivbcd {

// A request and its symbol's buffers with the field names of a BcdBarcode.
struct Buffers {
    int16_t protocol;
    int16_t widthIndex;
    int16_t checkDigit;
    int16_t ratio;
    const uint8_t* data;  // readable kDataSlack bytes past the length (core/render.h)
    int32_t length;
    uint8_t* image;
    int32_t rowBytes;
    uint8_t* text;
    int32_t textSize;
    int32_t symbolWidth;
    int32_t textLength;
};

// The bytes of a record's row and of its text.
constexpr int32_t RowBytes(const BcdBarcode&) { return BCD_IMAGE_SIZE; }
constexpr int32_t TextSize(const BcdBarcode&) { return BCD_TEXT_SIZE; }
constexpr int32_t RowBytes(const Buffers& b) { return b.rowBytes; }
constexpr int32_t TextSize(const Buffers& b) { return b.textSize; }

// The most data bytes, text characters and row bytes a record of type R
// takes: the room of an encoder's copies and of its module bits, so that a
// BcdBarcode's stay small.
template <class R>
inline constexpr bool kIsRecord = std::is_same_v<R, BcdBarcode>;
template <class R>
inline constexpr int kDataRoom = kIsRecord<R> ? int{BCD_DATA_SIZE} : int{core::kMaxDataLength};
template <class R>
inline constexpr int kTextRoom = kIsRecord<R> ? int{BCD_TEXT_SIZE} : int{core::kMaxTextLength};
template <class R>
inline constexpr int kRowRoom = kIsRecord<R> ? int{BCD_IMAGE_SIZE} : int{core::kMaxRowBytes};

}  // namespace kivbcd
