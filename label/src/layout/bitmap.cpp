#include "layout/bitmap.h"

#include <algorithm>

namespace kivbcd::label {

Bitmap MakeBitmap(int width, int height) {
    Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (static_cast<size_t>(width) + 7) / 8;
    bitmap.bits.assign(bitmap.stride * static_cast<size_t>(height), 0);
    return bitmap;
}

// Byte by byte, not dot by dot: the bars of a label are most of its
// drawing (dot by dot, 13 % of a batch of EAN-13 PNGs).
void FillRect(Bitmap& bitmap, int x0, int y0, int x1, int y1) {
    x0 = std::clamp(x0, 0, bitmap.width);
    x1 = std::clamp(x1, 0, bitmap.width);
    y0 = std::clamp(y0, 0, bitmap.height);
    y1 = std::clamp(y1, 0, bitmap.height);
    if (x0 >= x1) return;
    const size_t first = static_cast<size_t>(x0) / 8;
    const size_t last = static_cast<size_t>(x1 - 1) / 8;
    const auto head = static_cast<uint8_t>(0xFFu >> (x0 % 8));
    const auto tail = static_cast<uint8_t>(0xFFu << (7 - (x1 - 1) % 8));
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
        if (first == last) {
            row[first] |= head & tail;
            continue;
        }
        row[first] |= head;
        std::fill(row + first + 1, row + last, uint8_t{0xFF});
        row[last] |= tail;
    }
}

Bitmap Rotate(const Bitmap& bitmap, int degrees) {
    if (degrees == 0) return bitmap;
    const int w = bitmap.width;
    const int h = bitmap.height;
    const bool quarter = degrees == 90 || degrees == 270;
    Bitmap turned = MakeBitmap(quarter ? h : w, quarter ? w : h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!bitmap.Dark(x, y)) continue;
            switch (degrees) {
                case 90: SetDark(turned, h - 1 - y, x); break;
                case 180: SetDark(turned, w - 1 - x, h - 1 - y); break;
                default: SetDark(turned, y, w - 1 - x); break;
            }
        }
    return turned;
}

void ScaleRow(const Bitmap& bitmap, int y, int scale, std::vector<uint8_t>& row) {
    const size_t bytes = (static_cast<size_t>(bitmap.width) * static_cast<size_t>(scale) + 7) / 8;
    const uint8_t* source = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
    if (scale == 1) {
        row.assign(source, source + bytes);
        return;
    }
    row.assign(bytes, 0);
    for (int x = 0; x < bitmap.width; ++x) {
        if (((source[x / 8] >> (7 - x % 8)) & 1) == 0) continue;
        for (int k = x * scale; k < (x + 1) * scale; ++k)
            row[static_cast<size_t>(k) / 8] |= static_cast<uint8_t>(0x80u >> (k % 8));
    }
}

}  // namespace kivbcd::label
