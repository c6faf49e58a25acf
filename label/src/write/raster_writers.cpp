// PBM, one bit a pixel (the PNG writer is png_writer.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "layout/bitmap.h"
#include "write/writers.h"


namespace kivbcd::label {

namespace {

void Append(Bytes& out, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

void Append(Bytes& out, std::string_view text) { Append(out, text.data(), text.size()); }

int PixelsWide(const Label& label) { return label.bitmap.width * label.options.scale; }
int PixelsHigh(const Label& label) { return label.bitmap.height * label.options.scale; }

}  // namespace

Result<Bytes> WritePbm(const Label& label) {
    if (auto error = CheckPictureSize(label)) return *std::move(error);
    const int scale = label.options.scale;
    Bytes out;
    Append(out, "P4\n" + std::to_string(PixelsWide(label)) + " " +
                    std::to_string(PixelsHigh(label)) + "\n");
    std::vector<uint8_t> row;
    out.reserve(out.size() + (static_cast<size_t>(PixelsWide(label)) + 7) / 8 *
                                 static_cast<size_t>(PixelsHigh(label)));
    for (int y = 0; y < label.bitmap.height; ++y) {
        ScaleRow(label.bitmap, y, scale, row);
        for (int k = 0; k < scale; ++k) Append(out, row.data(), row.size());
    }
    return out;
}


}  // namespace kivbcd::label
