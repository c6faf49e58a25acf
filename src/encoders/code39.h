#pragma once

#include <cstdint>

namespace kivbcd {

// Code 39 value (0..43) of a character; bytes without one give 0.
uint8_t Code39Value(uint8_t c);
// Character of a value 0..42; NUL for 43 and above.
uint8_t Code39Char(uint8_t value);

}  // namespace kivbcd
