#include "output.h"

#include <algorithm>

#include "cairo_output.h"
#include "output_file.h"
#include "raster.h"

namespace kivbcd::tool {

namespace {

// cairo's limit for an image surface, and a sane one for PBM.
constexpr long kLargestSide = 32767;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// PBM (P4): 1 dark, rows padded to whole bytes, first pixel in the top bit.
bool WritePbm(const GreyPicture& picture, std::FILE* stream) {
    std::fprintf(stream, "P4\n%d %d\n", picture.width, picture.height);
    std::vector<unsigned char> row(static_cast<size_t>((picture.width + 7) / 8));
    for (int y = 0; y < picture.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < picture.width; ++x)
            if (picture.At(x, y) < 128)
                row[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        if (std::fwrite(row.data(), 1, row.size(), stream) != row.size()) return false;
    }
    return true;
}

// The dark and light halves of a character cell.
const char* Block(bool left, bool right) {
    if (left && right) return "\u2588";
    if (left) return "\u258c";
    if (right) return "\u2590";
    return " ";
}

}  // namespace

bool WriteLayoutFile(const Layout& layout, Format format, const std::string& path,
                     const OutputOptions& options, std::string& error);

GreyPicture RasterizeBars(const Layout& layout, int scale) {
    GreyPicture picture;
    picture.width = layout.width * scale;
    picture.height = layout.height * scale;
    picture.pixels.assign(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height),
                          255);
    for (const Bar& bar : layout.bars) {
        const int x0 = std::clamp(bar.x * scale, 0, picture.width);
        const int x1 = std::clamp((bar.x + bar.width) * scale, 0, picture.width);
        const int y0 = std::clamp(bar.top * scale, 0, picture.height);
        const int y1 = std::clamp(bar.bottom * scale, 0, picture.height);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) picture.At(x, y) = 0;
    }
    return picture;
}

bool FormatOf(const std::string& path, Format& format) {
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (EndsWith(lower, ".png")) format = Format::kPng;
    else if (EndsWith(lower, ".svg")) format = Format::kSvg;
    else if (EndsWith(lower, ".pdf")) format = Format::kPdf;
    else if (EndsWith(lower, ".pbm")) format = Format::kPbm;
    else return false;
    return true;
}

bool CanWrite(Format format) { return format == Format::kPbm || HaveCairo(); }

bool CheckPictureSize(const Layout& layout, const OutputOptions& options, std::string& error) {
    const long width = static_cast<long>(layout.width) * options.scale;
    const long height = static_cast<long>(layout.height) * options.scale;
    if (width <= kLargestSide && height <= kLargestSide) return true;
    error = "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels, more than " + std::to_string(kLargestSide) + " a side; use a smaller --scale";
    return false;
}

bool WriteLayout(const Layout& layout, Format format, const std::string& path,
                 const OutputOptions& options, std::string& error) {
    const bool written = WriteLayoutFile(layout, format, path, options, error);
    ReleaseCairo();
    return written;
}

bool WriteLayoutFile(const Layout& layout, Format format, const std::string& path,
                     const OutputOptions& options, std::string& error) {
    GreyPicture picture;
    if (format == Format::kPng || format == Format::kPbm) {
        if (!CheckPictureSize(layout, options, error)) return false;
        picture = RasterizeBars(layout, options.scale);
        DrawLabels(picture, layout, options.scale);
    }
    OutputFile file(path);
    if (!file.Open(error)) return false;
    bool written = false;
    switch (format) {
        case Format::kPbm: written = WritePbm(picture, file.Stream()); break;
        case Format::kPng: written = WritePng(picture, file.Stream(), error); break;
        case Format::kSvg:
        case Format::kPdf: written = WriteVector(layout, format, options.dpi, file.Stream(), error); break;
    }
    if (!written) {
        if (error.empty()) error = "cannot write '" + path + "'";
        return false;
    }
    return file.Commit(error);
}

std::string Preview(const Layout& layout) {
    const GreyPicture picture = RasterizeBars(layout, 1);
    // Every band between the tops and bottoms of the bars gets at least one
    // line, so that both bar heights show.
    std::vector<int> edges;
    for (const Bar& bar : layout.bars) {
        edges.push_back(bar.top);
        edges.push_back(bar.bottom);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::string out;
    constexpr int kLines = 6;
    const int span = edges.empty() ? 0 : edges.back() - edges.front();
    for (size_t band = 0; band + 1 < edges.size(); ++band) {
        const int top = edges[band];
        const int height = edges[band + 1] - top;
        const int lines = std::max(1, kLines * height / std::max(span, 1));
        for (int line = 0; line < lines; ++line) {
            const int y = top + (2 * line + 1) * height / (2 * lines);
            for (int x = 0; x < picture.width; x += 2) {
                const bool left = picture.At(x, y) == 0;
                const bool right = x + 1 < picture.width && picture.At(x + 1, y) == 0;
                out += Block(left, right);
            }
            out += '\n';
        }
    }
    if (!layout.caption.empty()) out += layout.caption + '\n';
    return out;
}

}  // namespace kivbcd::tool
