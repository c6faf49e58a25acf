#include "layout/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input/input.h"
#include "input/symbology.h"
#include "layout/per_thread.h"
#include "layout/text.h"

namespace kivbcd::label {

namespace {


// Proportions in modules, after the usual EAN/UPC label: bar heights of
// 69 modules (55 for EAN-8), guard bars 5 modules longer, digits in a font
// of 9 modules.
constexpr int kEanHeight = 69;
constexpr int kEan8Height = 55;
constexpr int kLinearHeight = 50;
constexpr int kGuardExtension = 5;
constexpr double kFontModules = 9.0;
constexpr double kOutsideDigit = 0.75;   // UPC digits outside the guards are smaller
// POSTNET: tall bars 1/8 inch, short bars 40 % of them.
constexpr double kPostnetInches = 0.125;
constexpr double kPostnetShort = 0.4;
constexpr int kPostnetPitch = 4;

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

int RowDots(const SymbolRow& r) { return static_cast<int>(8 * r.image.size()); }

bool Dark(const SymbolRow& r, int k) {
    return k >= 0 && k < RowDots(r) && ((r.image[static_cast<size_t>(k / 8)] >> (k % 8)) & 1) != 0;
}

struct Run {
    int start;
    int width;
};

// The runs from the edges between dots, 32 dots at a time: a dot unlike the
// one before it starts a run or ends one. (Dot by dot this was a fifth of a
// Code 128's layout in WebAssembly: 0.60 -> 0.26 us, natively 0.45 -> 0.16.)
// Into the thread's own vector, which keeps its memory.
const std::vector<Run>& DarkRuns(const SymbolRow& r) {
    KIVBCD_PER_THREAD std::vector<Run> runs;
    runs.clear();
    const int end = std::min<int>(r.symbolWidth, RowDots(r));  // the row is whole words
    uint32_t before = 0;  // the last dot of the word before, in bit 0
    int start = 0;
    for (int first = 0; first < end; first += 32) {
        const uint8_t* b = r.image.data() + first / 8;
        uint32_t dots = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                        uint32_t{b[3]} << 24;
        if (end - first < 32) dots &= (uint32_t{1} << (end - first)) - 1;
        for (uint32_t edges = dots ^ (dots << 1 | before); edges != 0; edges &= edges - 1) {
            const int k = __builtin_ctz(edges);
            if (((dots >> k) & 1) != 0)
                start = first + k;
            else
                runs.push_back({start, first + k - start});
        }
        before = dots >> 31;
    }
    if (before != 0) runs.push_back({start, end - start});
    return runs;
}

const std::string& TextOf(const SymbolRow& r) { return r.text; }

bool IsEanFamily(Shape shape) { return shape != Shape::kLinear && shape != Shape::kPostnet; }

// The module of a record in dots: the narrow width, or POSTNET's bar pitch
// of 4 dots.
int ModuleOf(Shape shape, const SymbolRow& record) {
    return shape == Shape::kPostnet ? kPostnetPitch : record.widthIndex + 2;
}

int DefaultHeight(Shape shape, int module, int dpi) {
    switch (shape) {
        case Shape::kLinear: return kLinearHeight * module;
        case Shape::kEan8: return kEan8Height * module;
        case Shape::kPostnet: return static_cast<int>(std::lround(kPostnetInches * dpi));
        default: return kEanHeight * module;
    }
}

// Builds the label of one symbology; every length is in dots.
class Builder {
public:
    Builder(const SymbologyDetail& s, const SymbolRow& base, const Options& options,
            const std::string& humanText)
        : s_(s),
          base_(base),
          options_(options),
          humanText_(humanText),
          module_(ModuleOf(s.shape, base)),
          font_(s.shape == Shape::kPostnet ? 4.5 * kPostnetPitch : kFontModules * module_),
          height_(options.height > 0 ? options.height
                                     : DefaultHeight(s.shape, module_, options.dpi)),
          margin_(std::max(2 * module_, 4)),
          top_(margin_),
          capHeight_(OcrBMetrics().digitTop),
          digitWidth_(OcrBMetrics().advance),
          descent_(OcrBMetrics().descent) {
        const int quietLeft = options.quietZone >= 0 ? options.quietZone : s.quietLeft;
        const int quietRight = options.quietZone >= 0 ? options.quietZone : s.quietRight;
        left_ = quietLeft * module_;
        right_ = quietRight * module_;
        if (options.text) MakeRoomForOutsideDigits();
        if (options.text && s.shape == Shape::kEan13AddOn)
            addOnTop_ = top_ + static_cast<int>(std::ceil(capHeight_ * font_ + module_));
        else
            addOnTop_ = top_;
    }

    void Build(const SymbolRow* companion, LaidOut& out) {
        Layout& layout = out.layout;
        layout.bars.clear();
        layout.texts.clear();
        out.caption.clear();
        layout.module = module_;
        const int guardBottom = top_ + height_ + (IsEanFamily(s_.shape) ? Extension() : 0);
        int bottom = guardBottom;
        if (s_.shape == Shape::kPostnet && companion != nullptr)
            AddPostnetBars(layout, *companion);
        else
            AddBars(layout, companion);
        if (options_.text) bottom = std::max(bottom, AddText(layout, out.caption));
        else Caption(out.caption);
        layout.width = left_ + base_.symbolWidth + right_;
        layout.height = bottom + margin_;
        out.narrowest = narrowest_;
    }

private:
    int Extension() const { return kGuardExtension * module_; }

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
        return s_.shape == Shape::kEan13AddOn && run.start >= kEan13Modules * module_;
    }

    void AddBars(Layout& layout, const SymbolRow* companion) {
        const std::vector<Run>& runs = DarkRuns(base_);
        layout.bars.reserve(layout.bars.size() + runs.size());
        for (const Run& run : runs) {
            const bool longer = companion != nullptr && Dark(*companion, run.start);
            if (InAddOn(run))
                AddBar(layout, run, addOnTop_, top_ + height_ + Extension());
            else
                AddBar(layout, run, top_, top_ + height_ + (longer ? Extension() : 0));
        }
    }

    // The companion row holds every bar; the tall ones are dark in the base row.
    void AddPostnetBars(Layout& layout, const SymbolRow& companion) {
        const int shortTop =
            top_ + height_ - static_cast<int>(std::lround(kPostnetShort * height_));
        const std::vector<Run>& runs = DarkRuns(companion);
        layout.bars.reserve(layout.bars.size() + runs.size());
        for (const Run& run : runs)
            AddBar(layout, run, Dark(base_, run.start) ? top_ : shortTop, top_ + height_);
    }

    double X(double modules) const { return left_ + modules * module_; }

    void AddDigit(Layout& layout, char digit, double centreModules, double baseline,
                  double size) const {
        layout.texts.push_back({std::string(1, digit), X(centreModules), baseline, size,
                                 static_cast<double>(kCharacter * module_)});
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
        Layout scratch;
        AddText(scratch, caption);
    }

    // Adds the text runs and returns the lowest y they reach.
    int AddText(Layout& layout, std::string& caption) const {
        const std::string text = TextOf(base_);
        const double underBars = top_ + height_ + 0.5 * module_ + capHeight_ * font_;
        const double small = kOutsideDigit * font_;
        switch (s_.shape) {
            case Shape::kEan13:
            case Shape::kEan13AddOn:
                if (!text.empty()) AddDigit(layout, text[0], OutsideLeft(font_), underBars, font_);
                AddDigitsUnder(layout, text, 1, 6, kGuard, kCharacter, underBars);
                AddDigitsUnder(layout, text, 7, 6, kEan13RightHalf, kCharacter, underBars);
                caption = Group(text, {1, 6, 6});
                if (s_.shape == Shape::kEan13AddOn) {
                    const double above = top_ + capHeight_ * font_;
                    const std::string addOn = text.size() > 13 ? text.substr(13) : std::string();
                    AddDigitsUnder(layout, addOn, 0, addOn.size(), kAddOnFirstCharacter,
                                   kAddOnPitch, above);
                    caption.append(1, ' ').append(addOn);
                }
                break;
            case Shape::kUpcA:
                if (text.size() >= 12) {
                    AddDigit(layout, text[0], OutsideLeft(small), underBars, small);
                    AddDigitsUnder(layout, text, 1, 5, kGuard + kCharacter, kCharacter,
                                   underBars);
                    AddDigitsUnder(layout, text, 6, 5, kEan13RightHalf, kCharacter, underBars);
                    AddDigit(layout, text[11], OutsideRight(kEan13Modules, small), underBars,
                             small);
                }
                caption = Group(text, {1, 5, 5, 1});
                break;
            case Shape::kUpcE:
                if (text.size() >= 8) {
                    AddDigit(layout, text[0], OutsideLeft(small), underBars, small);
                    AddDigitsUnder(layout, text, 1, 6, kGuard, kCharacter, underBars);
                    AddDigit(layout, text[7], OutsideRight(kUpcEModules, small), underBars,
                             small);
                }
                caption = Group(text, {1, 6, 1});
                break;
            case Shape::kEan8:
                AddDigitsUnder(layout, text, 0, 4, kGuard, kCharacter, underBars);
                AddDigitsUnder(layout, text, 4, 4, kEan8RightHalf, kCharacter, underBars);
                caption = Group(text, {4, 4});
                break;
            case Shape::kLinear:
            case Shape::kPostnet: {
                const double baseline = top_ + height_ + 0.3 * font_ + capHeight_ * font_;
                caption =
                    humanText_.empty() ? PrintableText(text) : humanText_;
                const double span = base_.symbolWidth + left_ + right_ - 2.0 * module_;
                layout.texts.push_back({caption, left_ + base_.symbolWidth / 2.0,
                                         baseline, font_, std::max(span, 1.0)});
                return static_cast<int>(std::ceil(baseline + descent_ * font_));
            }
        }
        return static_cast<int>(std::ceil(underBars + descent_ * font_));
    }

    // The text cut into groups of the given sizes, separated by spaces.
    static std::string Group(const std::string& text, std::initializer_list<size_t> sizes) {
        std::string grouped;
        size_t at = 0;
        for (const size_t size : sizes) {
            if (at >= text.size()) break;
            if (!grouped.empty()) grouped += ' ';
            grouped += text.substr(at, size);
            at += size;
        }
        return grouped;
    }

    const SymbologyDetail& s_;
    const SymbolRow& base_;
    const Options& options_;
    const std::string& humanText_;
    int module_;
    double font_;
    int height_;
    int margin_;
    int top_;
    int left_ = 0;
    int right_ = 0;
    int addOnTop_ = 0;
    int narrowest_ = 0;
    // Of the font size: the height of the digits, the advance of every
    // character, and the depth below the baseline.
    const double capHeight_;
    const double digitWidth_;
    const double descent_;
};

}  // namespace

void LayOut(const SymbologyInfo& symbology, const SymbolRow& base, const SymbolRow* companion,
            const Options& options, const std::string& humanText, LaidOut& out) {
    Builder(DetailOf(symbology), base, options, humanText).Build(companion, out);
}

}  // namespace kivbcd::label
