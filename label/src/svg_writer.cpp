// SVG written directly: the bars as one path of rectangles in dots, the text
// as the outlines of the same OCR-B glyphs the bitmap has, so that it looks
// alike in every viewer and on paper; the page sized at the dpi.
#include <string>

#include "text.h"
#include "vector_common.h"
#include "writers.h"

namespace kivbcd::label {

namespace {

constexpr double kPointsPerInch = 72.0;

class SvgPath : public OutlineSink {
public:
    explicit SvgPath(std::string& out) : out_(out) {}
    void MoveTo(double x, double y) override { Command('M', {x, y}); }
    void LineTo(double x, double y) override { Command('L', {x, y}); }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y) override {
        Command('C', {x1, y1, x2, y2, x, y});
    }
    void Close() override { out_ += 'Z'; }

private:
    void Command(char name, std::initializer_list<double> values) {
        out_ += name;
        bool first = true;
        for (const double v : values) {
            if (!first) out_ += ' ';
            first = false;
            AppendNumber(out_, v, 2);
        }
    }
    std::string& out_;
};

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
    for (const Bar& bar : layout.bars)
        svg += 'M' + std::to_string(bar.x) + ' ' + std::to_string(bar.top) + 'h' +
               std::to_string(bar.width) + 'v' + std::to_string(bar.bottom - bar.top) + 'h' +
               std::to_string(-bar.width) + 'z';
    svg += "\"/>\n";
    if (!layout.texts.empty()) {
        svg += "<path fill=\"#000\" d=\"";
        SvgPath path(svg);
        TraceTexts(layout.texts, path);
        svg += "\"/>\n";
    }
    if (turned) svg += "</g>\n";
    svg += "</svg>\n";
    return Bytes(svg.begin(), svg.end());
}

}  // namespace kivbcd::label
