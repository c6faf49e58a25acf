// Drawing into a 1-bit Bitmap: the label's bars and text, rotation, and
// rows scaled up for the raster writers.
#pragma once

#include <cstdint>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label {

// The largest side of a picture in pixels, after rotation and scale: the
// limit of the programs that read them back (cairo among them), and what
// keeps a bad size request from allocating without end.
constexpr int kLargestSide = kLargestPictureSide;

// A light bitmap of the size.
Bitmap MakeBitmap(int width, int height);
// The bitmap made light at the size, in the memory it has where that is
// enough.
void ResetBitmap(Bitmap& bitmap, int width, int height);

// The layout's bars and text into `bitmap`, reset to the layout's size.
void DrawLayout(const Layout& layout, Bitmap& bitmap);

inline void SetDark(Bitmap& bitmap, int x, int y) {
    bitmap.bits[static_cast<size_t>(y) * bitmap.stride + static_cast<size_t>(x) / 8] |=
        static_cast<uint8_t>(0x80u >> (x % 8));
}

// Darkens the rectangle, clipped to the bitmap.
void FillRect(Bitmap& bitmap, int x0, int y0, int x1, int y1);

// `from` turned clockwise by 90, 180 or 270 degrees into `to`.
void RotateInto(const Bitmap& from, int degrees, Bitmap& to);

// Row y of the bitmap with every dot `scale` pixels wide, padded with light
// bits to whole bytes; `row` gets (width * scale + 7) / 8 bytes.
void ScaleRow(const Bitmap& bitmap, int y, int scale, std::vector<uint8_t>& row);

}  // namespace kivbcd::label
