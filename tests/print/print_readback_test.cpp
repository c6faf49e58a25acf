// Printer jobs read back into pictures.
//
// ZPL: every symbology's job, exactly the bytes Write gives, rendered by
// zpl-renderer-js (an independent ZPL renderer, pinned in package.json), must
// equal the label's own bitmap dot for dot and be read by zbar and zxing-cpp,
// upright and turned a quarter (zbar). POSTNET, which neither decoder reads,
// is held to the dots alone.
//
// EPL2, TSPL and ESC/POS have no renderer to install: a small reader here
// takes the raster back out of the job (GW, BITMAP, GS v 0, as the command
// references lay them out) and zbar reads the picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "write/print/print.h"
#include "support/decode.h"

namespace kivbcd::label {
namespace {

using kivbcd::testing::Decoded;
using kivbcd::testing::DecodeOptions;
using kivbcd::testing::Decoder;
using kivbcd::testing::Picture;

struct Symbol {
    const char* symbology;
    const char* data;
    std::string text;  // what both decoders read; empty for POSTNET
    bool gs1;
    std::string addOn;
};

const Symbol kSymbols[] = {
    {"code39", "CODE 39", "CODE 39", false, ""},
    {"itf", "12345670", "12345670", false, ""},
    {"itf-sum", "12345", "123455", false, ""},
    {"upca", "03600029145", "036000291452", false, ""},
    {"upce", "654321", "06543217", false, ""},
    {"ean13", "400638133393", "4006381333931", false, ""},
    {"ean8", "1234567", "12345670", false, ""},
    {"ean13+2", "59012341234512", "590123412345712", false, "12"},
    {"ean13+5", "59012341234552495", "590123412345752495", false, "52495"},
    {"upca+2", "03600029145 12", "03600029145212", false, "12"},
    {"upca+5", "03600029145212345", "03600029145212345", false, "12345"},
    {"upce+2", "654321 12", "0654321712", false, "12"},
    {"upce+5", "06543217+12345", "0654321712345", false, "12345"},
    {"isbn", "0201379627", "9780201379624", false, ""},
    {"codabar", "A40156B", "A40156B", false, ""},
    {"code128", "Hello, 128!", "Hello, 128!", false, ""},
    {"ean128", "(01)09501101530003(10)ABC123", "0109501101530003" "10ABC123", true, ""},
    {"postnet", "12345", "", false, ""},
};

TEST(PrintSymbols, TheTableHoldsEverySymbology) {
    for (const SymbologyInfo& info : Symbologies()) {
        bool found = false;
        for (const Symbol& s : kSymbols) found = found || info.name == std::string(s.symbology);
        EXPECT_TRUE(found) << info.name << " has no symbol in the read-back tests";
    }
}

// The margin every job puts around the symbol, as the origin and label size.
constexpr int kMargin = 8;

Label MakeLabel(const Symbol& s, int rotate = 0) {
    Options options;
    options.rotate = rotate;
    Result<Label> label = Render(s.symbology, s.data, options);
    EXPECT_TRUE(label) << s.symbology << ": " << label.error().message;
    Label l = std::move(label).value();
    l.options.print.originX = kMargin;
    l.options.print.originY = kMargin;
    l.options.print.labelWidth = l.Width() + 2 * kMargin;
    l.options.print.labelHeight = l.Height() + 2 * kMargin;
    return l;
}

// A picture in the label's own terms: dark dots, rows top to bottom.
struct Dots {
    int width = 0;
    int height = 0;
    std::vector<bool> dark;
    bool At(int x, int y) const { return dark[static_cast<size_t>(y) * width + x]; }
};

// The label's bitmap placed at the margin on its printer label.
Dots Expected(const Label& l) {
    Dots d{l.options.print.labelWidth, l.options.print.labelHeight, {}};
    d.dark.assign(static_cast<size_t>(d.width) * d.height, false);
    for (int y = 0; y < l.bitmap.height; ++y)
        for (int x = 0; x < l.bitmap.width; ++x)
            d.dark[static_cast<size_t>(y + kMargin) * d.width + x + kMargin] = l.bitmap.Dark(x, y);
    return d;
}

// Rows of `bytesPerRow` bytes, `printedBit` the bit value of a dark dot.
Dots FromRows(const uint8_t* data, int width, int height, size_t bytesPerRow, int printedBit,
              int x0 = 0, int y0 = 0, Dots into = {}) {
    if (into.width == 0) {
        into = {x0 + width, y0 + height, {}};
        into.dark.assign(static_cast<size_t>(into.width) * into.height, false);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            into.dark[static_cast<size_t>(y + y0) * into.width + x + x0] =
                (data[y * bytesPerRow + x / 8] >> (7 - x % 8) & 1) == printedBit;
    return into;
}

::testing::AssertionResult SameDots(const Dots& got, const Dots& want) {
    if (got.width != want.width || got.height != want.height)
        return ::testing::AssertionFailure() << got.width << " x " << got.height << " dots, not "
                                             << want.width << " x " << want.height;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (got.At(x, y) != want.At(x, y))
                return ::testing::AssertionFailure()
                       << "the dot at " << x << "," << y << " is " << (got.At(x, y) ? "dark" : "light");
    return ::testing::AssertionSuccess();
}

Picture ToPicture(const Dots& d) {
    Picture p{d.width, d.height, {}};
    for (const bool dark : d.dark) p.pixels.push_back(dark ? 0 : 255);
    return p;
}

void ExpectBothDecoders(const Symbol& s, const Dots& dots, std::initializer_list<Decoder> decoders) {
    if (s.text.empty()) return;
    Decoded expected;
    expected.text = s.text;
    expected.gs1 = s.gs1;
    const Picture picture = ToPicture(dots);
    const DecodeOptions options{.addOns = !s.addOn.empty()};
    for (const Decoder decoder : decoders) {
        if (s.addOn.empty()) {
            EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, picture, expected, options))
                << s.symbology << " " << kivbcd::testing::DecoderName(decoder);
            continue;
        }
        // Lines through the add-on's digits cross the main symbol alone, and
        // zxing-cpp reports that reading too: the whole one must be there.
        const std::vector<Decoded> read = kivbcd::testing::Decode(decoder, picture, options);
        bool whole = false;
        for (const Decoded& d : read) whole = whole || (d.text == s.text && d.addOn == s.addOn);
        EXPECT_TRUE(whole) << s.symbology << " " << kivbcd::testing::DecoderName(decoder) << " read "
                           << kivbcd::testing::Describe(read);
    }
}

#if KIVBCD_ZPL_RENDERER

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spill(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// PBM P4 as the render script writes it.
Dots LoadPbm(const std::string& path) {
    const std::string file = Slurp(path);
    int width = 0, height = 0, used = 0;
    if (std::sscanf(file.c_str(), "P4\n%d %d\n%n", &width, &height, &used) != 2 || used == 0)
        return {};
    const size_t bytes = (static_cast<size_t>(width) + 7) / 8;
    if (file.size() != used + bytes * height) return {};
    return FromRows(reinterpret_cast<const uint8_t*>(file.data()) + used, width, height, bytes, 1);
}

class ZplRenderer : public ::testing::Test {
protected:
    // Renders the jobs with one start of the renderer (half a second) and
    // returns their pictures in order.
    static std::vector<Dots> RenderAll(const std::vector<Bytes>& jobs) {
        char pattern[] = "/tmp/kivbcd-zpl-XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir == nullptr) return {};
        std::string command = std::string(KIVBCD_NODE) + " " + KIVBCD_PRINT_TESTS_DIR +
                              "/zpl_render.js 8";
        for (size_t i = 0; i < jobs.size(); ++i) {
            const std::string path = std::string(dir) + "/" + std::to_string(i) + ".zpl";
            Spill(path, jobs[i]);
            command += " " + path;
        }
        const int status = std::system(command.c_str());
        std::vector<Dots> pictures;
        for (size_t i = 0; status == 0 && i < jobs.size(); ++i)
            pictures.push_back(LoadPbm(std::string(dir) + "/" + std::to_string(i) + ".zpl.pbm"));
        std::system(("rm -rf " + std::string(dir)).c_str());
        EXPECT_EQ(status, 0) << command;
        return pictures;
    }
};

TEST_F(ZplRenderer, EverySymbologyReadsBackDotForDot) {
    std::vector<Label> labels;
    std::vector<Bytes> jobs;
    for (const Symbol& s : kSymbols) {
        for (const int rotate : {0, 90}) {
            labels.push_back(MakeLabel(s, rotate));
            Result<Bytes> job = Write(labels.back(), Format::kZpl);
            ASSERT_TRUE(job) << s.symbology << ": " << job.error().message;
            jobs.push_back(std::move(job).value());
        }
    }
    const std::vector<Dots> pictures = RenderAll(jobs);
    ASSERT_EQ(pictures.size(), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        const Symbol& s = kSymbols[i / 2];
        EXPECT_TRUE(SameDots(pictures[i], Expected(labels[i])))
            << s.symbology << " rotated " << labels[i].options.rotate;
        // The zxing-cpp of the decode tests looks for upright bars only; zbar
        // scans both ways and reads the turned labels too.
        if (labels[i].options.rotate == 0)
            ExpectBothDecoders(s, pictures[i], {Decoder::Zbar, Decoder::Zxing});
        else
            ExpectBothDecoders(s, pictures[i], {Decoder::Zbar});
    }
}

TEST_F(ZplRenderer, Z64AndAsciiFieldsAlike) {
    // Rows that all differ (the hex cannot use its colon) go as Z64; a
    // picture taller than one field goes in two.
    Bitmap stripes{256, 64, 32, {}};
    stripes.bits.resize(32 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 256; ++x)
            if ((x * 7 + y * 3) % 5 < 2) stripes.bits[y * 32 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    // 100 bytes a row: 999 rows a field, 1 100 rows two fields.
    Bitmap tall{800, 1100, 100, std::vector<uint8_t>(100 * 1100, 0)};
    for (int y = 0; y < tall.height; ++y) tall.bits[static_cast<size_t>(y) * 100 + (y / 7) % 100] = 0xa5;
    PrintOptions print;
    print.originX = 3;
    print.originY = 5;
    std::vector<Bytes> jobs;
    for (const Bitmap* b : {&stripes, &tall}) {
        Result<Bytes> job = print::WriteZpl(*b, print, 203);
        ASSERT_TRUE(job);
        jobs.push_back(std::move(job).value());
    }
    ASSERT_NE(std::string(jobs[0].begin(), jobs[0].end()).find(":Z64:"), std::string::npos);
    ASSERT_NE(std::string(jobs[1].begin(), jobs[1].end()).find("^FO3,1004^GFA,10100,"), std::string::npos);
    const std::vector<Dots> pictures = RenderAll(jobs);
    ASSERT_EQ(pictures.size(), 2u);
    int i = 0;
    for (const Bitmap* b : {&stripes, &tall}) {
        Dots want = FromRows(b->bits.data(), b->width, b->height, b->stride, 1, 3, 5);
        EXPECT_TRUE(SameDots(pictures[i++], want)) << b->width << " x " << b->height;
    }
}

#endif  // KIVBCD_ZPL_RENDERER

// ---------------------------------------------------------------- raster readers

size_t Number(const Bytes& job, size_t& at) {
    size_t n = 0;
    while (at < job.size() && job[at] >= '0' && job[at] <= '9') n = n * 10 + (job[at++] - '0');
    return n;
}

// "GWx,y,b,r," (EPL2) or "BITMAP x,y,b,r,0," (TSPL), then b * r bytes, 0 dark.
Dots ReadGraphic(const Bytes& job, const std::string& command) {
    const std::string text(job.begin(), job.end());
    size_t at = text.find(command);
    if (at == std::string::npos) return {};
    at += command.size();
    size_t v[4];
    for (size_t& n : v) {
        n = Number(job, at);
        ++at;  // the comma
    }
    if (command == "BITMAP ") at += 2;  // the mode "0,"
    if (at + v[2] * v[3] > job.size()) return {};
    return FromRows(job.data() + at, static_cast<int>(v[2] * 8), static_cast<int>(v[3]), v[2], 0,
                    static_cast<int>(v[0]), static_cast<int>(v[1]),
                    Dots{static_cast<int>(v[0] + v[2] * 8), static_cast<int>(v[1] + v[3]),
                         std::vector<bool>((v[0] + v[2] * 8) * (v[1] + v[3]))});
}

// ESC @, then bands of GS v 0 one under the other, 1 dark.
Dots ReadEscPos(const Bytes& job) {
    Dots d;
    size_t at = 2;
    while (at + 8 <= job.size() && job[at] == 0x1d && job[at + 1] == 0x76) {
        const size_t bytes = job[at + 4] | job[at + 5] << 8, rows = job[at + 6] | job[at + 7] << 8;
        at += 8;
        Dots band = FromRows(job.data() + at, static_cast<int>(bytes * 8), static_cast<int>(rows), bytes, 1);
        d.width = band.width;
        d.height += band.height;
        d.dark.insert(d.dark.end(), band.dark.begin(), band.dark.end());
        at += bytes * rows;
    }
    return d;
}

// Cut to the first `width` x `height` dots (the padding of the last byte).
Dots Crop(const Dots& d, int width, int height) {
    Dots c{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) c.dark.push_back(y < d.height && x < d.width && d.At(x, y));
    return c;
}

TEST(RasterJobs, EplTsplAndEscPosCarryTheLabelsDots) {
    for (const Symbol& s : kSymbols) {
        const Label l = MakeLabel(s);
        const Dots want = Expected(l);
        const Result<Bytes> epl = Write(l, Format::kEpl), tspl = Write(l, Format::kTspl),
                            escpos = Write(l, Format::kEscPos);
        ASSERT_TRUE(epl && tspl && escpos) << s.symbology;
        for (const Dots& got : {ReadGraphic(epl.value(), "GW"),
                                ReadGraphic(tspl.value(), "BITMAP "),
                                ReadEscPos(escpos.value())}) {
            const Dots cropped = Crop(got, want.width, want.height);
            EXPECT_TRUE(SameDots(cropped, want)) << s.symbology;
            ExpectBothDecoders(s, cropped, {Decoder::Zbar});
        }
    }
}

}  // namespace
}  // namespace kivbcd::label
