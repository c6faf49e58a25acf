#pragma once

#include <cstdint>

namespace kivbcd {

// Codabar value (0..19) of a character; bytes without one give 0.
uint8_t CodabarValue(uint8_t c);
// Character of a value 0..19; NUL for any other value.
uint8_t CodabarChar(uint8_t value);

}  // namespace kivbcd
