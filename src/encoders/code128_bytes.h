// The single-byte input conventions of Code 128: printable ASCII as itself,
// the ASCII control characters NUL..US as 0xB0..0xCF and FNC1..FNC4 as
// 0xD1..0xD4. The encoder and the input filter share these classes.
#pragma once

#include <cstdint>

namespace kivbcd {

enum class Code128Class : uint8_t {
    kNone,       // no symbol value: 0x00-0x1F, 0x80-0xAF, 0xD0, 0xD5-0xFF
    kDigit,      // 0x30-0x39
    kCommon,     // 0x20-0x5F without the digits (code sets A and B)
    kLowerCase,  // 0x60-0x7F (code set B only)
    kControl,    // 0xB0-0xCF, ASCII code byte - 0xB0 (code set A only)
    kFunction,   // 0xD1-0xD4, FNC1..FNC4
};

constexpr uint8_t kFnc1Byte = 0xD1;
constexpr uint8_t kFnc2Byte = 0xD2;
constexpr uint8_t kFnc3Byte = 0xD3;
constexpr uint8_t kFnc4Byte = 0xD4;

constexpr Code128Class ClassifyCode128Byte(uint8_t byte) {
    if (byte >= 0x30 && byte <= 0x39) return Code128Class::kDigit;
    if (byte >= 0x20 && byte <= 0x5F) return Code128Class::kCommon;
    if (byte >= 0x60 && byte <= 0x7F) return Code128Class::kLowerCase;
    if (byte >= 0xB0 && byte <= 0xCF) return Code128Class::kControl;
    if (byte >= kFnc1Byte && byte <= kFnc4Byte) return Code128Class::kFunction;
    return Code128Class::kNone;
}

}  // namespace kivbcd
