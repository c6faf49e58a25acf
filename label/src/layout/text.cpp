#include "layout/text.h"

#include "input/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

#include "layout/bitmap.h"

// stb_truetype reads the CFF outlines of OCR-B and rasterises them; its
// functions are kept to this file.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace kivbcd::label {

extern const unsigned char kOcrB[];
extern const size_t kOcrBSize;
extern const unsigned char kSecondFace[];
extern const size_t kSecondFaceSize;

namespace {

// A face, read once; stb_truetype only reads it after that, so that many
// threads may draw with it at once.
struct Face {
    stbtt_fontinfo info{};
    FontMetrics metrics{};
    // The em in font units, as stbtt_ScaleForMappingEmToPixels divides by
    // it: read from the face's table once, not for every run.
    float unitsPerEm = 1;
    bool ok = false;
};

Face ReadFace(const unsigned char* bytes) {
    Face f;
    f.ok = stbtt_InitFont(&f.info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)) != 0;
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
    f.unitsPerEm = static_cast<float>(ttUSHORT(f.info.data + f.info.head + 18));
    return f;
}

const Face& OcrB() {
    static const Face face = ReadFace(kOcrB);
    return face;
}

const Face& SecondFace() {
    static const Face face = ReadFace(kSecondFace);
    return face;
}

// The characters of a run (UTF-8: "Grüße" in Code 128 holds Latin-1);
// a byte that is no UTF-8 has no glyph.
void CharactersOf(const std::string& text, std::vector<char32_t>& characters) {
    characters.clear();
    for (size_t i = 0; i < text.size();) characters.push_back(NextCharacter(text, i));
}

bool IsBlank(char32_t c) { return c == ' ' || c == 0xA0; }

// ---------------------------------------------------------------- glyphs

// The Latin-1 letters OCR-B lacks, each its base letter and a spacing
// accent of OCR-B's own, put together as ISO 1073-2 builds them: the accent
// above the letter (the cedilla below it), centred on it. Å, Ð, Þ and
// their small letters have parts OCR-B lacks (the ring, the bar, the
// thorn) and come from the second face with the signs.
struct Composed {
    char32_t letter;
    char32_t base;
    char32_t accent;
};
constexpr char32_t kGrave = '`';
constexpr char32_t kAcute = 0xB4;
constexpr char32_t kCircumflex = 0x2C6;
constexpr char32_t kTilde = 0x2DC;
constexpr char32_t kDiaeresis = 0xA8;
constexpr char32_t kCedilla = 0xB8;
constexpr char32_t kDotlessI = 0x131;
constexpr Composed kComposed[] = {
    {0xC0, 'A', kGrave},     {0xC1, 'A', kAcute},     {0xC2, 'A', kCircumflex},
    {0xC3, 'A', kTilde},     {0xC7, 'C', kCedilla},   {0xC8, 'E', kGrave},
    {0xC9, 'E', kAcute},     {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis},
    {0xCC, 'I', kGrave},     {0xCD, 'I', kAcute},     {0xCE, 'I', kCircumflex},
    {0xCF, 'I', kDiaeresis}, {0xD1, 'N', kTilde},     {0xD2, 'O', kGrave},
    {0xD3, 'O', kAcute},     {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD9, 'U', kGrave},     {0xDA, 'U', kAcute},     {0xDB, 'U', kCircumflex},
    {0xDD, 'Y', kAcute},     {0xE0, 'a', kGrave},     {0xE1, 'a', kAcute},
    {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde},    {0xE7, 'c', kCedilla},
    {0xE8, 'e', kGrave},     {0xE9, 'e', kAcute},     {0xEA, 'e', kCircumflex},
    {0xEB, 'e', kDiaeresis}, {0xEC, kDotlessI, kGrave}, {0xED, kDotlessI, kAcute},
    {0xEE, kDotlessI, kCircumflex}, {0xEF, kDotlessI, kDiaeresis}, {0xF1, 'n', kTilde},
    {0xF2, 'o', kGrave},     {0xF3, 'o', kAcute},     {0xF4, 'o', kCircumflex},
    {0xF5, 'o', kTilde},     {0xF9, 'u', kGrave},     {0xFA, 'u', kAcute},
    {0xFB, 'u', kCircumflex}, {0xFD, 'y', kAcute},    {0xFF, 'y', kDiaeresis},
};
static_assert([] {
    for (const Composed& c : kComposed)
        if (c.letter < 0xC0 || c.letter > 0xFF || (c.base > 0x7F && c.base != kDotlessI)) return false;
    return true;
}(), "the composed letters are Latin-1 letters over ASCII bases");

// OCR-B's spacing accents stand at heights of their own; each is set this
// far above the top of its letter (font units of OCR-B, 1000 an em) and
// made no taller than kAccentHeight, so that an accented capital stays
// within the room the text has above its digits.
constexpr int kAccentGap = 50;
constexpr int kAccentHeight = 190;

// An outline in OCR-B's font units, parts of either face moved and scaled
// into them.
using Outline = std::vector<stbtt_vertex>;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box BoxOf(const Face& face, char32_t c) {
    Box b;
    stbtt_GetCodepointBox(&face.info, static_cast<int>(c), &b.x0, &b.y0, &b.x1, &b.y1);
    return b;
}

bool HasOutline(const Face& face, char32_t c) {
    return face.ok && stbtt_FindGlyphIndex(&face.info, static_cast<int>(c)) != 0 &&
           !stbtt_IsGlyphEmpty(&face.info,
                               stbtt_FindGlyphIndex(&face.info, static_cast<int>(c)));
}

// Appends the glyph of `c` in `face`, each point p as p * k + (dx, dy).
void AppendPart(Outline& out, const Face& face, char32_t c, double k, double dx, double dy) {
    stbtt_vertex* vertices = nullptr;
    const int n = stbtt_GetCodepointShape(&face.info, static_cast<int>(c), &vertices);
    auto X = [&](int v) { return static_cast<stbtt_vertex_type>(std::lround(v * k + dx)); };
    auto Y = [&](int v) { return static_cast<stbtt_vertex_type>(std::lround(v * k + dy)); };
    for (int i = 0; i < n; ++i) {
        stbtt_vertex v = vertices[i];
        v.x = X(v.x);
        v.y = Y(v.y);
        v.cx = X(v.cx);
        v.cy = Y(v.cy);
        v.cx1 = X(v.cx1);
        v.cy1 = Y(v.cy1);
        out.push_back(v);
    }
    stbtt_FreeShape(&face.info, vertices);
}

Outline ComposedOutline(const Composed& c) {
    const Face& ocrB = OcrB();
    Outline out;
    AppendPart(out, ocrB, c.base, 1, 0, 0);
    const Box base = BoxOf(ocrB, c.base);
    const Box accent = BoxOf(ocrB, c.accent);
    const int height = accent.y1 - accent.y0;
    const double k = height > kAccentHeight ? static_cast<double>(kAccentHeight) / height : 1.0;
    const double dx = (base.x0 + base.x1) / 2.0 - k * (accent.x0 + accent.x1) / 2.0;
    // The cedilla hangs from the baseline where OCR-B draws it.
    const double dy = c.accent == kCedilla ? 0.0 : base.y1 + kAccentGap - k * accent.y0;
    AppendPart(out, ocrB, c.accent, k, dx, dy);
    return out;
}

// A glyph of the second face scaled so that its capitals stand as high as
// OCR-B's, centred in OCR-B's advance.
Outline SecondFaceOutline(char32_t c) {
    const Face& ocrB = OcrB();
    const Face& second = SecondFace();
    const double k = static_cast<double>(BoxOf(ocrB, 'H').y1) / BoxOf(second, 'H').y1;
    int ocrBAdvance = 0, secondAdvance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&ocrB.info, '0', &ocrBAdvance, &bearing);
    stbtt_GetCodepointHMetrics(&second.info, static_cast<int>(c), &secondAdvance, &bearing);
    Outline out;
    AppendPart(out, second, c, k, (ocrBAdvance - k * secondAdvance) / 2, 0);
    return out;
}

// The outline of a character from whichever source has it: OCR-B's own
// glyph, a composed letter, or the second face; empty when none has it.
Outline MakeOutline(char32_t c) {
    Outline out;
    if (IsBlank(c) || c == kNotUtf8 || !OcrB().ok || !SecondFace().ok) return out;
    if (c == 0xAD) c = '-';  // the soft hyphen, printed as the hyphen it stands for
    if (HasOutline(OcrB(), c)) {
        AppendPart(out, OcrB(), c, 1, 0, 0);
        return out;
    }
    for (const Composed& composed : kComposed)
        if (composed.letter == c) return ComposedOutline(composed);
    if (HasOutline(SecondFace(), c)) return SecondFaceOutline(c);
    return out;
}

// Made the first time a thread asks for the character: a label holds a
// few, and making all of Latin-1 up front was 1 ms of the tool's start.
const Outline& OutlineOf(char32_t c) {
    return PerThreadGlyph<Outline>(static_cast<int>(c), 0.0f, [&] { return MakeOutline(c); });
}

}  // namespace

std::optional<Error> CheckGlyphs(const std::vector<TextRun>& texts) {
    // OCR-B has every printable ASCII character: most texts need no look-up
    // (EAN-13 Render 2.90 -> 2.83 us).
    auto printable = [](const std::string& text) {
        for (const char c : text)
            if (static_cast<unsigned char>(c - 0x20) >= 0x5F) return false;
        return true;
    };
    KIVBCD_PER_THREAD std::vector<char32_t> characters;
    for (const TextRun& run : texts) {
        if (printable(run.text)) continue;
        CharactersOf(run.text, characters);
        for (const char32_t c : characters) {
            if (IsBlank(c) || !OutlineOf(c).empty()) continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return Error{ErrorKind::kData,
                         c == kNotUtf8 ? std::string("the text holds a byte that is no UTF-8")
                                       : std::string("the character ") + code +
                                             " of the text is in neither OCR-B nor DejaVu Sans "
                                             "Mono, so it cannot be printed; leave the text "
                                             "out (no-text)",
                         0};
        }
    }
    return std::nullopt;
}

const FontMetrics& OcrBMetrics() { return OcrB().metrics; }

bool OcrBReady() { return OcrB().ok && SecondFace().ok; }

namespace {

// The character at byte `i`, `i` stepped past it: a byte of ASCII inline,
// the rest by NextCharacter.
char32_t NextOf(const std::string& text, size_t& i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    return NextCharacter(text, i);
}

// std::lround for the pen's dots, inline: half away from zero. The
// fraction left after truncation is exact in a double.
int Round(double v) {
    const auto whole = static_cast<long long>(v);
    const double rest = v - static_cast<double>(whole);
    return static_cast<int>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

// Calls place(codepoint, x, baseline, scale) for each glyph of the run from
// left to right: a blank takes its room and has no glyph.
template <class Place>
void ForEachGlyph(const TextRun& run, Place place) {
    const Face& face = OcrB();
    if (!face.ok || run.text.empty() || run.size <= 0) return;
    const std::string& text = run.text;
    // A run of one ASCII character (each digit of EAN/UPC) needs no reading
    // as UTF-8 (an EAN-13's RenderInto 13 800 -> 13 400 instructions).
    const bool one = text.size() == 1 && static_cast<unsigned char>(text[0]) < 0x80;
    size_t count = one ? 1 : 0;
    if (!one)
        for (size_t i = 0; i < text.size(); ++count) NextOf(text, i);
    double size = run.size;
    const double width = face.metrics.advance * size * static_cast<double>(count);
    if (width > run.maxWidth && run.maxWidth > 0) size = size * run.maxWidth / width;
    const double advance = face.metrics.advance * size;
    const double left = run.centreX - advance * static_cast<double>(count) / 2;
    const float scale = static_cast<float>(size) / face.unitsPerEm;
    const int baseline = Round(run.baseline);
    if (one) {
        if (!IsBlank(static_cast<unsigned char>(text[0])))
            place(static_cast<unsigned char>(text[0]), Round(left), baseline, scale);
        return;
    }
    size_t k = 0;
    for (size_t i = 0; i < text.size(); ++k) {
        const char32_t c = NextOf(text, i);
        if (IsBlank(c) || c == kNotUtf8) continue;
        place(static_cast<int>(c), Round(left + advance * static_cast<double>(k)), baseline, scale);
    }
}

}  // namespace

std::vector<PlacedGlyph> PlaceText(const TextRun& run) {
    std::vector<PlacedGlyph> glyphs;
    PlaceText(run, glyphs);
    return glyphs;
}

void PlaceText(const TextRun& run, std::vector<PlacedGlyph>& glyphs) {
    glyphs.clear();
    ForEachGlyph(run, [&](int codepoint, int x, int baseline, float scale) {
        glyphs.push_back({codepoint, x, baseline, scale});
    });
}

namespace {

// A glyph at one size as dots: dark where the outline covers at least half
// of the dot, within the box of its dark dots.
struct GlyphDots {
    int left = 0;  // of the pen
    int top = 0;   // of the baseline, negative above it
    int width = 0;
    int height = 0;
    // The rows kept of each strip: the height rounded up to four with light
    // rows, so that a glyph goes in four rows a round with none left over.
    int rows = 0;
    // The glyph in strips of 64 dots side by side, each strip its rows as
    // 8-byte words in the bitmap's order (the leftmost dot in the top bit
    // of the first byte, 1 dark), made for each of the 8 places a glyph's
    // first dot may take within its byte: the first dot of shift s is s
    // dots into its strips. A row of a strip then goes into the bitmap as
    // one word ORed in, with no shifts, and a strip's rows in a loop of
    // nothing else (setting an EAN-13's 13 glyphs: 7 600 -> 1 800
    // instructions).
    size_t strips = 0;
    std::vector<uint64_t> words;

    size_t HeldBytes() const { return words.size() * sizeof(uint64_t); }

    // Of shift s, strip k, row 0.
    size_t StripAt(int shift, size_t k) const {
        return (static_cast<size_t>(shift) * strips + k) * static_cast<size_t>(rows);
    }
};

// The outline read once: stb_truetype's own bitmap calls read a CFF glyph's
// charstring three times (two for its box), two thirds of the work of a
// glyph.
GlyphDots Rasterise(int codepoint, float scale) {
    GlyphDots g;
    const Outline& outline = OutlineOf(static_cast<char32_t>(codepoint));
    const int n = static_cast<int>(outline.size());
    if (n == 0) return g;
    // stb_truetype's rasteriser takes the points as writable.
    Outline copy = outline;
    stbtt_vertex* vertices = copy.data();
    // The box of every point of the outline, control points included.
    float low[2] = {1e9f, 1e9f};
    float high[2] = {-1e9f, -1e9f};
    auto take = [&](float x, float y) {
        low[0] = std::min(low[0], x);
        low[1] = std::min(low[1], y);
        high[0] = std::max(high[0], x);
        high[1] = std::max(high[1], y);
    };
    for (int i = 0; i < n; ++i) {
        const stbtt_vertex& v = vertices[i];
        take(v.x, v.y);
        if (v.type == STBTT_vcurve || v.type == STBTT_vcubic) take(v.cx, v.cy);
        if (v.type == STBTT_vcubic) take(v.cx1, v.cy1);
    }
    const int boxLeft = static_cast<int>(std::floor(low[0] * scale));
    const int boxTop = static_cast<int>(std::floor(-high[1] * scale));
    const int boxWidth = static_cast<int>(std::ceil(high[0] * scale)) - boxLeft;
    const int boxHeight = static_cast<int>(std::ceil(-low[1] * scale)) - boxTop;
    if (boxWidth <= 0 || boxHeight <= 0) return g;
    std::vector<uint8_t> grey(static_cast<size_t>(boxWidth) * static_cast<size_t>(boxHeight), 0);
    stbtt__bitmap target{boxWidth, boxHeight, boxWidth, grey.data()};
    stbtt_Rasterize(&target, 0.35f, vertices, n, scale, scale, 0, 0, boxLeft, boxTop, 1, nullptr);
    auto dark = [&](int x, int y) {
        return grey[static_cast<size_t>(y) * static_cast<size_t>(boxWidth) + static_cast<size_t>(x)] >= 128;
    };
    int x0 = boxWidth, y0 = boxHeight, x1 = 0, y1 = 0;
    for (int y = 0; y < boxHeight; ++y)
        for (int x = 0; x < boxWidth; ++x)
            if (dark(x, y)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x + 1);
                y1 = std::max(y1, y + 1);
            }
    if (x0 >= x1) return g;
    g.left = boxLeft + x0;
    g.top = boxTop + y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.strips = (static_cast<size_t>(g.width) + 7 + 63) / 64;
    g.rows = (g.height + 3) / 4 * 4;
    g.words.assign(8 * g.strips * static_cast<size_t>(g.rows), 0);
    for (int shift = 0; shift < 8; ++shift)
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (dark(x0 + x, y0 + y)) {
                    const auto at = static_cast<size_t>(shift + x);
                    auto* word = reinterpret_cast<uint8_t*>(g.words.data() + g.StripAt(shift, at / 64) +
                                                            static_cast<size_t>(y));
                    word[at % 64 / 8] |= static_cast<uint8_t>(0x80u >> (at % 8));
                }
    return g;
}

// The dots of a glyph, kept by each thread: stb_truetype's rasteriser is
// the larger part of drawing the text (a batch of EAN-13 PNGs: 27 % uncached).
const GlyphDots& CachedGlyph(int codepoint, float scale) {
    return PerThreadGlyph<GlyphDots>(codepoint, scale,
                                     [&] { return Rasterise(codepoint, scale); });
}

// A glyph inside the bitmap goes in a strip at a time, each row of it one
// word ORed into the 8 bytes from the row's first byte on (what reaches
// past a row's end is 0 and lands harmlessly on the next row). One that
// falls partly off the bitmap goes in byte by byte, what falls outside
// dropped.
void BlitInside(Bitmap& bitmap, const GlyphDots& g, int x0, int y0) {
    // The fields read once into locals: the compiler reads them again after
    // every store of bytes otherwise, which may reach anything.
    const size_t stride = bitmap.stride;
    const int rows = g.rows;
    uint8_t* const first = bitmap.bits.data() + static_cast<size_t>(y0) * stride + static_cast<size_t>(x0) / 8;
    for (size_t k = 0; k < g.strips; ++k) {
        const uint64_t* from = g.words.data() + g.StripAt(x0 % 8, k);
        uint8_t* row = first + 8 * k;
        auto set = [&](uint8_t* at, uint64_t dots) {
            uint64_t old;
            std::memcpy(&old, at, 8);
            old |= dots;
            std::memcpy(at, &old, 8);
        };
        // Four rows a round, none left over: the loop's own steps were a
        // third of the text's instructions (two a round and the odd row
        // after, an EAN-13's RenderInto took 14 100 instructions, now 13 800).
        for (const uint64_t* end = from + rows; from != end; from += 4, row += 4 * stride) {
            set(row, from[0]);
            set(row + stride, from[1]);
            set(row + 2 * stride, from[2]);
            set(row + 3 * stride, from[3]);
        }
    }
}

void BlitClipped(Bitmap& bitmap, const GlyphDots& g, int x0, int y0) {
    const auto stride = static_cast<int>(bitmap.stride);
    // The padding bits right of the last dot stay light.
    const auto lastByteMask = static_cast<uint8_t>(0xFFu << (stride * 8 - bitmap.width));
    // The byte of the bitmap that the glyph's first dot falls in (rounded
    // down for dots left of it) and the dot within it.
    const int firstByte = x0 >= 0 ? x0 / 8 : -((7 - x0) / 8);
    const int shift = x0 - 8 * firstByte;
    const int bytes = static_cast<int>(8 * g.strips);
    for (int y = std::max(0, -y0); y < std::min(g.height, bitmap.height - y0); ++y) {
        uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y0 + y) * bitmap.stride;
        for (int j = std::max(0, -firstByte); j < std::min(bytes, stride - firstByte); ++j) {
            const uint64_t& word = g.words[g.StripAt(shift, static_cast<size_t>(j / 8)) + static_cast<size_t>(y)];
            row[firstByte + j] |= reinterpret_cast<const uint8_t*>(&word)[j % 8];
        }
        row[stride - 1] &= lastByteMask;
    }
}

}  // namespace

// Every glyph placed first, then set: a glyph's pen (and an EAN-13 has a
// run for each digit) is then worked out alongside the others, not after
// the glyph before it has gone in (EAN-13 RenderInto 2.30 -> 2.23 us; set
// as placed, 1.39 -> 1.46). The places go into room for a glyph a byte,
// made once, not pushed back one by one.
void DrawTexts(Bitmap& bitmap, const std::vector<TextRun>& texts) {
    KIVBCD_PER_THREAD std::vector<PlacedGlyph> placed;
    size_t bytes = 0;
    for (const TextRun& run : texts) bytes += run.text.size();
    if (placed.size() < bytes) placed.resize(bytes);
    PlacedGlyph* const first = placed.data();
    PlacedGlyph* last = first;
    for (const TextRun& run : texts)
        ForEachGlyph(run, [&](int codepoint, int x, int baseline, float scale) {
            *last++ = {codepoint, x, baseline, scale};
        });
    // The bitmap's fields read once: the stores of a glyph's rows may
    // reach anything, and they would be read again after every glyph.
    const int width = bitmap.width;
    const int height = bitmap.height;
    const size_t stride = bitmap.stride;
    const size_t size = bitmap.bits.size();
    for (const PlacedGlyph* p = first; p != last; ++p) {
        const GlyphDots& g = CachedGlyph(p->codepoint, p->scale);
        if (g.height == 0) continue;
        const int x0 = p->x + g.left;
        const int y0 = p->baseline + g.top;
        // The last row's last word ends inside the bits.
        const size_t end = static_cast<size_t>(y0 + g.rows - 1) * stride +
                           static_cast<size_t>(std::max(x0, 0)) / 8 + 8 * g.strips;
        if (x0 >= 0 && y0 >= 0 && x0 + g.width <= width && y0 + g.rows <= height && end <= size)
            BlitInside(bitmap, g, x0, y0);
        else
            BlitClipped(bitmap, g, x0, y0);
    }
}

void TraceGlyph(const PlacedGlyph& g, OutlineSink& sink) {
    const Outline& outline = OutlineOf(static_cast<char32_t>(g.codepoint));
    const stbtt_vertex* vertices = outline.data();
    const int n = static_cast<int>(outline.size());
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
}

void TraceTexts(const std::vector<TextRun>& texts, OutlineSink& sink) {
    for (const TextRun& run : texts)
        for (const PlacedGlyph& g : PlaceText(run)) TraceGlyph(g, sink);
}

}  // namespace kivbcd::label
