// Turning a bitmap, eight rows and columns at a time, against turning it dot
// by dot, on random pictures of every size near the edges of a byte (1 to
// 19 dots a side, so that the last byte of a row and the last group of
// eight rows are partly filled) and on larger ones: every dot where a
// clockwise turn puts it, the padding bits light.
#include <gtest/gtest.h>

#include <random>

#include "layout/bitmap.h"

namespace kivbcd::label {
namespace {

Bitmap TurnedDotByDot(const Bitmap& from, int degrees) {
    const int w = from.width;
    const int h = from.height;
    Bitmap to = degrees == 180 ? MakeBitmap(w, h) : MakeBitmap(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!from.Dark(x, y)) continue;
            if (degrees == 90) SetDark(to, h - 1 - y, x);
            if (degrees == 180) SetDark(to, w - 1 - x, h - 1 - y);
            if (degrees == 270) SetDark(to, y, w - 1 - x);
        }
    return to;
}

Bitmap RandomBitmap(int width, int height, std::mt19937& rng) {
    Bitmap b = MakeBitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rng() % 3 == 0) SetDark(b, x, y);
    return b;
}

TEST(RotateInto, EveryDotWhereATurnByDotsPutsIt) {
    std::mt19937 rng(8);
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 19; ++w)
        for (int h = 1; h <= 19; ++h) sizes.emplace_back(w, h);
    sizes.insert(sizes.end(), {{339, 251}, {825, 201}, {64, 64}, {65, 7}, {7, 65}});
    Bitmap turned;  // kept from turn to turn, as Render keeps it
    for (const auto& [w, h] : sizes) {
        const Bitmap from = RandomBitmap(w, h, rng);
        for (const int degrees : {90, 180, 270}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " by " + std::to_string(degrees));
            RotateInto(from, degrees, turned);
            const Bitmap expected = TurnedDotByDot(from, degrees);
            ASSERT_EQ(turned.width, expected.width);
            ASSERT_EQ(turned.height, expected.height);
            ASSERT_EQ(turned.stride, expected.stride);
            ASSERT_EQ(turned.bits, expected.bits);
        }
    }
}

}  // namespace
}  // namespace kivbcd::label
