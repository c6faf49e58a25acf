// Data of decimal digits, checked, copied and summed in one pass: the one
// digit check of every symbology of digits (EAN/UPC, Interleaved 2 of 5,
// POSTNET).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace kivbcd {

// The digits of the data summed apart by the parity of their index.
struct DigitSums {
    unsigned even = 0;
    unsigned odd = 0;

    unsigned All() const { return even + odd; }
};

namespace detail {

// The sum of the four 16-bit lanes of a word (each lane small).
constexpr unsigned LaneSum(uint64_t lanes) {
    return static_cast<unsigned>((lanes * 0x0001000100010001) >> 48);
}

}  // namespace detail

// What CopyDigits may read after `data` and write after `text`: it moves
// whole words, so both must hold `count` rounded up to a multiple of 8.
constexpr int DigitRoom(int count) { return (count + 7) / 8 * 8; }

// Copies `count` data bytes to `text` and sums them as digits; false when a
// byte is not a digit (the sums then mean nothing). Eight bytes at a time, as
// the bytes of a word, the bytes after the data read as '0'; see DigitRoom.
// A byte is a digit when, its high nibble cleared by the xor with '0', it is
// below 10: neither it nor it plus 6 reaches 16 (a carry out of a byte comes
// only from a byte already found wrong). The values add up a byte each, at
// most kWordsPerSum words of 9 before a byte could overflow, and split by
// parity then: once for any text a record holds. Word by word is the one way
// every symbology of digits checks its data (bench/README.md).
inline bool CopyDigits(const uint8_t* data, int count, uint8_t* text, DigitSums& sums) {
    constexpr uint64_t kZeros = 0x3030303030303030;
    constexpr uint64_t kSixes = 0x0606060606060606;
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    constexpr int kWordsPerSum = 255 / 9;
    static_assert(kWordsPerSum * 8 >= 48, "a record's text summed at once");
    uint64_t wrong = 0;  // high nibbles set where a byte is not a digit
    sums = DigitSums{};
    for (int start = 0; start < count; start += 8 * kWordsPerSum) {
        const int end = count - start < 8 * kWordsPerSum ? count : start + 8 * kWordsPerSum;
        uint64_t values = 0;  // the digit values, a byte lane each
        for (int i = start; i < end; i += 8) {
            uint64_t word;
            std::memcpy(&word, data + i, 8);
            std::memcpy(text + i, &word, 8);
            uint64_t value = word ^ kZeros;
            if (count - i < 8) {  // the bytes after the data, in memory order, read as '0'
                const int bits = 8 * (count - i);
                value &= std::endian::native == std::endian::little ? ~uint64_t{0} >> (64 - bits)
                                                                    : ~uint64_t{0} << (64 - bits);
            }
            wrong |= (value | (value + kSixes)) & kHigh;
            values += value;
        }
        // A part starts at an even index: its even bytes are the text's.
        unsigned even = detail::LaneSum(values & kEvenBytes);
        unsigned odd = detail::LaneSum((values >> 8) & kEvenBytes);
        if constexpr (std::endian::native == std::endian::big) std::swap(even, odd);
        sums.even += even;
        sums.odd += odd;
    }
    return wrong == 0;
}

}  // namespace kivbcd
