// SVG written directly: the bars as one path of rectangles in dots, the text
// as the outlines of the same OCR-B glyphs the bitmap has, so that it looks
// alike in every viewer and on paper; the page sized at the dpi.
#include <cmath>
#include <string>

#include "text.h"
#include "vector_common.h"
#include "writers.h"

namespace kivbcd::label {

namespace {

constexpr double kPointsPerInch = 72.0;

// A glyph's outline as path data relative to its pen, in hundredths of a
// dot. The pen stands on whole dots, so the outline's numbers are the same
// wherever the glyph is set: it is written once for a character and size
// (an EAN-13's SVG, render included, from Python: 35 -> 13 us).
class RelativePath : public OutlineSink {
public:
    explicit RelativePath(std::string& out) : out_(out) {}
    void MoveTo(double x, double y) override {
        start_ = Round(x, y);
        Command('m', {start_});
    }
    void LineTo(double x, double y) override { Command('l', {Round(x, y)}); }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y) override {
        Command('c', {Round(x1, y1), Round(x2, y2), Round(x, y)});
    }
    void Close() override {
        out_ += 'z';
        pen_ = start_;  // where a closed contour leaves the current point
    }

private:
    struct Point {
        long x;
        long y;
    };
    static Point Round(double x, double y) { return {std::lround(x * 100), std::lround(y * 100)}; }
    // Every point relative to where the command starts, as SVG reads them.
    void Command(char name, std::initializer_list<Point> points) {
        out_ += name;
        bool first = true;
        for (const Point& p : points) {
            if (!first) out_ += ' ';
            first = false;
            AppendNumber(out_, static_cast<double>(p.x - pen_.x) / 100, 2);
            out_ += ' ';
            AppendNumber(out_, static_cast<double>(p.y - pen_.y) / 100, 2);
        }
        pen_ = *(points.end() - 1);
    }
    std::string& out_;
    Point pen_{0, 0};
    Point start_{0, 0};
};

// The outline of a character at a size, relative to its pen.
const std::string& GlyphPath(int codepoint, float scale) {
    return PerThreadGlyph<std::string>(codepoint, scale, [&] {
        std::string path;
        RelativePath sink(path);
        TraceGlyph(PlacedGlyph{codepoint, 0, 0, scale}, sink);
        return path;
    });
}

}  // namespace

bool CanWriteVector() { return true; }

Result<Bytes> WriteSvg(const Label& label) {
    const Layout& layout = label.layout;
    const double unit = kPointsPerInch / label.options.dpi;
    const int pageWidth = PageWidth(label);
    const int pageHeight = PageHeight(label);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"";
    AppendNumber(svg, pageWidth * unit, 4);
    svg += "pt\" height=\"";
    AppendNumber(svg, pageHeight * unit, 4);
    svg += "pt\" viewBox=\"0 0 " + std::to_string(pageWidth) + " " + std::to_string(pageHeight) +
           "\">\n<rect width=\"" + std::to_string(pageWidth) + "\" height=\"" +
           std::to_string(pageHeight) + "\" fill=\"#fff\"/>\n";
    const bool turned = label.options.rotate != 0;
    if (turned) {
        const Turn t = TurnOnto(layout.width, layout.height, label.options.rotate);
        svg += "<g transform=\"matrix(";
        for (const double v : {t.a, t.b, t.c, t.d, t.e, t.f}) {
            AppendNumber(svg, v, 0);
            svg += ' ';
        }
        svg.back() = ')';
        svg += "\">\n";
    }
    svg += "<path fill=\"#000\" d=\"";
    // Number by number into the string: a Code 128's seventy bars made five
    // strings each before.
    for (const Bar& bar : layout.bars) {
        svg += 'M';
        AppendInt(svg, bar.x);
        svg += ' ';
        AppendInt(svg, bar.top);
        svg += 'h';
        AppendInt(svg, bar.width);
        svg += 'v';
        AppendInt(svg, bar.bottom - bar.top);
        svg += 'h';
        AppendInt(svg, -bar.width);
        svg += 'z';
    }
    svg += "\"/>\n";
    if (!layout.texts.empty()) {
        svg += "<path fill=\"#000\" d=\"";
        for (const TextRun& run : layout.texts)
            for (const PlacedGlyph& glyph : PlaceText(run)) {
                svg += 'M' + std::to_string(glyph.x) + ' ' + std::to_string(glyph.baseline);
                svg += GlyphPath(glyph.codepoint, glyph.scale);
            }
        svg += "\"/>\n";
    }
    if (turned) svg += "</g>\n";
    svg += "</svg>\n";
    return Bytes(svg.begin(), svg.end());
}

}  // namespace kivbcd::label
