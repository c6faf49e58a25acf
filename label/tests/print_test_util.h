// Small bitmaps drawn in text for the printer-job tests.
#pragma once

#include <string>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label::testing {

// One string a row, '#' dark and anything else light. The bits after the
// last dot of each row and a spare byte of stride are all set, so that a
// writer that copies them instead of padding white shows it.
inline Bitmap DrawBitmap(const std::vector<std::string>& rows) {
    Bitmap b;
    b.height = static_cast<int>(rows.size());
    b.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    b.stride = (static_cast<size_t>(b.width) + 7) / 8 + 1;
    b.bits.assign(b.stride * rows.size(), 0xff);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] != '#') b.bits[y * b.stride + x / 8] &= static_cast<uint8_t>(~(0x80 >> (x % 8)));
    return b;
}

// A bitmap `width` x `height` all dark or all light.
inline Bitmap FilledBitmap(int width, int height, bool dark) {
    return DrawBitmap(std::vector<std::string>(static_cast<size_t>(height),
                                               std::string(static_cast<size_t>(width), dark ? '#' : '.')));
}

// The label of the hand-worked jobs, 10 x 3 dots: rows FF C0, AA 80, 00 40
// with 1 dark, the last six bits of each row padding.
inline Bitmap SmallBitmap() { return DrawBitmap({"##########", "#.#.#.#.#.", ".........#"}); }

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace kivbcd::label::testing
