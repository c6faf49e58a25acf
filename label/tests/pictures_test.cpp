// Every picture the same, dot for dot, as the one the drawing made before it
// was rebuilt for speed: random labels of every symbology, at random widths,
// heights, rotations, quiet zones, bar reductions, resolutions, bearers and
// colours, with and without text (Latin-1 text among them), each drawn as
// a bitmap and written as SVG, and both compared by their hashes with
// fixtures/pictures.tsv. That file was written once by the drawing of
// January 2027, whose pictures the decoder tests read back; a difference
// names the label, so that it can be drawn by both and compared.
//
// Setting KIVBCD_WRITE_PICTURES=<file> writes the table of the drawing at
// hand to <file> instead of comparing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "random_labels.h"

namespace kivbcd::label {
namespace {

uint64_t Fnv1a(const uint8_t* bytes, size_t n) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 0x100000001b3u;
    return h;
}

std::string Hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// The options drawn for one label, and how the table line shows them.
Options RandomOptions(const SymbologyInfo& s, std::mt19937& rng, std::string& shown) {
    Options o;
    std::ostringstream text;
    if (s.width && rng() % 6 == 0) {
        o.moduleMm = 0.2 + 0.05 * double(rng() % 8);
        text << " module-mm=" << o.moduleMm;
    } else if (s.width) {
        o.widthIndex = int(rng() % 5);
        text << " width-index=" << *o.widthIndex;
    }
    if (s.ratio) {
        o.ratio = 1 + int(rng() % 3);
        text << " ratio=" << *o.ratio;
    }
    if (s.check && rng() % 2 == 0) {
        o.check = true;
        text << " check";
    }
    o.rotate = 90 * int(rng() % 4);
    o.text = rng() % 5 != 0;
    o.barReduction = int(rng() % 2);
    o.dpi = std::vector<int>{203, 300, 600}[rng() % 3];
    if (rng() % 3 == 0) o.height = 20 + int(rng() % 80);
    if (rng() % 3 == 0) o.quietZone = int(rng() % 12);
    if (std::string(s.name).rfind("itf", 0) == 0 && rng() % 2 == 0)
        o.bearer = std::vector<Bearer>{Bearer::kNone, Bearer::kBars, Bearer::kFrame}[rng() % 3];
    if (rng() % 4 == 0) o.foreground = uint32_t(rng() & 0xFFFFFF);
    if (rng() % 4 == 0) o.background = std::nullopt;
    text << " rotate=" << o.rotate << (o.text ? "" : " no-text") << " bar-reduction=" << o.barReduction
         << " dpi=" << o.dpi << " height=" << o.height << " quiet-zone=" << o.quietZone
         << " bearer=" << (o.bearer ? int(*o.bearer) : -1) << " fg=" << o.foreground
         << " bg=" << (o.background ? int(*o.background) : -1);
    shown = text.str();
    return o;
}

// One line a label: symbology, data, options, size, and the hashes of its
// bitmap's bits and of its SVG.
std::vector<std::string> Pictures() {
    std::vector<std::string> lines;
    std::mt19937 rng(20270104);
    auto add = [&](const SymbologyInfo& s, const std::string& data, std::mt19937& r) {
        std::string shown;
        const Options options = RandomOptions(s, r, shown);
        const Result<Label> label = Render(s.name, data, options);
        if (!label) return;  // a check digit or a length the symbology refuses
        const Bitmap& b = label.value().bitmap;
        const Bytes svg = Write(label.value(), Format::kSvg).value();
        lines.push_back(std::string(s.name) + "\t" + data + "\t" + shown.substr(1) + "\t" +
                        std::to_string(b.width) + "x" + std::to_string(b.height) + "\t" +
                        Hex(Fnv1a(b.bits.data(), b.bits.size())) + "\t" +
                        Hex(Fnv1a(svg.data(), svg.size())));
    };
    for (const SymbologyInfo& s : Symbologies())
        for (int k = 0; k < 40; ++k) add(s, RandomData(s.name, rng), rng);
    // Text outside OCR-B's characters, drawn in the Latin-1 face.
    const SymbologyInfo& code128 = *FindSymbology("code128");
    const std::vector<std::string> latin1 = {"é", "à", "ç", "ñ", "ü", "ß", "£", "©", "Æ", "ø"};
    for (int k = 0; k < 30; ++k) {
        std::string data = RandomData("code128", rng);
        // The character drawn first, then its place: GCC's order of the
        // arguments of one call that took both, which clang does not keep.
        const std::string& character = latin1[rng() % latin1.size()];
        data.insert(rng() % (data.size() + 1), character);
        add(code128, data, rng);
    }
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

TEST(Pictures, TheSameAsTheDrawingBeforeDotForDot) {
    const std::vector<std::string> now = Pictures();
    if (const char* out = std::getenv("KIVBCD_WRITE_PICTURES")) {
        std::ofstream file(out);
        file << "# symbology\tdata\toptions\twidth x height\tbitmap FNV-1a\tSVG FNV-1a\n";
        for (const std::string& line : now) file << line << "\n";
        GTEST_SKIP() << "wrote " << now.size() << " pictures to " << out;
    }
    const std::vector<std::string> before = ReadLines(KIVBCD_LABEL_TEST_DIR "/fixtures/pictures.tsv");
    ASSERT_EQ(now.size(), before.size());
    ASSERT_GT(now.size(), 600u);
    for (size_t i = 0; i < now.size(); ++i) EXPECT_EQ(now[i], before[i]) << "label " << i + 1;
}

}  // namespace
}  // namespace kivbcd::label
