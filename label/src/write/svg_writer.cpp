// SVG written directly: the bars as one path of rectangles in dots, each
// placed from the one before, the text as the outlines of the same OCR-B
// glyphs the bitmap has, so that it looks alike in every viewer and on
// paper; the page sized at the dpi.
#include <cstdio>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "layout/text.h"
#include "write/vector_common.h"
#include "write/writers.h"

namespace kivbcd::label {

namespace {

// #000 and #fff as they always were, any other colour as #rrggbb.
std::string SvgColour(uint32_t rgb) {
    if (rgb == 0x000000) return "#000";
    if (rgb == 0xFFFFFF) return "#fff";
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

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
    // Level and upright lines, most of OCR-B's, as h and v.
    void LineTo(double x, double y) override {
        const Point to = Round(x, y);
        if (to.y == pen_.y || to.x == pen_.x) {
            const bool level = to.y == pen_.y;
            out_ += level ? 'h' : 'v';
            Number(level ? to.x - pen_.x : to.y - pen_.y, true);
            pen_ = to;
            return;
        }
        Command('l', {to});
    }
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
            Number(p.x - pen_.x, first);
            Number(p.y - pen_.y, false);
            first = false;
        }
        pen_ = *(points.end() - 1);
    }
    // Hundredths in the fewest characters that read back as the same number:
    // no zero before the point, no space before a minus sign, nor before a
    // point when the number before has one. Fewer bytes for the text
    // to copy and for JavaScript to decode (a Code 128 of 20 characters,
    // its bars placed each from the one before too: 9200 -> 7839 bytes).
    void Number(long hundredths, bool first) {
        const unsigned long magnitude = hundredths < 0 ? 0ul - static_cast<unsigned long>(hundredths)
                                                       : static_cast<unsigned long>(hundredths);
        const unsigned long whole = magnitude / 100;
        const unsigned long fraction = magnitude % 100;
        const bool bare = whole == 0 && fraction != 0;
        if (!first && hundredths >= 0 && !(bare && pointBefore_)) out_ += ' ';
        char buffer[kMostNumberChars];
        char* p = buffer;
        if (hundredths < 0) *p++ = '-';
        if (!bare) p = PutDigits(p, whole, DigitCount(whole));
        if (fraction != 0) {
            *p++ = '.';
            p = fraction % 10 == 0 ? PutDigits(p, fraction / 10, 1) : PutDigits(p, fraction, 2);
        }
        out_.append(buffer, p);
        pointBefore_ = fraction != 0;
    }
    std::string& out_;
    Point pen_{0, 0};
    Point start_{0, 0};
    bool pointBefore_ = false;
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

// The document written straight into its bytes, each piece where it goes:
// no string for a part, none for the whole, and no copy at the end. The
// first guess at the size holds every label but those with much text, which
// grow it a few times. (A Code 128 of 20 characters, laid out and written
// with its text: 18.1 -> 4.4 us in WebAssembly, where every character
// appended to a std::string was a call into libc++, with the shorter
// numbers below and the module built with bulk memory; 5.0 -> 3.0 us
// natively.)
class Document {
public:
    explicit Document(size_t guess) : bytes_(guess) {}
    void Put(std::string_view text) {
        std::memcpy(Room(text.size()), text.data(), text.size());
        size_ += text.size();
    }
    void Put(char c) { *Room(1) = c, ++size_; }
    void Int(long value) { Wrote(PutInt(Room(kMostNumberChars), value)); }
    void Number(double value, int decimals) {
        Wrote(PutNumber(Room(kMostNumberChars), value, decimals));
    }
    // Room for `n` more characters, written by the caller up to the end it
    // hands to Wrote: one check for a piece of several numbers.
    char* Room(size_t n) {
        if (bytes_.size() - size_ < n) bytes_.resize(std::max(2 * bytes_.size(), size_ + n));
        return At() + size_;
    }
    void Wrote(const char* end) { size_ = static_cast<size_t>(end - At()); }
    Bytes Finish() && {
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    char* At() { return reinterpret_cast<char*>(bytes_.data()); }
    Bytes bytes_;
    size_t size_ = 0;
};

// A bar's five numbers and six letters at most; the first guess takes the
// few digits a bar has on a label, a digit's outline at the usual sizes and
// the rest of the document.
constexpr size_t kMostBarChars = 5 * kMostNumberChars + 6;
constexpr size_t kBarGuess = 20;
constexpr size_t kGlyphGuess = 320;
constexpr size_t kFrameGuess = 512;

}  // namespace

bool CanWriteVector() { return true; }

Result<Bytes> WriteSvg(const Label& label) {
    const Layout& layout = label.layout;
    const double unit = kPointsPerInch / label.options.dpi;
    const int pageWidth = PageWidth(label);
    const int pageHeight = PageHeight(label);
    size_t characters = 0;
    for (const TextRun& run : layout.texts) characters += run.text.size();
    Document svg(kFrameGuess + kBarGuess * layout.bars.size() + kGlyphGuess * characters);
    svg.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    svg.Number(pageWidth * unit, 4);
    svg.Put("pt\" height=\"");
    svg.Number(pageHeight * unit, 4);
    svg.Put("pt\" viewBox=\"0 0 ");
    svg.Int(pageWidth);
    svg.Put(' ');
    svg.Int(pageHeight);
    svg.Put("\">\n");
    // A transparent ground is no rectangle at all.
    if (label.options.background) {
        svg.Put("<rect width=\"");
        svg.Int(pageWidth);
        svg.Put("\" height=\"");
        svg.Int(pageHeight);
        svg.Put("\" fill=\"");
        svg.Put(SvgColour(*label.options.background));
        svg.Put("\"/>\n");
    }
    const std::string ink = SvgColour(label.options.foreground);
    const bool turned = label.options.rotate != 0;
    if (turned) {
        const Turn t = TurnOnto(layout.width, layout.height, label.options.rotate);
        svg.Put("<g transform=\"matrix(");
        for (const double v : {t.a, t.b, t.c, t.d, t.e}) {
            svg.Number(v, 0);
            svg.Put(' ');
        }
        svg.Number(t.f, 0);
        svg.Put(")\">\n");
    }
    svg.Put("<path fill=\"");
    svg.Put(ink);
    svg.Put("\" d=\"");
    // Each bar a closed rectangle from its top left corner, where the pen is
    // left for the next one to move from: short numbers, few digits.
    int penX = 0;
    int penY = 0;
    for (const Bar& bar : layout.bars) {
        char* p = svg.Room(kMostBarChars);
        *p++ = &bar == layout.bars.data() ? 'M' : 'm';
        p = PutInt(p, bar.x - penX);
        *p++ = ' ';
        p = PutInt(p, bar.top - penY);
        *p++ = 'h';
        p = PutInt(p, bar.width);
        *p++ = 'v';
        p = PutInt(p, bar.bottom - bar.top);
        *p++ = 'h';
        p = PutInt(p, -bar.width);
        *p++ = 'z';
        svg.Wrote(p);
        penX = bar.x;
        penY = bar.top;
    }
    svg.Put("\"/>\n");
    if (!layout.texts.empty()) {
        svg.Put("<path fill=\"");
        svg.Put(ink);
        svg.Put("\" d=\"");
        for (const TextRun& run : layout.texts)
            for (const PlacedGlyph& glyph : PlaceText(run)) {
                svg.Put('M');
                svg.Int(glyph.x);
                svg.Put(' ');
                svg.Int(glyph.baseline);
                svg.Put(GlyphPath(glyph.codepoint, glyph.scale));
            }
        svg.Put("\"/>\n");
    }
    if (turned) svg.Put("</g>\n");
    svg.Put("</svg>\n");
    return std::move(svg).Finish();
}

}  // namespace kivbcd::label
