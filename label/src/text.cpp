#include "text.h"

#include "utf8.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "bitmap.h"

// stb_truetype reads the CFF outlines of OCR-B and rasterises them; its
// functions are kept to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace kivbcd::label {

extern const unsigned char kOcrB[];
extern const size_t kOcrBSize;

namespace {

// The face, read once; stb_truetype only reads it after that, so that many
// threads may draw with it at once.
struct Face {
    stbtt_fontinfo info{};
    FontMetrics metrics{};
    bool ok = false;
};

const Face& OcrB() {
    static const Face face = [] {
        Face f;
        f.ok = stbtt_InitFont(&f.info, kOcrB, stbtt_GetFontOffsetForIndex(kOcrB, 0)) != 0;
        if (!f.ok) return f;
        const double em = stbtt_ScaleForMappingEmToPixels(&f.info, 1.0f);
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&f.info, '0', &advance, &bearing);
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBox(&f.info, '0', &x0, &y0, &x1, &y1);
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&f.info, &ascent, &descent, &gap);
        f.metrics = {advance * em, y1 * em, -descent * em};
        return f;
    }();
    return face;
}

// The characters of a run (UTF-8: "Grüße" in Code 128 holds Latin-1);
// a byte that is no UTF-8 has no glyph.
std::vector<char32_t> CharactersOf(const std::string& text) {
    std::vector<char32_t> characters;
    for (size_t i = 0; i < text.size();) characters.push_back(NextCharacter(text, i));
    return characters;
}

}  // namespace

const FontMetrics& OcrBMetrics() { return OcrB().metrics; }

std::vector<PlacedGlyph> PlaceText(const TextRun& run) {
    std::vector<PlacedGlyph> glyphs;
    const Face& face = OcrB();
    if (!face.ok || run.text.empty() || run.size <= 0) return glyphs;
    const std::vector<char32_t> characters = CharactersOf(run.text);
    double size = run.size;
    const double width = face.metrics.advance * size * static_cast<double>(characters.size());
    if (width > run.maxWidth && run.maxWidth > 0) size = size * run.maxWidth / width;
    const double advance = face.metrics.advance * size;
    const double left = run.centreX - advance * static_cast<double>(characters.size()) / 2;
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, static_cast<float>(size));
    const int baseline = static_cast<int>(std::lround(run.baseline));
    for (size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == ' ' || characters[i] == kNotUtf8) continue;
        const int x = static_cast<int>(std::lround(left + advance * static_cast<double>(i)));
        glyphs.push_back({static_cast<int>(characters[i]), x, baseline, scale});
    }
    return glyphs;
}

namespace {

// A glyph at one size as dots: dark where the outline covers at least half
// of the dot.
struct GlyphDots {
    int left = 0;  // of the pen
    int top = 0;   // of the baseline, negative above it
    int width = 0;
    int height = 0;
    std::vector<uint8_t> dark;  // width * height, 1 dark
};

GlyphDots Rasterise(const Face& face, int codepoint, float scale) {
    GlyphDots g;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&face.info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return g;
    g.left = x0;
    g.top = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.dark.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    stbtt_MakeCodepointBitmap(&face.info, g.dark.data(), g.width, g.height, g.width, scale, scale,
                              codepoint);
    for (uint8_t& d : g.dark) d = d >= 128 ? 1 : 0;
    return g;
}

// The glyphs each thread has drawn, by character and size: a label draws the
// same few digits again and again, and stb_truetype's rasteriser is the
// larger part of drawing the text (a batch of EAN-13 PNGs: 27 % uncached).
// One cache a thread keeps drawing free of locks.
const GlyphDots& CachedGlyph(const Face& face, int codepoint, float scale) {
    thread_local std::unordered_map<uint64_t, GlyphDots> cache;
    constexpr size_t kMostGlyphs = 512;
    const uint64_t key = uint64_t{__builtin_bit_cast(uint32_t, scale)} << 32 |
                         static_cast<uint32_t>(codepoint);
    const auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (cache.size() >= kMostGlyphs) cache.clear();
    return cache.emplace(key, Rasterise(face, codepoint, scale)).first->second;
}

}  // namespace

void DrawTexts(Bitmap& bitmap, const std::vector<TextRun>& texts) {
    const Face& face = OcrB();
    for (const TextRun& run : texts)
        for (const PlacedGlyph& p : PlaceText(run)) {
            const GlyphDots& g = CachedGlyph(face, p.codepoint, p.scale);
            for (int y = 0; y < g.height; ++y) {
                const int by = p.baseline + g.top + y;
                if (by < 0 || by >= bitmap.height) continue;
                const uint8_t* dark = g.dark.data() + static_cast<size_t>(y) * g.width;
                for (int x = 0; x < g.width; ++x) {
                    const int bx = p.x + g.left + x;
                    if (dark[x] != 0 && bx >= 0 && bx < bitmap.width) SetDark(bitmap, bx, by);
                }
            }
        }
}

void TraceTexts(const std::vector<TextRun>& texts, OutlineSink& sink) {
    const Face& face = OcrB();
    for (const TextRun& run : texts)
        for (const PlacedGlyph& g : PlaceText(run)) {
            stbtt_vertex* vertices = nullptr;
            const int n = stbtt_GetCodepointShape(&face.info, g.codepoint, &vertices);
            auto X = [&](double vx) { return g.x + vx * g.scale; };
            auto Y = [&](double vy) { return g.baseline - vy * g.scale; };
            bool open = false;
            double px = 0;  // the pen, font units
            double py = 0;
            for (int i = 0; i < n; ++i) {
                const stbtt_vertex& v = vertices[i];
                switch (v.type) {
                    case STBTT_vmove:
                        if (open) sink.Close();
                        sink.MoveTo(X(v.x), Y(v.y));
                        open = true;
                        break;
                    case STBTT_vline: sink.LineTo(X(v.x), Y(v.y)); break;
                    case STBTT_vcurve: {
                        // A quadratic curve as the cubic of the same shape.
                        const double c1x = px + 2.0 / 3 * (v.cx - px);
                        const double c1y = py + 2.0 / 3 * (v.cy - py);
                        const double c2x = v.x + 2.0 / 3 * (v.cx - v.x);
                        const double c2y = v.y + 2.0 / 3 * (v.cy - v.y);
                        sink.CubicTo(X(c1x), Y(c1y), X(c2x), Y(c2y), X(v.x), Y(v.y));
                        break;
                    }
                    case STBTT_vcubic:
                        sink.CubicTo(X(v.cx), Y(v.cy), X(v.cx1), Y(v.cy1), X(v.x), Y(v.y));
                        break;
                    default: break;
                }
                px = v.x;
                py = v.y;
            }
            if (open) sink.Close();
            stbtt_FreeShape(&face.info, vertices);
        }
}

}  // namespace kivbcd::label
