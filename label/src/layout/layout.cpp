#include "layout/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input/input.h"
#include "input/symbology.h"
#include "layout/conformance.h"
#include "layout/per_thread.h"
#include "layout/text.h"

namespace kivbcd::label {

namespace {


// Proportions in modules, after the usual EAN/UPC label: bar heights the
// least GS1 gives (69.24 modules, 55.24 for EAN-8, in whole dots), guard
// bars 5 modules longer, digits in a font of 9 modules.
constexpr int kLinearHeight = 50;
constexpr int kGuardExtension = 5;
constexpr double kFontModules = 9.0;
constexpr double kOutsideDigit = 0.75;   // UPC digits outside the guards are smaller
// POSTNET: tall bars 1/8 inch, short bars 40 % of them (the USPS asks for
// 0.115-0.135 and 0.040-0.060 in); bars 0.020 in wide (0.015-0.025) at 22
// an inch (20-24), each rounded to whole dots at the printer's resolution.
// The core's row sets them 4 dots wide every 8 dots, whatever the dpi.
constexpr double kPostnetInches = 0.125;
constexpr double kPostnetShort = 0.4;
constexpr double kPostnetBarInches = 0.020;
constexpr double kPostnetBarsPerInch = 22;
constexpr int kPostnetCorePitch = 8;
// ITF-14's bearer bars (GS1 General Specifications 5.3, the ITF-14 symbol):
// at least twice the narrow bar wide, the quiet zones inside the frame.
constexpr int kBearerNarrowBars = 2;
constexpr size_t kItf14Digits = 14;

// The character positions of the EAN/UPC symbols, in modules from the left
// end of the symbol.
constexpr int kGuard = 3;
constexpr int kCharacter = 7;
constexpr int kEan13RightHalf = 50;
constexpr int kEan8RightHalf = 36;
constexpr int kEan13Modules = 95;
constexpr int kUpcEModules = 51;
constexpr int kAddOnFirstCharacter = 108;
constexpr int kAddOnPitch = 9;
// UPC-E's add-on stands where EAN-13's would, 44 modules further left: the
// same 9-module gap after a symbol of 51 modules in place of 95.
constexpr int kUpcEAddOnShift = kEan13Modules - kUpcEModules;
static_assert(kUpcEAddOnShift == 44);

int RowDots(const SymbolRow& r) { return static_cast<int>(8 * r.image.size()); }

bool Dark(const SymbolRow& r, int k) {
    const auto dot = static_cast<size_t>(k);  // a dot left of the row is far beyond it
    return dot < 8 * r.image.size() && ((r.image[dot / 8] >> (dot % 8)) & 1) != 0;
}

struct Run {
    int start;
    int width;
};

// Calls `bar` with each run of dark dots, found from the edges between
// dots, 32 dots at a time: the edges alternate, a run's start and its end.
// (Dot by dot this was a fifth of a Code 128's layout in WebAssembly: 0.60
// -> 0.26 us, natively 0.45 -> 0.16. Handed straight to the bars in place
// of a vector of runs, and with the text runs kept from label to label, a
// Code 128's LayOut took 6 700 -> 5 500 instructions.)
template <class Bar>
void ForEachDarkRun(const SymbolRow& r, Bar bar) {
    const int end = std::min<int>(r.symbolWidth, RowDots(r));  // the row is whole words
    uint32_t before = 0;  // the last dot of the word before, in bit 0
    int start = 0;
    for (int first = 0; first < end; first += 32) {
        const uint8_t* b = r.image.data() + first / 8;
        uint32_t dots = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                        uint32_t{b[3]} << 24;
        if (end - first < 32) dots &= (uint32_t{1} << (end - first)) - 1;
        uint32_t edges = dots ^ (dots << 1 | before);
        // A run open from the word before ends at this word's first edge.
        if (before != 0 && edges != 0) {
            bar(Run{start, first + __builtin_ctz(edges) - start});
            edges &= edges - 1;
        }
        while (edges != 0) {
            start = first + __builtin_ctz(edges);
            edges &= edges - 1;
            if (edges == 0) break;  // the run goes on into the next word
            bar(Run{start, first + __builtin_ctz(edges) - start});
            edges &= edges - 1;
        }
        before = dots >> 31;
    }
    if (before != 0) bar(Run{start, end - start});
}

const std::string& TextOf(const SymbolRow& r) { return r.text; }

bool IsEanFamily(Shape shape) { return shape != Shape::kLinear && shape != Shape::kPostnet; }

// POSTNET's bar width and pitch in whole dots at `dpi`.
int PostnetBar(int dpi) {
    return std::max(1, static_cast<int>(std::lround(kPostnetBarInches * dpi)));
}
int PostnetPitch(int dpi) {
    return std::max(PostnetBar(dpi) + 1,
                    static_cast<int>(std::lround(dpi / kPostnetBarsPerInch)));
}

// The module of a record in dots: the narrow width, or POSTNET's bar width.
int ModuleOf(Shape shape, const SymbolRow& record, int dpi) {
    return shape == Shape::kPostnet ? PostnetBar(dpi) : record.widthIndex + 2;
}

int DefaultHeight(Shape shape, const SymbologyInfo& symbology, int module, int dpi) {
    switch (shape) {
        case Shape::kLinear: return kLinearHeight * module;
        case Shape::kPostnet: return static_cast<int>(std::lround(kPostnetInches * dpi));
        default: return Gs1BarHeight(symbology, module);
    }
}

// Builds the label of one symbology; every length is in dots.
class Builder {
public:
    Builder(const SymbologyDetail& s, const SymbologyInfo& info, const SymbolRow& base,
            const Options& options, const std::string& humanText, const SymbolRow* upceAddOn)
        : s_(s),
          base_(base),
          upceAddOn_(upceAddOn),
          options_(options),
          humanText_(humanText),
          module_(ModuleOf(s.shape, base, options.dpi)),
          font_(s.shape == Shape::kPostnet ? 4.5 * module_ : kFontModules * module_),
          height_(options.height > 0 ? options.height
                                     : DefaultHeight(s.shape, info, module_, options.dpi)),
          margin_(std::max(2 * module_, 4)),
          top_(margin_),
          capHeight_(OcrBMetrics().digitTop),
          digitWidth_(OcrBMetrics().advance),
          descent_(OcrBMetrics().descent) {
        bearer_ = BearerOf(options, info, base);
        bearerWidth_ = bearer_ == Bearer::kNone ? 0 : kBearerNarrowBars * module_;
        top_ += bearerWidth_;
        const int quietLeft = options.quietZone >= 0 ? options.quietZone : s.quietLeft;
        const int quietRight = options.quietZone >= 0 ? options.quietZone : s.quietRight;
        left_ = quietLeft * module_;
        right_ = quietRight * module_;
        if (bearer_ == Bearer::kFrame) {
            left_ += bearerWidth_;
            right_ += bearerWidth_;
        }
        symbolWidth_ = base.symbolWidth;
        if (s.shape == Shape::kPostnet) {
            const int bars = (base.symbolWidth + kPostnetCorePitch - 1) / kPostnetCorePitch;
            const int pitch = PostnetPitch(options.dpi);
            symbolWidth_ = (bars - 1) * pitch + module_;
        }
        if (upceAddOn_ != nullptr) symbolWidth_ = upceAddOn_->symbolWidth - kUpcEAddOnShift * module_;
        if (options.text) MakeRoomForOutsideDigits();
        if (options.text && HasAddOn())
            addOnTop_ = top_ + static_cast<int>(std::ceil(capHeight_ * font_ + module_));
        else
            addOnTop_ = top_;
    }

    void Build(const SymbolRow* companion, LaidOut& out) {
        Layout& layout = out.layout;
        layout.bars.clear();
        out.caption.clear();
        layout.module = module_;
        const int guardBottom = top_ + height_ + bearerWidth_ +
                                (IsEanFamily(s_.shape) ? Extension() : 0);
        int bottom = guardBottom;
        if (s_.shape == Shape::kPostnet && companion != nullptr)
            AddPostnetBars(layout, *companion);
        else
            AddBars(layout, companion);
        if (options_.text) bottom = std::max(bottom, AddText(layout, out.caption));
        else Caption(out.caption);
        layout.texts.resize(texts_);
        layout.width = left_ + symbolWidth_ + right_;
        AddBearers(layout);
        layout.height = bottom + margin_;
        out.narrowest = narrowest_;
        out.barHeight = height_;
        const int frame = bearer_ == Bearer::kFrame ? bearerWidth_ : 0;
        out.quietLeft = left_ - frame;
        out.quietRight = right_ - frame;
    }

private:
    int Extension() const { return kGuardExtension * module_; }

    // Unset, ITF-14 gets the frame GS1 asks for on cases; other ITF none.
    static Bearer BearerOf(const Options& options, const SymbologyInfo& info,
                           const SymbolRow& row) {
        if (options.bearer) return *options.bearer;
        // The row's text is the symbol's digits, the check digit included.
        return info.protocol == BCD_ITF && row.text.size() == kItf14Digits ? Bearer::kFrame
                                                                            : Bearer::kNone;
    }

    // Bars above and below the symbol across its quiet zones, and for the
    // frame the sides outside them.
    void AddBearers(Layout& layout) const {
        if (bearer_ == Bearer::kNone) return;
        const int above = top_ - bearerWidth_;
        const int below = top_ + height_;
        layout.bars.push_back({0, layout.width, above, top_});
        layout.bars.push_back({0, layout.width, below, below + bearerWidth_});
        if (bearer_ != Bearer::kFrame) return;
        layout.bars.push_back({0, bearerWidth_, top_, below});
        layout.bars.push_back({layout.width - bearerWidth_, bearerWidth_, top_, below});
    }

    bool HasAddOn() const {
        return s_.shape == Shape::kEan13AddOn || s_.shape == Shape::kUpcAAddOn ||
               s_.shape == Shape::kUpcEAddOn;
    }

    // UPC-A's first and last symbol characters reach down with the guards;
    // in the EAN-13 bars of UPC-A with an add-on they are modules 3 to 9
    // and 85 to 91.
    bool UpcAOuterCharacter(const Run& run) const {
        if (s_.shape != Shape::kUpcAAddOn) return false;
        const int m = run.start / module_;
        return (m >= kGuard && m < kGuard + kCharacter) ||
               (m >= kEan13Modules - kGuard - kCharacter && m < kEan13Modules - kGuard);
    }

    void MakeRoomForOutsideDigits() {
        const int leftDigit = static_cast<int>(std::ceil(module_ + digitWidth_ * font_));
        const int upcDigit =
            static_cast<int>(std::ceil(module_ + digitWidth_ * kOutsideDigit * font_));
        switch (s_.shape) {
            case Shape::kEan13:
            case Shape::kEan13AddOn: left_ = std::max(left_, leftDigit); break;
            case Shape::kUpcA:
                left_ = std::max(left_, upcDigit);
                right_ = std::max(right_, upcDigit);
                break;
            // The check digit stands in the gap before the add-on.
            case Shape::kUpcAAddOn:
            case Shape::kUpcEAddOn: left_ = std::max(left_, upcDigit); break;
            case Shape::kUpcE:
                left_ = std::max(left_, upcDigit);
                // The width reaches two modules beyond the end guard already.
                right_ = std::max(right_, upcDigit - 2 * module_);
                break;
            default: break;
        }
    }

    int Shaved(int width) const { return std::max(1, width - options_.barReduction); }

    void AddBar(Layout& layout, const Run& run, int top, int bottom) {
        if (narrowest_ == 0 || run.width < narrowest_) narrowest_ = run.width;
        layout.bars.push_back({left_ + run.start, Shaved(run.width), top, bottom});
    }

    // The EAN/UPC add-on starts 9 modules after the EAN-13 symbol.
    bool InAddOn(const Run& run) const {
        return HasAddOn() && run.start >= kEan13Modules * module_;
    }

    void AddBars(Layout& layout, const SymbolRow* companion) {
        ForEachDarkRun(base_, [&](const Run& run) {
            const bool longer =
                (companion != nullptr && Dark(*companion, run.start)) || UpcAOuterCharacter(run);
            if (InAddOn(run))
                AddBar(layout, run, addOnTop_, top_ + height_ + Extension());
            else
                AddBar(layout, run, top_, top_ + height_ + (longer ? Extension() : 0));
        });
        // UPC-E's add-on: the add-on bars of EAN-13's add-on record, moved left.
        if (upceAddOn_ == nullptr) return;
        ForEachDarkRun(*upceAddOn_, [&](const Run& run) {
            if (run.start >= kEan13Modules * module_)
                AddBar(layout, {run.start - kUpcEAddOnShift * module_, run.width}, addOnTop_,
                       top_ + height_ + Extension());
        });
    }

    // The companion row holds every bar; the tall ones are dark in the base row.
    void AddPostnetBars(Layout& layout, const SymbolRow& companion) {
        const int shortTop =
            top_ + height_ - static_cast<int>(std::lround(kPostnetShort * height_));
        const int pitch = PostnetPitch(options_.dpi);
        ForEachDarkRun(companion, [&](const Run& run) {
            AddBar(layout, {run.start / kPostnetCorePitch * pitch, module_},
                   Dark(base_, run.start) ? top_ : shortTop, top_ + height_);
        });
    }

    double X(double modules) const { return left_ + modules * module_; }

    // The next text run of the layout: one left from the layout before, its
    // string's memory kept, or a new one. Build cuts the runs left over.
    TextRun& NextText(Layout& layout) const {
        if (texts_ == layout.texts.size()) layout.texts.emplace_back();
        return layout.texts[texts_++];
    }

    // A run at its place; the caller sets its text.
    TextRun& PutText(Layout& layout, double centreX, double baseline, double size,
                     double maxWidth) const {
        TextRun& run = NextText(layout);
        run.centreX = centreX;
        run.baseline = baseline;
        run.size = size;
        run.maxWidth = maxWidth;
        return run;
    }

    void AddDigit(Layout& layout, char digit, double centreModules, double baseline,
                  double size) const {
        PutText(layout, X(centreModules), baseline, size, static_cast<double>(kCharacter * module_))
            .text.assign(1, digit);
    }

    // The digits under the symbol characters `first` to `first + count - 1`
    // of the text, starting at module `from`.
    void AddDigitsUnder(Layout& layout, const std::string& text, size_t first, size_t count,
                        int from, int pitch, double baseline) const {
        for (size_t k = 0; k < count && first + k < text.size(); ++k)
            AddDigit(layout, text[first + k], from + static_cast<double>(k) * pitch + 3.5,
                     baseline, font_);
    }

    // Centre of a digit left of the start guard or right of the end, in modules.
    double OutsideLeft(double size) const {
        return -1.0 - digitWidth_ * size / 2 / module_;
    }
    double OutsideRight(int modules, double size) const {
        return modules + 1.0 + digitWidth_ * size / 2 / module_;
    }

    // The caption alone, for a label without text.
    void Caption(std::string& caption) const {
        KIVBCD_PER_THREAD Layout scratch;
        AddText(scratch, caption);
        texts_ = 0;
    }

    // Adds the text runs and returns the lowest y they reach.
    int AddText(Layout& layout, std::string& caption) const {
        const std::string& text = TextOf(base_);
        const double underBars = top_ + height_ + 0.5 * module_ + capHeight_ * font_;
        const double small = kOutsideDigit * font_;
        switch (s_.shape) {
            case Shape::kEan13:
            case Shape::kEan13AddOn:
                if (!text.empty()) AddDigit(layout, text[0], OutsideLeft(font_), underBars, font_);
                AddDigitsUnder(layout, text, 1, 6, kGuard, kCharacter, underBars);
                AddDigitsUnder(layout, text, 7, 6, kEan13RightHalf, kCharacter, underBars);
                Group(text, {1, 6, 6}, caption);
                if (s_.shape == Shape::kEan13AddOn)
                    AddAddOn(layout, text, kAddOnFirstCharacter, caption);
                break;
            case Shape::kUpcA: AddUpcA(layout, text, underBars, caption); break;
            case Shape::kUpcAAddOn: {
                // The record's text: the leading 0, UPC-A's 12 digits, the add-on.
                const std::string upc = text.size() >= 13 ? text.substr(1, 12) : std::string();
                AddUpcA(layout, upc, underBars, caption);
                AddAddOn(layout, text, kAddOnFirstCharacter, caption);
                break;
            }
            case Shape::kUpcE:
            case Shape::kUpcEAddOn:
                if (text.size() >= 8) {
                    AddDigit(layout, text[0], OutsideLeft(small), underBars, small);
                    AddDigitsUnder(layout, text, 1, 6, kGuard, kCharacter, underBars);
                    AddDigit(layout, text[7], OutsideRight(kUpcEModules, small), underBars,
                             small);
                }
                Group(text, {1, 6, 1}, caption);
                if (upceAddOn_ != nullptr)
                    AddAddOn(layout, TextOf(*upceAddOn_),
                             kAddOnFirstCharacter - kUpcEAddOnShift, caption);
                break;
            case Shape::kEan8:
                AddDigitsUnder(layout, text, 0, 4, kGuard, kCharacter, underBars);
                AddDigitsUnder(layout, text, 4, 4, kEan8RightHalf, kCharacter, underBars);
                Group(text, {4, 4}, caption);
                break;
            case Shape::kLinear:
            case Shape::kPostnet: {
                const double baseline =
                    top_ + height_ + bearerWidth_ + 0.3 * font_ + capHeight_ * font_;
                if (humanText_.empty()) PrintableText(text, caption);
                else caption = humanText_;
                const double span = symbolWidth_ + left_ + right_ - 2.0 * module_;
                PutText(layout, left_ + symbolWidth_ / 2.0, baseline, font_, std::max(span, 1.0))
                    .text = caption;
                return static_cast<int>(std::ceil(baseline + descent_ * font_));
            }
        }
        return static_cast<int>(std::ceil(underBars + descent_ * font_));
    }

    // UPC-A's 12 digits: the first and the last smaller, outside the guards.
    void AddUpcA(Layout& layout, const std::string& text, double underBars,
                 std::string& caption) const {
        const double small = kOutsideDigit * font_;
        if (text.size() >= 12) {
            AddDigit(layout, text[0], OutsideLeft(small), underBars, small);
            AddDigitsUnder(layout, text, 1, 5, kGuard + kCharacter, kCharacter, underBars);
            AddDigitsUnder(layout, text, 6, 5, kEan13RightHalf, kCharacter, underBars);
            AddDigit(layout, text[11], OutsideRight(kEan13Modules, small), underBars, small);
        }
        Group(text, {1, 5, 5, 1}, caption);
    }

    // The add-on's digits above its bars, from the add-on record's 14th
    // character; the first add-on character at module `from`.
    void AddAddOn(Layout& layout, const std::string& text, int from, std::string& caption) const {
        const double above = top_ + capHeight_ * font_;
        const std::string addOn = text.size() > 13 ? text.substr(13) : std::string();
        AddDigitsUnder(layout, addOn, 0, addOn.size(), from, kAddOnPitch, above);
        caption.append(1, ' ').append(addOn);
    }

    // The text cut into groups of the given sizes, separated by spaces.
    static void Group(std::string_view text, std::initializer_list<size_t> sizes,
                      std::string& grouped) {
        grouped.clear();
        size_t at = 0;
        for (const size_t size : sizes) {
            if (at >= text.size()) break;
            if (!grouped.empty()) grouped += ' ';
            grouped += text.substr(at, size);
            at += size;
        }
    }

    const SymbologyDetail& s_;
    const SymbolRow& base_;
    const SymbolRow* upceAddOn_;
    const Options& options_;
    const std::string& humanText_;
    int module_;
    double font_;
    int height_;
    int margin_;
    int top_;
    int left_ = 0;
    int right_ = 0;
    int symbolWidth_ = 0;  // dots from the first bar to the end of the last
    Bearer bearer_ = Bearer::kNone;
    int bearerWidth_ = 0;
    int addOnTop_ = 0;
    int narrowest_ = 0;
    mutable size_t texts_ = 0;  // the text runs of the layout so far
    // Of the font size: the height of the digits, the advance of every
    // character, and the depth below the baseline.
    const double capHeight_;
    const double digitWidth_;
    const double descent_;
};

}  // namespace

void LayOut(const SymbologyInfo& symbology, const SymbolRow& base, const SymbolRow* companion,
            const Options& options, const std::string& humanText, LaidOut& out,
            const SymbolRow* upceAddOn) {
    Builder(DetailOf(symbology), symbology, base, options, humanText, upceAddOn)
        .Build(companion, out);
}

}  // namespace kivbcd::label
