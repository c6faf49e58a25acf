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

namespace {

// The dots x0..x1-1 of one row set, whole bytes between masked ends.
void FillSpan(uint8_t* row, int x0, int x1) {
    const size_t first = static_cast<size_t>(x0) / 8;
    const size_t last = static_cast<size_t>(x1 - 1) / 8;
    const auto head = static_cast<uint8_t>(0xFFu >> (x0 % 8));
    const auto tail = static_cast<uint8_t>(0xFFu << (7 - (x1 - 1) % 8));
    if (first == last) {
        row[first] |= head & tail;
        return;
    }
    row[first] |= head;
    std::fill(row + first + 1, row + last, uint8_t{0xFF});
    row[last] |= tail;
}

}  // namespace

// Between two rows where a bar begins or ends every row of bars is the
// same: each such band is drawn in its first row and copied down, and only
// the rows outside every band are cleared. A label has a handful of such
// rows (the bars' top, the bottoms of the guards and of the others), kept
// in order as they come. (Bar by bar and row by row, the filling was 45 %
// of an EAN-13's Render; sorting the edges and clearing the whole bitmap
// first were another 12 %.)
void DrawLayout(const Layout& layout, Bitmap& bitmap) {
    bitmap.width = layout.width;
    bitmap.height = layout.height;
    bitmap.stride = (static_cast<size_t>(layout.width) + 7) / 8;
    bitmap.bits.resize(bitmap.stride * static_cast<size_t>(layout.height));
    KIVBCD_PER_THREAD std::vector<int> edges;
    edges.clear();
    auto add = [&](int edge) {
        edge = std::clamp(edge, 0, bitmap.height);
        const auto at = std::lower_bound(edges.begin(), edges.end(), edge);
        if (at == edges.end() || *at != edge) edges.insert(at, edge);
    };
    for (const Bar& bar : layout.bars) {
        add(bar.top);
        add(bar.bottom);
    }
    uint8_t* bits = bitmap.bits.data();
    const size_t stride = bitmap.stride;
    const size_t above = edges.empty() ? bitmap.bits.size() : static_cast<size_t>(edges.front()) * stride;
    const size_t below = edges.empty() ? bitmap.bits.size() : static_cast<size_t>(edges.back()) * stride;
    std::memset(bits, 0, above);
    std::memset(bits + below, 0, bitmap.bits.size() - below);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k];
        const int bottom = edges[k + 1];
        uint8_t* first = bits + static_cast<size_t>(top) * stride;
        std::memset(first, 0, stride);
        for (const Bar& bar : layout.bars) {
            const int x0 = std::clamp(bar.x, 0, bitmap.width);
            const int x1 = std::clamp(bar.x + bar.width, 0, bitmap.width);
            if (bar.top <= top && bar.bottom >= bottom && x0 < x1) FillSpan(first, x0, x1);
        }
        // The rows copied so far copied again below them: a few memcpy calls
        // a band, not one a row.
        const size_t band = static_cast<size_t>(bottom - top) * stride;
        for (size_t done = stride; done < band;) {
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
    for (int y = y0; y < y1; ++y) FillSpan(bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride, x0, x1);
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
