// PDF written directly: one page of the label's size at the dpi, the bars as
// filled rectangles and the text as the outlines of the OCR-B glyphs, the
// content compressed by the library's deflate, so that every build writes
// the same file. No font is embedded, so that every reader draws the same
// shapes.
#include <string>
#include <vector>

#include "layout/text.h"
#include "write/deflate.h"
#include "write/vector_common.h"
#include "write/writers.h"


namespace kivbcd::label {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr int kDecimals = 4;

class PdfPath : public OutlineSink {
public:
    PdfPath(std::string& out, double unit) : out_(out), unit_(unit) {}
    void MoveTo(double x, double y) override { Operator({x, y}, "m"); }
    void LineTo(double x, double y) override { Operator({x, y}, "l"); }
    void CubicTo(double x1, double y1, double x2, double y2, double x, double y) override {
        Operator({x1, y1, x2, y2, x, y}, "c");
    }
    void Close() override { out_ += "h\n"; }

private:
    void Operator(std::initializer_list<double> dots, const char* name) {
        for (const double v : dots) {
            AppendNumber(out_, v * unit_, kDecimals);
            out_ += ' ';
        }
        out_ += name;
        out_ += '\n';
    }
    std::string& out_;
    double unit_;
};

void AppendNumbers(std::string& out, std::initializer_list<double> values) {
    for (const double v : values) {
        AppendNumber(out, v, kDecimals);
        out += ' ';
    }
}

// The fill colour: "0 0 0 rg", "1 1 1 rg", "1 0.5 0 rg".
void AppendColour(std::string& s, uint32_t rgb) {
    AppendNumbers(s, {(rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb & 0xFF) / 255.0});
    s += "rg\n";
}

// The page's drawing, in points; the y axis turned downwards first, so that
// the label's own coordinates serve.
std::string Content(const Label& label, double unit) {
    const Layout& layout = label.layout;
    const double pageWidth = PageWidth(label) * unit;
    const double pageHeight = PageHeight(label) * unit;
    std::string s;
    if (label.options.background) {  // none: the page stays transparent
        AppendColour(s, *label.options.background);
        s += "0 0 ";
        AppendNumbers(s, {pageWidth, pageHeight});
        s += "re f\n";
    }
    s += "q\n1 0 0 -1 0 ";
    AppendNumber(s, pageHeight, kDecimals);
    s += " cm\n";
    if (label.options.rotate != 0) {
        const Turn t = TurnOnto(layout.width * unit, layout.height * unit, label.options.rotate);
        AppendNumbers(s, {t.a, t.b, t.c, t.d, t.e, t.f});
        s += "cm\n";
    }
    AppendColour(s, label.options.foreground);
    for (const Bar& bar : layout.bars) {
        AppendNumbers(s, {bar.x * unit, bar.top * unit, bar.width * unit,
                          (bar.bottom - bar.top) * unit});
        s += "re f\n";
    }
    if (!layout.texts.empty()) {
        PdfPath path(s, unit);
        TraceTexts(layout.texts, path);
        s += "f\n";
    }
    s += "Q\n";
    return s;
}

// The stream's dictionary entries and data, deflated.
std::pair<std::string, std::string> Stream(const std::string& content) {
    Bytes packed;
    AppendZlib(packed, reinterpret_cast<const uint8_t*>(content.data()), content.size());
    return {"/Length " + std::to_string(packed.size()) + " /Filter /FlateDecode",
            std::string(packed.begin(), packed.end())};
}

}  // namespace

Result<Bytes> WritePdf(const Label& label) {
    const double unit = kPointsPerInch / label.options.dpi;
    const auto [dictionary, data] = Stream(Content(label, unit));
    std::string mediaBox = "/MediaBox [ 0 0 ";
    AppendNumbers(mediaBox, {PageWidth(label) * unit, PageHeight(label) * unit});
    mediaBox += "]";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [ 3 0 R ] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + mediaBox + " /Resources << >> /Contents 4 0 R >>",
        "<< " + dictionary + " >>\nstream\n" + data + "\nendstream",
        "<< /Creator (kivbcd) /Producer (kivbcd) >>",
    };
    // The binary comment tells transfer programs that the file is not text.
    std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < std::size(objects); ++i) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R /Info 5 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return Bytes(pdf.begin(), pdf.end());
}

}  // namespace kivbcd::label
