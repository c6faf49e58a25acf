// Code 128 and UCC/EAN-128: the symbol values that the encoder chooses for
// the input bytes (see code128_bytes.h for the byte conventions).
#pragma once

#include <cstdint>

#include "encoders/encoders.h"
#include "kivbcd/core.hpp"

namespace kivbcd {

// Start, FNC1, two values for every data byte (a change or Shift and the
// character), check and stop: enough for the longest data the core takes.
constexpr int kCode128MaxValues = 2 * core::kMaxDataLength + 4;

// Fills `values` with the symbol values from the start character to the stop
// (106), FNC1 after the start when `gs1` is nonzero, and returns their number
// N. Returns 0 when `length` is not 1 to kMaxDataLength or a byte has no
// symbol value.
int Code128Values(const uint8_t* data, int length, int gs1, uint8_t (&values)[kCode128MaxValues]);

// Modules of a symbol of N values: N - 1 characters of 11 and the stop of 13.
constexpr int32_t Code128Modules(int32_t valueCount) { return 11 * valueCount + 2; }

}  // namespace kivbcd
