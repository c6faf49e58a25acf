// The human-readable characters in OCR-B, the face built into the library
// (with DejaVu Sans Mono for the signs OCR-B lacks):
// its metrics for the layout, the glyphs placed on whole dots, set into the
// bitmap without grey, and their outlines for the vector writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "kivbcd/label.h"
#include "layout/per_thread.h"

namespace kivbcd::label {

// Of the em: OCR-B is a monospaced face.
struct FontMetrics {
    double advance;    // of every character
    double digitTop;   // height of the digits above the baseline
    double descent;    // of the face below the baseline
};
const FontMetrics& OcrBMetrics();

// False when a face built in cannot be read (a broken build): a label with
// text is then refused rather than drawn without it.
bool OcrBReady();

// Every character of the runs has a glyph: OCR-B's own, a letter composed of
// OCR-B's letters and accents, or DejaVu Sans Mono's scaled to OCR-B. An
// error of kind kData names the first character none of them has; nothing
// is ever left blank but a space.
std::optional<Error> CheckGlyphs(const std::vector<TextRun>& texts);

// A glyph of a run where the raster and the vector writers put it: the pen
// at whole dots, so that every digit of a size is drawn alike.
struct PlacedGlyph {
    int codepoint;
    int x;          // the pen's origin, dots
    int baseline;   // dots
    float scale;    // dots per font unit
};
std::vector<PlacedGlyph> PlaceText(const TextRun& run);
// The same into `glyphs`, which keeps its memory.
void PlaceText(const TextRun& run, std::vector<PlacedGlyph>& glyphs);

// What a thread has made of a glyph at a size (its dots, its SVG outline),
// made by `make` the first time: a label sets the same few digits again and
// again. One cache a thread, of at most 512 glyphs, keeps it free of locks:
// a table of 1024 places, a glyph at the first free one from its key's
// hash, all cleared when 512 are taken or when the glyphs would hold more
// than 8 MiB. (In a hash map, its division and nodes were a fifth of setting
// a label's text.) The bytes bound what a thread keeps whatever sizes its
// labels ask for: the dots of one glyph of a label at the widest module are
// about 2 MB, and 512 of them would be a gigabyte a thread. The reference
// returned holds until the thread's next call for the same kind of glyph.
template <class T>
size_t HeldBytes(const T& value) {
    if constexpr (requires { value.HeldBytes(); })
        return value.HeldBytes();
    else
        return value.size() * sizeof(typename T::value_type);
}

template <class T, class Make>
const T& PerThreadGlyph(int codepoint, float scale, Make make) {
    constexpr size_t kMostGlyphs = 512;
    constexpr size_t kMostBytes = size_t{8} << 20;
    constexpr int kPlaceBits = 10;
    static_assert(size_t{1} << kPlaceBits == 2 * kMostGlyphs);
    struct Place {
        uint64_t key = 0;
        bool taken = false;
        T value{};
    };
    struct Cache {
        std::vector<Place> places = std::vector<Place>(size_t{1} << kPlaceBits);
        size_t taken = 0;
        size_t bytes = 0;
    };
    KIVBCD_PER_THREAD Cache cache;
    const uint64_t key = uint64_t{__builtin_bit_cast(uint32_t, scale)} << 32 |
                         static_cast<uint32_t>(codepoint);
    constexpr size_t kMask = (size_t{1} << kPlaceBits) - 1;
    auto first = [&] { return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - kPlaceBits)); };
    for (size_t at = first();; at = (at + 1) & kMask) {
        const Place& p = cache.places[at];
        if (!p.taken) break;
        if (p.key == key) return p.value;
    }
    T made = make();
    const size_t bytes = HeldBytes(made);
    if (cache.taken >= kMostGlyphs || cache.bytes + bytes > kMostBytes) {
        for (Place& p : cache.places) p = Place{};
        cache.taken = 0;
        cache.bytes = 0;
    }
    size_t at = first();
    while (cache.places[at].taken) at = (at + 1) & kMask;
    cache.places[at] = {key, true, std::move(made)};
    ++cache.taken;
    cache.bytes += bytes;
    return cache.places[at].value;
}

// Sets every run into the unrotated bitmap, one pixel a dot: a dot is dark
// when the outline covers at least half of it.
void DrawTexts(Bitmap& bitmap, const std::vector<TextRun>& texts);

// Receives the outlines of glyphs in dots, y downwards.
class OutlineSink {
public:
    virtual ~OutlineSink() = default;
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void CubicTo(double x1, double y1, double x2, double y2, double x, double y) = 0;
    virtual void Close() = 0;
};

// The outline of one glyph, each contour closed.
void TraceGlyph(const PlacedGlyph& glyph, OutlineSink& sink);
// The outlines of every glyph of the runs.
void TraceTexts(const std::vector<TextRun>& texts, OutlineSink& sink);

}  // namespace kivbcd::label
