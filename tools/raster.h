// The label as a picture of pixels, for PNG, PBM and the terminal preview.
#pragma once

#include <cstdint>
#include <vector>

#include "layout.h"

namespace kivbcd::tool {

// 8-bit grey, 0 black and 255 white, rows top to bottom.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    uint8_t& At(int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
    uint8_t At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                      static_cast<size_t>(x)];
    }
};

// The bars of the layout, each dot `scale` pixels each way, exactly on the
// pixel grid.
GreyPicture RasterizeBars(const Layout& layout, int scale);

}  // namespace kivbcd::tool
