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

// True when every byte of the word is a digit: its high nibble is 3, and
// adding 6 leaves it 3 (no carry out of a low nibble above 9).
constexpr bool AllDigitBytes(uint64_t word) {
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr uint64_t kThrees = 0x3030303030303030;
    return (word & kHigh) == kThrees && ((word + 0x0606060606060606) & kHigh) == kThrees;
}

// The sum of the four 16-bit lanes of a word (each lane small).
constexpr unsigned LaneSum(uint64_t lanes) {
    return static_cast<unsigned>((lanes * 0x0001000100010001) >> 48);
}

}  // namespace detail

// What CopyDigits may read after `data` and write after `text`: it moves
// whole words, so both must hold `count` rounded up to a multiple of 8.
constexpr int DigitRoom(int count) { return (count + 7) / 8 * 8; }

// Copies `count` data bytes (0 to 48) to `text` and sums them as digits;
// false when a byte is not a digit (the sums then mean nothing). Eight bytes
// at a time, as the bytes of a word, the bytes after the data read as '0';
// see DigitRoom.
inline bool CopyDigits(const uint8_t* data, int count, uint8_t* text, DigitSums& sums) {
    constexpr uint64_t kZeros = 0x3030303030303030;
    constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FF;
    bool digits = true;
    uint64_t even = 0;  // 16-bit lanes: at most 6 words of 9 each
    uint64_t odd = 0;
    for (int i = 0; i < count; i += 8) {
        uint64_t word;
        std::memcpy(&word, data + i, 8);
        std::memcpy(text + i, &word, 8);
        if (count - i < 8) {  // the bytes after the data, in memory order, read as '0'
            const int bits = 8 * (count - i);
            const uint64_t kept = std::endian::native == std::endian::little
                                      ? ~uint64_t{0} >> (64 - bits)
                                      : ~uint64_t{0} << (64 - bits);
            word = (word & kept) | (kZeros & ~kept);
        }
        digits &= detail::AllDigitBytes(word);
        const uint64_t values = word - kZeros;
        even += values & kEvenBytes;
        odd += (values >> 8) & kEvenBytes;
    }
    sums.even = detail::LaneSum(even);
    sums.odd = detail::LaneSum(odd);
    if constexpr (std::endian::native == std::endian::big) std::swap(sums.even, sums.odd);
    return digits;
}

}  // namespace kivbcd
