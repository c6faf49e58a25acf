// The files the tool writes: PBM and PNG dot for dot, SVG and PDF well
// formed with their bars where the DPI puts them.
#include <gtest/gtest.h>
#include <zlib.h>

#if KIVBCD_TOOL_RSVG
#include <librsvg/rsvg.h>
#endif

#include <cctype>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tool_test_util.h"
#if KIVBCD_TOOL_DECODERS
#include "support/decode.h"
#endif

namespace kivbcd::tool::testing {
namespace {

// Code 39 "A" at narrow 2 and 2:1: "*A*", 78 dots, the first ten bytes of
// the row (dot k in bit k % 8 of byte k / 8).
constexpr unsigned char kCode39A[10] = {0xc3, 0x3c, 0xcf, 0x3c, 0x33, 0xcc, 0x33, 0xcc, 0xf3, 0x0c};
constexpr int kCode39AWidth = 78;
const std::vector<std::string> kCode39AArgs = {"code39",   "A",      "--width-index", "0",
                                               "--ratio",  "2:1",    "--no-text",     "--quiet-zone",
                                               "0",        "--height", "10"};
// Bars start 4 dots down (the top margin of 2 modules) and are 10 dots tall.
constexpr int kTop = 4;
constexpr int kBarHeight = 10;

bool DotOfRow(int k) { return k < 80 && ((kCode39A[k / 8] >> (k % 8)) & 1) != 0; }

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& more) {
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Writes the file and checks that the tool succeeded.
::testing::AssertionResult Write(const std::vector<std::string>& args, const std::string& path) {
    const RunResult run = RunTool(With(args, {"-o", path}));
    if (run.status != 0) return ::testing::AssertionFailure() << "status " << run.status << ": " << run.err;
    return ::testing::AssertionSuccess();
}

TEST(Pbm, HeaderAndBitsAreTheDotRow) {
    ScratchDir dir;
    const std::string pbm = dir.Path("a.pbm");
    ASSERT_TRUE(Write(kCode39AArgs, pbm));
    const std::string content = ReadFile(pbm);
    const std::string header = "P4\n78 18\n";
    ASSERT_EQ(content.substr(0, header.size()), header);
    ASSERT_EQ(content.size(), header.size() + 18u * 10u);  // 10 bytes a row
    Grey picture;
    ASSERT_TRUE(LoadPbm(pbm, picture));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool inBars = y >= kTop && y < kTop + kBarHeight;
            ASSERT_EQ(picture.Dark(x, y), inBars && DotOfRow(x)) << "x " << x << " y " << y;
        }
    // The padding bits of each row stay light.
    for (int y = 0; y < 18; ++y)
        EXPECT_EQ(static_cast<unsigned char>(content[header.size() + size_t(y) * 10 + 9]) & 0x03, 0);
}

TEST(Pbm, ScaleMakesEveryDotASquareOfPixels) {
    ScratchDir dir;
    const std::string pbm = dir.Path("a.pbm");
    ASSERT_TRUE(Write(With(kCode39AArgs, {"--scale", "3"}), pbm));
    Grey picture;
    ASSERT_TRUE(LoadPbm(pbm, picture));
    ASSERT_EQ(picture.width, 3 * kCode39AWidth);
    ASSERT_EQ(picture.height, 3 * 18);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const bool inBars = y / 3 >= kTop && y / 3 < kTop + kBarHeight;
            ASSERT_EQ(picture.Dark(x, y), inBars && DotOfRow(x / 3)) << "x " << x << " y " << y;
        }
}

TEST(Png, IsThePbmPixelForPixel) {
    ScratchDir dir;
    for (const auto& more : {std::vector<std::string>{}, std::vector<std::string>{"--scale", "2"}}) {
        ASSERT_TRUE(Write(With(kCode39AArgs, more), dir.Path("a.pbm")));
        ASSERT_TRUE(Write(With(kCode39AArgs, more), dir.Path("a.png")));
        Grey pbm;
        Grey png;
        ASSERT_TRUE(LoadPbm(dir.Path("a.pbm"), pbm));
        ASSERT_TRUE(LoadPng(dir.Path("a.png"), png));
        ASSERT_EQ(png.width, pbm.width);
        ASSERT_EQ(png.height, pbm.height);
        EXPECT_EQ(png.pixels, pbm.pixels);
    }
}

uint32_t BigEndian(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 |
           uint32_t(uint8_t(b[at + 2])) << 8 | uint8_t(b[at + 3]);
}

TEST(Png, OneBitGreyCarryingTheResolution) {
    ScratchDir dir;
    const struct {
        const char* dpi;
        const char* scale;
        uint32_t perMetre;  // dpi * scale / 0.0254, rounded
    } kCases[] = {{"203", "1", 7992}, {"300", "2", 23622}, {"600", "1", 23622}};
    for (const auto& c : kCases) {
        ASSERT_TRUE(Write({"ean13", "400638133393", "--dpi", c.dpi, "--scale", c.scale}, dir.Path("a.png")));
        const std::string png = ReadFile(dir.Path("a.png"));
        // Signature, IHDR of 13 bytes: width, height, bit depth 1, colour type 0 (grey).
        ASSERT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
        ASSERT_EQ(png.compare(12, 4, "IHDR"), 0);
        EXPECT_EQ(png[24], 1);
        EXPECT_EQ(png[25], 0);
        const size_t phys = png.find("pHYs");
        ASSERT_NE(phys, std::string::npos);
        EXPECT_EQ(BigEndian(png, phys - 4), 9u);
        EXPECT_EQ(BigEndian(png, phys + 4), c.perMetre) << c.dpi << " " << c.scale;
        EXPECT_EQ(BigEndian(png, phys + 8), c.perMetre);
        EXPECT_EQ(png[phys + 12], 1);  // the metre
        EXPECT_LT(phys, png.find("IDAT"));
    }
}

// --- SVG -------------------------------------------------------------------

// A small well-formedness check: every element closed in order, attribute
// values quoted, nothing after the root element.
::testing::AssertionResult WellFormedXml(const std::string& xml) {
    std::vector<std::string> open;
    bool rootSeen = false;
    size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        if (xml.compare(i, 4, "<!--") == 0) {
            i = xml.find("-->", i);
            if (i == std::string::npos) return ::testing::AssertionFailure() << "open comment";
            continue;
        }
        const size_t end = xml.find('>', i);
        if (end == std::string::npos) return ::testing::AssertionFailure() << "open tag at " << i;
        const std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty()) return ::testing::AssertionFailure() << "empty tag";
        if (tag[0] == '?') continue;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return ::testing::AssertionFailure() << "</" << tag.substr(1) << "> closes nothing open";
            open.pop_back();
            continue;
        }
        if (open.empty() && rootSeen) return ::testing::AssertionFailure() << "second root <" << tag << ">";
        rootSeen = true;
        static const std::regex element(R"(^[A-Za-z_][\w:.-]*(\s+[\w:.-]+="[^"<]*")*\s*/?$)");
        if (!std::regex_match(tag, element)) return ::testing::AssertionFailure() << "malformed <" << tag << ">";
        if (tag.back() != '/') open.push_back(tag.substr(0, tag.find_first_of(" \t\n")));
    }
    if (!open.empty()) return ::testing::AssertionFailure() << "<" << open.back() << "> not closed";
    if (!rootSeen) return ::testing::AssertionFailure() << "no element";
    return ::testing::AssertionSuccess();
}

struct Rect {
    double x;
    double y;
    double width;
    double height;
};

// The bars of the SVG in points: rectangles "hWvHh-Wz" of one path in the
// units of the viewBox, which the width in points scales, the first placed
// by "Mx y" and each further one by "mdx dy" from the one before.
std::vector<Rect> SvgRects(const std::string& svg) {
    std::smatch m;
    if (!std::regex_search(svg, m, std::regex(R"(width="([\d.]+)pt"[^>]*viewBox="0 0 (\d+) )")))
        return {};
    const double unit = std::stod(m[1]) / std::stod(m[2]);
    static const std::regex bar(R"(([Mm])(-?\d+) (-?\d+)h(\d+)v(\d+)h-(\d+)z)");
    std::vector<Rect> rects;
    double x = 0;
    double y = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), bar); it != std::sregex_iterator(); ++it) {
        if ((*it)[4] != (*it)[6]) return {};  // not closed where it began
        if (((*it)[1] == "M") != rects.empty()) return {};  // one absolute start, then relative
        x += std::stod((*it)[2]);
        y += std::stod((*it)[3]);
        rects.push_back({x * unit, y * unit, std::stod((*it)[4]) * unit, std::stod((*it)[5]) * unit});
    }
    return rects;
}

double Attribute(const std::string& xml, const std::string& name) {
    const std::regex attr(" " + name + R"(=\"([\d.]+)pt\")");
    std::smatch m;
    return std::regex_search(xml, m, attr) ? std::stod(m[1]) : -1;
}

// The bars that a PBM of the same label holds, as rectangles in points.
std::vector<Rect> ExpectedBars(const Grey& pbm, double unit) {
    std::vector<Rect> bars;
    for (const DotRun& run : DarkRuns(pbm, kTop))
        bars.push_back({run.x * unit, kTop * unit, run.width * unit, kBarHeight * unit});
    return bars;
}

void ExpectSameBars(const std::vector<Rect>& actual, const std::vector<Rect>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    constexpr double kTolerance = 0.0005;  // the writers give points to four decimals
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, kTolerance) << "bar " << i;
        EXPECT_NEAR(actual[i].width, expected[i].width, kTolerance) << "bar " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, kTolerance) << "bar " << i;
        EXPECT_NEAR(actual[i].height, expected[i].height, kTolerance) << "bar " << i;
    }
}

class VectorAtDpi : public ::testing::TestWithParam<int> {};

TEST_P(VectorAtDpi, SvgIsWellFormedWithTheBarsInPoints) {
    const int dpi = GetParam();
    const double unit = 72.0 / dpi;
    ScratchDir dir;
    const auto args = With(kCode39AArgs, {"--dpi", std::to_string(dpi)});
    ASSERT_TRUE(Write(args, dir.Path("a.pbm")));
    ASSERT_TRUE(Write(args, dir.Path("a.svg")));
    Grey pbm;
    ASSERT_TRUE(LoadPbm(dir.Path("a.pbm"), pbm));
    const std::string svg = ReadFile(dir.Path("a.svg"));
    ASSERT_TRUE(WellFormedXml(svg));
    EXPECT_NEAR(Attribute(svg, "width"), kCode39AWidth * unit, 0.001);
    EXPECT_NEAR(Attribute(svg, "height"), 18 * unit, 0.001);
    ExpectSameBars(SvgRects(svg), ExpectedBars(pbm, unit));
}

// The content streams of a PDF, inflated.
std::vector<std::string> PdfStreams(const std::string& pdf) {
    std::vector<std::string> streams;
    for (size_t at = 0; (at = pdf.find("stream\n", at)) != std::string::npos;) {
        const size_t begin = at + 7;
        const size_t end = pdf.find("\nendstream", begin);
        if (end == std::string::npos) break;
        std::string inflated(1 << 20, '\0');
        uLongf size = static_cast<uLongf>(inflated.size());
        if (uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(pdf.data() + begin), static_cast<uLong>(end - begin)) == Z_OK)
            streams.push_back(inflated.substr(0, size));
        at = end;
    }
    return streams;
}

TEST_P(VectorAtDpi, PdfHasItsStructureAndTheBarsInPoints) {
    const int dpi = GetParam();
    const double unit = 72.0 / dpi;
    ScratchDir dir;
    const auto args = With(kCode39AArgs, {"--dpi", std::to_string(dpi)});
    ASSERT_TRUE(Write(args, dir.Path("a.pbm")));
    ASSERT_TRUE(Write(args, dir.Path("a.pdf")));
    Grey pbm;
    ASSERT_TRUE(LoadPbm(dir.Path("a.pbm"), pbm));
    const std::string pdf = ReadFile(dir.Path("a.pdf"));
    ASSERT_EQ(pdf.compare(0, 5, "%PDF-"), 0);
    ASSERT_NE(pdf.rfind("%%EOF"), std::string::npos);
    // startxref gives the offset of the cross-reference table.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(startxref\s+(\d+)\s+%%EOF)")));
    EXPECT_EQ(pdf.compare(std::stoul(m[1]), 4, "xref"), 0);
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex(R"(/MediaBox \[ 0 0 ([\d.]+) ([\d.]+) \])")));
    EXPECT_NEAR(std::stod(m[1]), kCode39AWidth * unit, 0.01);
    EXPECT_NEAR(std::stod(m[2]), 18 * unit, 0.01);

    // Bars are "x y w h re f" in a coordinate system with y downwards.
    std::vector<Rect> bars;
    static const std::regex re(R"(([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) re f)");
    for (const std::string& stream : PdfStreams(pdf))
        for (auto it = std::sregex_iterator(stream.begin(), stream.end(), re); it != std::sregex_iterator(); ++it) {
            const Rect r{std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4])};
            if (r.x > 0 || r.y > 0) bars.push_back(r);  // not the white page
        }
    ExpectSameBars(bars, ExpectedBars(pbm, unit));
}

#if KIVBCD_TOOL_RSVG
// The SVG as librsvg draws it at the printer's resolution, one pixel a dot.
::testing::AssertionResult DrawSvg(const std::string& svg, int width, int height, const std::string& png,
                                   Grey& drawn) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (handle == nullptr) return ::testing::AssertionFailure() << (error != nullptr ? error->message : "");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    const bool drew = rsvg_handle_render_document(handle, cr, &viewport, &error);
    cairo_destroy(cr);
    const bool saved = cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    if (!drew || !saved || !LoadPng(png, drawn)) return ::testing::AssertionFailure() << "not drawn";
    return ::testing::AssertionSuccess();
}

// librsvg draws the SVG back at the printer's resolution: the same dots as
// the PBM, turned or not. The bars fall on whole dots; the digits are the
// outlines of the PBM's glyphs, drawn with grey edges, so that they differ
// only where a dot is partly covered.
TEST_P(VectorAtDpi, SvgDrawnByLibrsvgHasThePbmDots) {
    const int dpi = GetParam();
    for (const char* rotate : {"0", "90", "270"}) {
        SCOPED_TRACE(rotate);
        ScratchDir dir;
        const auto args = With({"ean13", "400638133393", "--width-index", "1"},
                               {"--dpi", std::to_string(dpi), "--rotate", rotate});
        ASSERT_TRUE(Write(args, dir.Path("a.pbm")));
        ASSERT_TRUE(Write(args, dir.Path("a.svg")));
        Grey pbm;
        ASSERT_TRUE(LoadPbm(dir.Path("a.pbm"), pbm));
        Grey drawn;
        ASSERT_TRUE(DrawSvg(dir.Path("a.svg"), pbm.width, pbm.height, dir.Path("drawn.png"), drawn));
        if (std::string(rotate) == "0") {
            const int y = pbm.height / 3;
            EXPECT_EQ(DarkRuns(drawn, y), DarkRuns(pbm, y));
        }
        int differ = 0;
        int ink = 0;
        for (int y = 0; y < pbm.height; ++y)
            for (int x = 0; x < pbm.width; ++x) {
                ink += pbm.Dark(x, y);
                differ += pbm.Dark(x, y) != drawn.Dark(x, y);
            }
        EXPECT_GT(ink, 1000);
        EXPECT_LT(differ * 50, ink) << differ << " of " << ink;
    }
}
#endif

INSTANTIATE_TEST_SUITE_P(Dpi, VectorAtDpi, ::testing::Values(203, 300));

#if KIVBCD_TOOL_DECODERS
// The bytes of a PNG chunk's data, or "" when the file has no such chunk.
std::string Chunk(const std::string& png, const char* type) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto length = static_cast<size_t>(static_cast<uint8_t>(png[at]) << 24 |
                                                static_cast<uint8_t>(png[at + 1]) << 16 |
                                                static_cast<uint8_t>(png[at + 2]) << 8 |
                                                static_cast<uint8_t>(png[at + 3]));
        if (png.compare(at + 4, 4, type) == 0) return png.substr(at + 8, length);
        at += 12 + length;
    }
    return "";
}

// Colours: a 1-bit PNG of a two-colour palette (tRNS for a transparent
// ground), SVG and PDF in the colours asked; every one read back by both
// decoders once flattened on white; PBM and printer jobs refused.
TEST(Colours, PaletteOneBitPngAndColouredVectorsReadBackOnWhite) {
    struct Case {
        const char* fg;
        const char* bg;
        std::string palette;  // ground then ink
        std::string alpha;    // tRNS
    };
    const Case kCases[] = {
        {"003399", "ffee00", std::string("\xff\xee\x00\x00\x33\x99", 6), ""},
        {"#AA0000", "transparent", std::string("\xff\xff\xff\xaa\x00\x00", 6), std::string(1, '\0')},
    };
    kivbcd::testing::Decoded expected;
    expected.text = "4006381333931";
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.fg);
        ScratchDir dir;
        const std::vector<std::string> args = {"ean13", "400638133393", "--fg", c.fg, "--bg", c.bg};
        ASSERT_TRUE(Write(args, dir.Path("c.png")));
        const std::string png = ReadFile(dir.Path("c.png"));
        const std::string header = Chunk(png, "IHDR");
        ASSERT_EQ(header.size(), 13u);
        EXPECT_EQ(header[8], 1);  // bit depth
        EXPECT_EQ(header[9], 3);  // palette
        EXPECT_EQ(Chunk(png, "PLTE"), c.palette);
        EXPECT_EQ(Chunk(png, "tRNS"), c.alpha);
        Grey flat;  // LoadPng lays the picture on white
        ASSERT_TRUE(LoadPng(dir.Path("c.png"), flat));
        const kivbcd::testing::Picture picture{flat.width, flat.height, flat.pixels};
        for (const auto decoder : {kivbcd::testing::Decoder::Zbar, kivbcd::testing::Decoder::Zxing})
            EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, picture, expected))
                << kivbcd::testing::DecoderName(decoder);
        ASSERT_TRUE(Write(args, dir.Path("c.svg")));
        const std::string svg = ReadFile(dir.Path("c.svg"));
        std::string ink = std::string("fill=\"#") + (c.fg[0] == '#' ? c.fg + 1 : c.fg) + "\"";
        for (char& ch : ink) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(svg.find(ink), std::string::npos);
        EXPECT_EQ(svg.find("<rect") == std::string::npos, std::string(c.bg) == "transparent");
#if KIVBCD_TOOL_RSVG
        Grey drawn;
        ASSERT_TRUE(DrawSvg(dir.Path("c.svg"), flat.width, flat.height, dir.Path("d.png"), drawn));
        const kivbcd::testing::Picture vector{drawn.width, drawn.height, drawn.pixels};
        for (const auto decoder : {kivbcd::testing::Decoder::Zbar, kivbcd::testing::Decoder::Zxing})
            EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, vector, expected))
                << "svg " << kivbcd::testing::DecoderName(decoder);
#endif
        ASSERT_TRUE(Write(args, dir.Path("c.pdf")));
        const std::vector<std::string> streams = PdfStreams(ReadFile(dir.Path("c.pdf")));
        ASSERT_FALSE(streams.empty());
        const bool transparent = std::string(c.bg) == "transparent";
        EXPECT_NE(streams[0].find(transparent ? "0.6667 0 0 rg" : "0 0.2 0.6 rg"), std::string::npos);
        // The ground fills the page first; a transparent one is no fill at all.
        EXPECT_EQ(streams[0].rfind(transparent ? "q\n" : "1 0.9333 0 rg\n", 0), 0u)
            << streams[0].substr(0, 80);
        for (const char* refused : {"c.pbm", "c.zpl", "c.escpos"}) {
            const RunResult run = RunTool(With(args, {"-o", dir.Path(refused)}));
            EXPECT_EQ(run.status, 2) << refused;
            EXPECT_NE(run.err.find("--fg does not apply to " + std::string(refused + 2) +
                                   ": it is for png, svg and pdf"),
                      std::string::npos) << run.err;
            EXPECT_FALSE(FileExists(dir.Path(refused)));
        }
    }
}
#endif

}  // namespace
}  // namespace kivbcd::tool::testing
