#include "layout/bitmap.h"

#include <algorithm>
#include <cstddef>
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
// rows (the bars' top, the bottoms of the guards and of the others) and of
// bar heights, most bars of the height of the bar before them. The bars of
// each height are drawn into a row of 64-bit words of their own, a bar one
// or two masks ORed in, and a band's row is those of the heights that span
// it, put into the bitmap byte-swapped. (Bar by bar and row by row, the
// filling was 45 % of an EAN-13's Render; sorting the edges and clearing
// the whole bitmap first were another 12 %; each band's row filled byte by
// byte from every bar, 2 200 of its 22 900 instructions more.)
void DrawLayout(const Layout& layout, Bitmap& bitmap) {
    const int width = layout.width;
    const int height = layout.height;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.stride = (static_cast<size_t>(width) + 7) / 8;
    bitmap.bits.resize(bitmap.stride * static_cast<size_t>(height));
    const size_t words = (static_cast<size_t>(width) + 63) / 64;
    struct Height {
        int top;  // of the bitmap's rows, 0 .. height
        int bottom;
    };
    KIVBCD_PER_THREAD std::vector<Height> heights;
    KIVBCD_PER_THREAD std::vector<uint64_t> rows;  // the bars of heights[h] at h * words
    KIVBCD_PER_THREAD std::vector<int> edges;      // in order
    heights.clear();
    rows.clear();
    edges.clear();
    auto add = [&](int edge) {
        auto at = edges.end();
        while (at != edges.begin() && at[-1] > edge) --at;
        if (at == edges.begin() || at[-1] != edge) edges.insert(at, edge);
    };
    int top = -1;
    int bottom = -1;
    // The row of the bars' height, found again only where the height
    // changes (the rows may move when one is added).
    uint64_t* row = nullptr;
    // The word of the row the bars go into (the leftmost dot of a word in
    // its top bit), held in a register until a bar reaches past it: a word
    // holds a few bars, and ORed into the row one by one each waited for
    // the store of the bar before (Code 128's RenderInto 0.87 -> 0.79 us).
    uint64_t* at = nullptr;
    uint64_t held = 0;
    auto put = [&] {
        if (at != nullptr) *at |= held;
    };
    for (const Bar& bar : layout.bars) {
        if (bar.top != top || bar.bottom != bottom) {
            put();
            at = nullptr;
            top = bar.top;
            bottom = bar.bottom;
            const Height h{std::clamp(top, 0, height), std::clamp(bottom, 0, height)};
            size_t k = 0;
            while (k < heights.size() && (heights[k].top != h.top || heights[k].bottom != h.bottom)) ++k;
            if (k == heights.size()) {
                heights.push_back(h);
                rows.resize(heights.size() * words);
                add(h.top);
                add(h.bottom);
            }
            row = rows.data() + k * words;
        }
        // Clipped to the bitmap: a bar wholly outside it is empty.
        const int x0 = std::max(bar.x, 0);
        const int x1 = std::min(bar.x + bar.width, width);
        if (x0 >= x1) continue;
        const auto first = static_cast<unsigned>(x0) / 64;
        const auto last = static_cast<unsigned>(x1 - 1) / 64;
        const uint64_t head = ~uint64_t{0} >> (x0 % 64);
        const uint64_t tail = ~uint64_t{0} << (63 - (x1 - 1) % 64);
        if (row + first != at) {
            put();
            at = row + first;
            held = 0;
        }
        if (first == last) {
            held |= head & tail;
            continue;
        }
        *at |= held | head;
        for (unsigned w = first + 1; w < last; ++w) row[w] = ~uint64_t{0};
        at = row + last;
        held = tail;
    }
    put();
    uint8_t* bits = bitmap.bits.data();
    const size_t stride = bitmap.stride;
    const size_t above = edges.empty() ? bitmap.bits.size() : static_cast<size_t>(edges.front()) * stride;
    const size_t below = edges.empty() ? bitmap.bits.size() : static_cast<size_t>(edges.back()) * stride;
    std::memset(bits, 0, above);
    std::memset(bits + below, 0, bitmap.bits.size() - below);
    KIVBCD_PER_THREAD std::vector<uint64_t> band;
    band.resize(words);
    KIVBCD_PER_THREAD std::vector<uint8_t> bytes;
    bytes.resize(8 * words);
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int bandTop = edges[k];
        const int bandBottom = edges[k + 1];
        std::fill(band.begin(), band.end(), uint64_t{0});
        for (size_t h = 0; h < heights.size(); ++h) {
            if (heights[h].top > bandTop || heights[h].bottom < bandBottom) continue;
            for (size_t w = 0; w < words; ++w) band[w] |= rows[h * words + w];
        }
        for (size_t w = 0; w < words; ++w) {
            const uint64_t dots = __builtin_bswap64(band[w]);
            std::memcpy(bytes.data() + 8 * w, &dots, 8);
        }
        uint8_t* first = bits + static_cast<size_t>(bandTop) * stride;
        std::memcpy(first, bytes.data(), stride);
        // The rows copied so far copied again below them: a few memcpy calls
        // a band, not one a row.
        const size_t size = static_cast<size_t>(bandBottom - bandTop) * stride;
        for (size_t done = stride; done < size;) {
            const size_t n = std::min(done, size - done);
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

namespace {

// The 8 x 8 dots of eight bytes, byte k the row k (the most significant
// byte row 0, a byte's top bit its left dot), turned over their diagonal:
// byte k of the result is column k (three exchanges of blocks, 1 x 1, 2 x 2
// and 4 x 4 dots).
uint64_t Transposed(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAu;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCu;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0u;
    x ^= t ^ (t << 28);
    return x;
}

// The 64 bits of x in the reverse order.
constexpr uint64_t Reversed(uint64_t x) {
    x = __builtin_bswap64(x);
    x = (x >> 4 & 0x0F0F0F0F0F0F0F0Fu) | (x & 0x0F0F0F0F0F0F0F0Fu) << 4;
    x = (x >> 2 & 0x3333333333333333u) | (x & 0x3333333333333333u) << 2;
    x = (x >> 1 & 0x5555555555555555u) | (x & 0x5555555555555555u) << 1;
    return x;
}
static_assert(Reversed(0x8000000000000001u) == 0x8000000000000001u &&
              Reversed(0x00000000000000B4u) == 0x2D00000000000000u);

// Bytes at..at+7 of a row as one number, the first byte its top one: at
// is at most 8 before the row's end and at least 8 before its start, the
// bytes before the start light; the row holds 8 bytes at the least.
uint64_t Word(const uint8_t* row, ptrdiff_t at) {
    if (at <= -8) return 0;
    uint64_t word;
    std::memcpy(&word, row + std::max<ptrdiff_t>(at, 0), 8);
    word = __builtin_bswap64(word);
    return at >= 0 ? word : word >> (-8 * at);
}

// A row of `width` dots, its padding bits 0, from right to left into `to`:
// the row's bits in the reverse order, eight bytes at a time, moved left by
// the padding. Output bytes m..m+7 are the reversed row's from bit 8m + the
// padding on: reversed words m and m + 8 of it, each a word of the row
// from its end reversed. A row of less than 8 bytes goes through 8 of its
// own. (Byte by byte through a table, a half turn of an EAN-13 took 7.1 us,
// now 4.7.)
void MirrorRow(const uint8_t* from, size_t stride, int width, uint8_t* to) {
    if (stride < 8) {
        uint8_t wide[8] = {};
        uint8_t turned[8];
        std::memcpy(wide, from, stride);
        MirrorRow(wide, 8, width, turned);
        std::memcpy(to, turned, stride);
        return;
    }
    const int padding = static_cast<int>(stride * 8) - width;
    const auto bytes = static_cast<ptrdiff_t>(stride);
    auto turned = [&](uint64_t high, uint64_t low) {
        return __builtin_bswap64(padding == 0 ? high : high << padding | low >> (64 - padding));
    };
    uint64_t high = Reversed(Word(from, bytes - 8));
    ptrdiff_t m = 0;
    for (; m + 8 <= bytes; m += 8) {
        const uint64_t low = Reversed(Word(from, bytes - 16 - m));
        const uint64_t word = turned(high, low);
        std::memcpy(to + m, &word, 8);
        high = low;
    }
    // The last bytes as the 8 that end the row, over some already written.
    if (m < bytes) {
        const uint64_t word = turned(Reversed(Word(from, 0)), 0);
        std::memcpy(to + bytes - 8, &word, 8);
    }
}

// The picture turned over its diagonal, eight rows and eight columns at a
// time through Transposed: row `sourceRow(r)` of `from` becomes column r of
// `to` from the left, and column x of `from` row `rowOf(x)` of `to`.
template <class SourceRow, class RowOf>
void TransposeInto(const Bitmap& from, Bitmap& to, SourceRow sourceRow, RowOf rowOf) {
    const size_t stride = from.stride;
    const uint8_t* bits = from.bits.data();
    uint8_t* out = to.bits.data();
    // The rows past the last of a group of eight read as light: every group
    // is then eight rows, gathered without a loop of its own, and a block's
    // bytes go out a row apart by one pointer (a quarter turn of an EAN-13
    // 10.9 -> 9.9 us at 90 degrees, 11.8 -> 9.7 at 270).
    KIVBCD_PER_THREAD std::vector<uint8_t> light;
    light.assign(stride, 0);
    // Column x + 1 of `from` is the row after or before that of column x.
    const auto step = static_cast<ptrdiff_t>(rowOf(1) - rowOf(0)) * static_cast<ptrdiff_t>(to.stride);
    for (int r0 = 0; r0 < from.height; r0 += 8) {
        const uint8_t* rows[8];
        for (int k = 0; k < 8; ++k)
            rows[k] = r0 + k < from.height ? bits + static_cast<size_t>(sourceRow(r0 + k)) * stride
                                           : light.data();
        for (size_t byte = 0; byte < stride; ++byte) {
            uint64_t block = 0;
            for (int k = 0; k < 8; ++k) block |= uint64_t{rows[k][byte]} << (56 - 8 * k);
            if (block == 0) continue;
            block = Transposed(block);
            const int columns = std::min(8, from.width - static_cast<int>(byte * 8));
            uint8_t* at = out + static_cast<size_t>(rowOf(static_cast<int>(byte * 8))) * to.stride +
                          static_cast<size_t>(r0 / 8);
            for (int c = 0; c < columns; ++c, at += step, block <<= 8)
                *at = static_cast<uint8_t>(block >> 56);
        }
    }
}

}  // namespace

// A quarter turn is the picture turned over its diagonal, 8 x 8 dots at a
// time, its rows or its columns taken in the reverse order; a half turn each
// row mirrored, the rows in the reverse order. (Dot by dot, a turned EAN-13
// took 96 us to draw, 40 times the label itself.)
void RotateInto(const Bitmap& bitmap, int degrees, Bitmap& turned) {
    const int w = bitmap.width;
    const int h = bitmap.height;
    const bool quarter = degrees == 90 || degrees == 270;
    ResetBitmap(turned, quarter ? h : w, quarter ? w : h);
    if (degrees == 90) {
        TransposeInto(bitmap, turned, [&](int r) { return h - 1 - r; }, [](int x) { return x; });
        return;
    }
    if (degrees == 270) {
        TransposeInto(bitmap, turned, [](int r) { return r; }, [&](int x) { return w - 1 - x; });
        return;
    }
    for (int y = 0; y < h; ++y)
        MirrorRow(bitmap.bits.data() + static_cast<size_t>(h - 1 - y) * bitmap.stride, bitmap.stride,
                  w, turned.bits.data() + static_cast<size_t>(y) * turned.stride);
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
