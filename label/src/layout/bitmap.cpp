#include "layout/bitmap.h"

#include <algorithm>
#include <cstring>

#include "layout/per_thread.h"
#include "layout/text.h"

namespace kivbcd::label {

Bitmap MakeBitmap(int width, int height) {
    Bitmap bitmap;
    ResetBitmap(bitmap, width, height);
    return bitmap;
}

void ResetBitmap(Bitmap& bitmap, int width, int height) {
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (static_cast<size_t>(width) + 7) / 8;
    bitmap.bits.assign(bitmap.stride * static_cast<size_t>(height), 0);
}

// Between two rows where a bar begins or ends every row of bars is the
// same: each such band is drawn in its first row and copied down. (Bar by
// bar and row by row, the filling was 45 % of an EAN-13's Render: Render
// without text 5.0 -> 1.9 us natively, 11 -> 7 us in WebAssembly.)
void DrawLayout(const Layout& layout, Bitmap& bitmap) {
    ResetBitmap(bitmap, layout.width, layout.height);
    KIVBCD_PER_THREAD std::vector<int> edges;
    edges.clear();
    for (const Bar& bar : layout.bars) {
        edges.push_back(std::clamp(bar.top, 0, bitmap.height));
        edges.push_back(std::clamp(bar.bottom, 0, bitmap.height));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k];
        const int bottom = edges[k + 1];
        for (const Bar& bar : layout.bars)
            if (bar.top <= top && bar.bottom >= bottom)
                FillRect(bitmap, bar.x, top, bar.x + bar.width, top + 1);
        // The rows copied so far copied again below them: a few memcpy calls
        // a band, not one a row.
        uint8_t* first = bitmap.bits.data() + static_cast<size_t>(top) * bitmap.stride;
        const size_t band = static_cast<size_t>(bottom - top) * bitmap.stride;
        for (size_t done = bitmap.stride; done < band;) {
            const size_t n = std::min(done, band - done);
            std::memcpy(first + done, first, n);
            done += n;
        }
    }
    DrawTexts(bitmap, layout.texts);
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

void RotateInto(const Bitmap& bitmap, int degrees, Bitmap& turned) {
    const int w = bitmap.width;
    const int h = bitmap.height;
    const bool quarter = degrees == 90 || degrees == 270;
    ResetBitmap(turned, quarter ? h : w, quarter ? w : h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!bitmap.Dark(x, y)) continue;
            switch (degrees) {
                case 90: SetDark(turned, h - 1 - y, x); break;
                case 180: SetDark(turned, w - 1 - x, h - 1 - y); break;
                default: SetDark(turned, y, w - 1 - x); break;
            }
        }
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
