#include "layout/layout.h"

#include <algorithm>
#include <array>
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

// The 64 dots of the row from dot `first` (a multiple of 64), those from
// `end` on cleared. The row is whole 32-bit words: its last may stand alone.
uint64_t WordAt(const SymbolRow& r, int first, int end) {
    const auto at = static_cast<size_t>(first / 8);
    const uint8_t* b = r.image.data() + at;
    const auto half = [](const uint8_t* h) {
        return uint64_t{h[0]} | uint64_t{h[1]} << 8 | uint64_t{h[2]} << 16 | uint64_t{h[3]} << 24;
    };
    uint64_t dots = half(b);
    if (at + 8 <= r.image.size()) dots |= half(b + 4) << 32;
    if (end - first < 64) dots &= (uint64_t{1} << (end - first)) - 1;
    return dots;
}

int RowEnd(const SymbolRow& r) {
    return std::min<int>(r.symbolWidth, RowDots(r));  // the row is whole words
}

// How the runs of dark dots of a symbol's row become bars: at the dot of
// the row's dot 0, shaved by the bar reduction; those that start at or
// after `addOnStart` the add-on's, those dark in the companion row (or UPC-A
// outer characters) down with the guards, the others short. Runs that
// start before `from` are left out.
struct SymbolBars {
    int left;
    int from;
    int reduction;
    int top;
    int shortBottom;
    int longBottom;
    int addOnTop;
    int addOnStart;
    std::array<int, 2> outer;
    unsigned outerDots;
    int narrowest = INT32_MAX;  // of the runs before reduction

    // Writes the bar of a run at `out`; returns 1 when it is taken, else 0.
    int Put(Bar* out, int start, int width, bool tall) {
        const bool longer = tall || static_cast<unsigned>(start - outer[0]) < outerDots ||
                            static_cast<unsigned>(start - outer[1]) < outerDots;
        const bool addOn = start >= addOnStart;
        *out = Bar{left + start, std::max(1, width - reduction), addOn ? addOnTop : top,
                   addOn || longer ? longBottom : shortBottom};
        const bool taken = start >= from;
        if (taken) narrowest = std::min(narrowest, width);
        return taken ? 1 : 0;
    }
};

// POSTNET's bars: the companion row holds every bar, 4 dots every 8, and
// the tall ones are dark in the base row; each is set at the printer's
// pitch and bar width.
struct PostnetBars {
    int left;
    int pitch;
    int module;
    int reduction;
    int top;
    int shortTop;
    int bottom;
    int narrowest = INT32_MAX;

    int Put(Bar* out, int start, int, bool tall) {
        *out = Bar{left + start / kPostnetCorePitch * pitch, std::max(1, module - reduction),
                   tall ? top : shortTop, bottom};
        narrowest = std::min(narrowest, module);
        return 1;
    }
};

// The bars of the runs of dark dots of `row` by `rule`, written from `out`
// on (room for RowEnd(row) / 2 + 1 of them); returns the end of those
// taken. A run is tall when its first dot is dark in `tall`, a row of whole
// words too (nullptr: none is). The runs are found from the edges between
// dots, 64 dots at a time: the edges alternate, a run's start and its end.
// (Dot by dot this was a fifth of a Code 128's layout in WebAssembly: 0.60
// -> 0.26 us, natively 0.45 -> 0.16. Each bar made as its run ends, its
// tall dot taken from the word at hand, 64 dots a word: a Code 128's
// LayOut took 5 200 -> 4 600 instructions against a list of runs made into
// bars after, 32 dots a word.)
template <class Rule>
Bar* RowBars(const SymbolRow& row, const SymbolRow* tall, Rule& given, Bar* out) {
    // A copy of its own, which the compiler keeps in registers: the bars
    // written might be the rule's fields for all it knows (read through
    // the reference, a Code 128's LayOut took 5 100 instructions, 4 800 so).
    Rule rule = given;
    const int end = RowEnd(row);
    const int tallEnd = tall != nullptr ? RowDots(*tall) : 0;
    uint64_t before = 0;  // the last dot of the word before, in bit 0
    int start = 0;
    bool startTall = false;
    for (int first = 0; first < end; first += 64) {
        const uint64_t dots = WordAt(row, first, end);
        const uint64_t talls = first < tallEnd ? WordAt(*tall, first, tallEnd) : 0;
        uint64_t edges = dots ^ (dots << 1 | before);
        // A run open from the word before ends at this word's first edge.
        if (before != 0 && edges != 0) {
            out += rule.Put(out, start, first + __builtin_ctzll(edges) - start, startTall);
            edges &= edges - 1;
        }
        while (edges != 0) {
            const int bit = __builtin_ctzll(edges);
            start = first + bit;
            startTall = ((talls >> bit) & 1) != 0;
            edges &= edges - 1;
            if (edges == 0) break;  // the run goes on into the next word
            out += rule.Put(out, start, first + __builtin_ctzll(edges) - start, startTall);
            edges &= edges - 1;
        }
        before = dots >> 63;
    }
    if (before != 0) out += rule.Put(out, start, end - start, startTall);
    given = rule;
    return out;
}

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

// Where a character of the human-readable text comes from: the base row's
// text at an index, after it the UPC-E add-on row's (an index past the
// base's), or, for the one run of the linear symbologies, the caption.
constexpr size_t kCaptionText = SIZE_MAX;
// A space between the caption's groups.
constexpr size_t kSpace = SIZE_MAX;

// All of a label's layout but its bars and the characters of its text:
// what its symbology, its options and the sizes of its rows make of it.
// Labels alike in those (the same symbology and options, data of the same
// length) share it, so a thread keeps the last one made and lays out the
// next such label by its bars and characters only (with the bars made as
// below, an EAN-13's LayOut took 3 900 -> 2 900 instructions, an ITF-14's
// 3 300 -> 2 800).
struct Frame {
    struct Key {
        const SymbologyInfo* symbology = nullptr;
        int widthIndex = 0;
        int symbolWidth = 0;
        size_t textSize = 0;
        bool companion = false;
        bool upceAddOn = false;
        int upceAddOnWidth = 0;
        size_t upceAddOnTextSize = 0;
        int dpi = 0;
        int height = 0;
        int quietZone = 0;
        bool text = false;
        std::optional<Bearer> bearer;
        bool operator==(const Key&) const = default;
    };
    // A text run at its place, its characters from `source`.
    struct Place {
        double centreX;
        double baseline;
        double size;
        double maxWidth;
        size_t source;  // an index into the rows' texts, or kCaptionText
    };

    bool valid = false;
    Key key;
    int module = 0;
    int barHeight = 0;
    int left = 0;  // the dot of the row's dot 0
    int top = 0;
    int shortBottom = 0;  // of the bars, and of those reaching down with the guards
    int longBottom = 0;
    int addOnTop = 0;
    int addOnStart = 0;  // the first dot of the add-on's bars in the base row
    // UPC-A's first and last symbol characters in the EAN-13 bars of UPC-A
    // with an add-on, as dots of the base row: the first dot of each and
    // how many (none for the others).
    std::array<int, 2> outer{};
    unsigned outerDots = 0;
    int upceAddOnShift = 0;  // dots the add-on row's add-on bars move left
    int postnetPitch = 0;
    int postnetShortTop = 0;
    int width = 0;
    int height = 0;
    int quietLeft = 0;
    int quietRight = 0;
    std::vector<Bar> bearers;
    std::vector<Place> places;
    // The caption's characters from the rows' texts (kSpace a space), or
    // for the linear symbologies the row's printable text or the human text.
    std::vector<size_t> caption;
    bool linearCaption = false;
};

// Works out the frame of one symbology; every length is in dots.
class FrameMaker {
public:
    FrameMaker(const SymbologyDetail& s, const SymbologyInfo& info, const SymbolRow& base,
               const Options& options, const SymbolRow* upceAddOn, Frame& frame)
        : s_(s),
          base_(base),
          upceAddOn_(upceAddOn),
          options_(options),
          frame_(frame),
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

    void Make() {
        Frame& f = frame_;
        f.bearers.clear();
        f.places.clear();
        f.caption.clear();
        f.module = module_;
        f.barHeight = height_;
        f.left = left_;
        f.top = top_;
        f.shortBottom = top_ + height_;
        f.longBottom = top_ + height_ + Extension();
        f.addOnTop = addOnTop_;
        f.addOnStart = HasAddOn() ? kEan13Modules * module_ : INT32_MAX;
        f.outer = {kGuard * module_, (kEan13Modules - kGuard - kCharacter) * module_};
        f.outerDots = s_.shape == Shape::kUpcAAddOn ? kCharacter * module_ : 0;
        f.upceAddOnShift = kUpcEAddOnShift * module_;
        f.postnetPitch = PostnetPitch(options_.dpi);
        f.postnetShortTop = top_ + height_ - static_cast<int>(std::lround(kPostnetShort * height_));
        const int guardBottom = top_ + height_ + bearerWidth_ +
                                (IsEanFamily(s_.shape) ? Extension() : 0);
        int bottom = guardBottom;
        f.linearCaption = s_.shape == Shape::kLinear || s_.shape == Shape::kPostnet;
        const int textBottom = AddText();
        if (options_.text) bottom = std::max(bottom, textBottom);
        else f.places.clear();
        f.width = left_ + symbolWidth_ + right_;
        AddBearers();
        f.height = bottom + margin_;
        const int frame = bearer_ == Bearer::kFrame ? bearerWidth_ : 0;
        f.quietLeft = left_ - frame;
        f.quietRight = right_ - frame;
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
    void AddBearers() const {
        if (bearer_ == Bearer::kNone) return;
        std::vector<Bar>& bars = frame_.bearers;
        const int width = frame_.width;
        const int above = top_ - bearerWidth_;
        const int below = top_ + height_;
        bars.push_back({0, width, above, top_});
        bars.push_back({0, width, below, below + bearerWidth_});
        if (bearer_ != Bearer::kFrame) return;
        bars.push_back({0, bearerWidth_, top_, below});
        bars.push_back({width - bearerWidth_, bearerWidth_, top_, below});
    }

    bool HasAddOn() const {
        return s_.shape == Shape::kEan13AddOn || s_.shape == Shape::kUpcAAddOn ||
               s_.shape == Shape::kUpcEAddOn;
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

    double X(double modules) const { return left_ + modules * module_; }

    void Put(double centreX, double baseline, double size, double maxWidth, size_t source) const {
        frame_.places.push_back({centreX, baseline, size, maxWidth, source});
    }

    void AddDigit(size_t source, double centreModules, double baseline, double size) const {
        Put(X(centreModules), baseline, size, static_cast<double>(kCharacter * module_), source);
    }

    // The digits under the symbol characters `first` to `first + count - 1`
    // of a text of `size` characters that starts at `source` of the rows'
    // texts, the first at module `from`.
    void AddDigitsUnder(size_t source, size_t size, size_t first, size_t count, int from,
                        int pitch, double baseline) const {
        for (size_t k = 0; k < count && first + k < size; ++k)
            AddDigit(source + first + k, from + static_cast<double>(k) * pitch + 3.5, baseline,
                     font_);
    }

    // Centre of a digit left of the start guard or right of the end, in modules.
    double OutsideLeft(double size) const {
        return -1.0 - digitWidth_ * size / 2 / module_;
    }
    double OutsideRight(int modules, double size) const {
        return modules + 1.0 + digitWidth_ * size / 2 / module_;
    }

    // Adds the text runs and the caption's characters, and returns the
    // lowest y the runs reach.
    int AddText() const {
        const size_t size = base_.text.size();
        const double underBars = top_ + height_ + 0.5 * module_ + capHeight_ * font_;
        const double small = kOutsideDigit * font_;
        switch (s_.shape) {
            case Shape::kEan13:
            case Shape::kEan13AddOn:
                if (size != 0) AddDigit(0, OutsideLeft(font_), underBars, font_);
                AddDigitsUnder(0, size, 1, 6, kGuard, kCharacter, underBars);
                AddDigitsUnder(0, size, 7, 6, kEan13RightHalf, kCharacter, underBars);
                Group(0, size, {1, 6, 6});
                if (s_.shape == Shape::kEan13AddOn) AddAddOn(0, size, kAddOnFirstCharacter);
                break;
            case Shape::kUpcA: AddUpcA(0, size, underBars); break;
            case Shape::kUpcAAddOn:
                // The record's text: the leading 0, UPC-A's 12 digits, the add-on.
                if (size >= 13) AddUpcA(1, 12, underBars);
                else AddUpcA(0, 0, underBars);
                AddAddOn(0, size, kAddOnFirstCharacter);
                break;
            case Shape::kUpcE:
            case Shape::kUpcEAddOn:
                if (size >= 8) {
                    AddDigit(0, OutsideLeft(small), underBars, small);
                    AddDigitsUnder(0, size, 1, 6, kGuard, kCharacter, underBars);
                    AddDigit(7, OutsideRight(kUpcEModules, small), underBars, small);
                }
                Group(0, size, {1, 6, 1});
                // The add-on row's text follows the base row's.
                if (upceAddOn_ != nullptr)
                    AddAddOn(size, upceAddOn_->text.size(),
                             kAddOnFirstCharacter - kUpcEAddOnShift);
                break;
            case Shape::kEan8:
                AddDigitsUnder(0, size, 0, 4, kGuard, kCharacter, underBars);
                AddDigitsUnder(0, size, 4, 4, kEan8RightHalf, kCharacter, underBars);
                Group(0, size, {4, 4});
                break;
            case Shape::kLinear:
            case Shape::kPostnet: {
                const double baseline =
                    top_ + height_ + bearerWidth_ + 0.3 * font_ + capHeight_ * font_;
                const double span = symbolWidth_ + left_ + right_ - 2.0 * module_;
                Put(left_ + symbolWidth_ / 2.0, baseline, font_, std::max(span, 1.0),
                    kCaptionText);
                return static_cast<int>(std::ceil(baseline + descent_ * font_));
            }
        }
        return static_cast<int>(std::ceil(underBars + descent_ * font_));
    }

    // UPC-A's 12 digits, from `source` of a text of `size` (12, or 0 for
    // none): the first and the last smaller, outside the guards.
    void AddUpcA(size_t source, size_t size, double underBars) const {
        const double small = kOutsideDigit * font_;
        if (size >= 12) {
            AddDigit(source, OutsideLeft(small), underBars, small);
            AddDigitsUnder(source, size, 1, 5, kGuard + kCharacter, kCharacter, underBars);
            AddDigitsUnder(source, size, 6, 5, kEan13RightHalf, kCharacter, underBars);
            AddDigit(source + 11, OutsideRight(kEan13Modules, small), underBars, small);
        }
        Group(source, size, {1, 5, 5, 1});
    }

    // The add-on's digits above its bars, from the 14th character of the
    // add-on record's text (at `source`, `size` characters); the first
    // add-on character at module `from`. The caption gets a space and them.
    void AddAddOn(size_t source, size_t size, int from) const {
        const double above = top_ + capHeight_ * font_;
        const size_t digits = size > 13 ? size - 13 : 0;
        AddDigitsUnder(source + 13, digits, 0, digits, from, kAddOnPitch, above);
        frame_.caption.push_back(kSpace);
        for (size_t k = 0; k < digits; ++k) frame_.caption.push_back(source + 13 + k);
    }

    // The caption's characters: a text of `size` at `source` cut into
    // groups of the given sizes, separated by spaces.
    void Group(size_t source, size_t size, std::initializer_list<size_t> sizes) const {
        std::vector<size_t>& caption = frame_.caption;
        caption.clear();
        size_t at = 0;
        for (const size_t group : sizes) {
            if (at >= size) break;
            if (!caption.empty()) caption.push_back(kSpace);
            for (size_t k = at; k < std::min(size, at + group); ++k) caption.push_back(source + k);
            at += group;
        }
    }

    const SymbologyDetail& s_;
    const SymbolRow& base_;
    const SymbolRow* upceAddOn_;
    const Options& options_;
    Frame& frame_;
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
    // Of the font size: the height of the digits, the advance of every
    // character, and the depth below the baseline.
    const double capHeight_;
    const double digitWidth_;
    const double descent_;
};

// One character as a run's text, in the memory the string has.
void SetText(std::string& text, char c) {
    if (text.size() != 1) text.assign(1, c);
    else text[0] = c;
}

// Room for the bars of a row.
size_t MostBars(const SymbolRow& row) { return static_cast<size_t>(RowEnd(row)) / 2 + 1; }

// The bars of the label from its rows and frame, into `bars` (which keeps
// its memory); returns the narrowest before bar reduction. The bars are
// written into the thread's own array, which has room for any, and copied
// over.
int AddBars(const Frame& f, const SymbolRow& base, const SymbolRow* companion,
            const SymbolRow* upceAddOn, bool postnet, int reduction, std::vector<Bar>& bars) {
    KIVBCD_PER_THREAD std::vector<Bar> made;
    const size_t most = MostBars(base) + (companion != nullptr ? MostBars(*companion) : 0) +
                        (upceAddOn != nullptr ? MostBars(*upceAddOn) : 0) + f.bearers.size();
    if (made.size() < most) made.resize(most);
    Bar* out = made.data();
    int narrowest = 0;
    if (postnet && companion != nullptr) {
        PostnetBars rule{f.left, f.postnetPitch, f.module, reduction,
                         f.top, f.postnetShortTop, f.shortBottom};
        out = RowBars(*companion, &base, rule, out);
        narrowest = rule.narrowest;
    } else {
        SymbolBars rule{f.left,       0,          reduction, f.top,   f.shortBottom, f.longBottom,
                        f.addOnTop,   f.addOnStart, f.outer,  f.outerDots};
        out = RowBars(base, companion, rule, out);
        // UPC-E's add-on: the add-on bars of EAN-13's add-on record, moved left.
        if (upceAddOn != nullptr) {
            rule.left -= f.upceAddOnShift;
            rule.from = rule.addOnStart = kEan13Modules * f.module;
            rule.outerDots = 0;
            out = RowBars(*upceAddOn, nullptr, rule, out);
        }
        narrowest = rule.narrowest;
    }
    out = std::copy(f.bearers.begin(), f.bearers.end(), out);
    bars.assign(made.data(), out);
    return narrowest == INT32_MAX ? 0 : narrowest;
}

}  // namespace

void LayOut(const SymbologyInfo& symbology, const SymbolRow& base, const SymbolRow* companion,
            const Options& options, const std::string& humanText, LaidOut& out,
            const SymbolRow* upceAddOn) {
    const SymbologyDetail& detail = DetailOf(symbology);
    const Frame::Key key{&symbology,
                         base.widthIndex,
                         base.symbolWidth,
                         base.text.size(),
                         companion != nullptr,
                         upceAddOn != nullptr,
                         upceAddOn != nullptr ? upceAddOn->symbolWidth : 0,
                         upceAddOn != nullptr ? upceAddOn->text.size() : 0,
                         options.dpi,
                         options.height,
                         options.quietZone,
                         options.text,
                         options.bearer};
    KIVBCD_PER_THREAD Frame frame;
    if (!frame.valid || !(frame.key == key)) {
        frame.valid = false;  // until it is whole: making it may throw
        FrameMaker(detail, symbology, base, options, upceAddOn, frame).Make();
        frame.key = key;
        frame.valid = true;
    }

    Layout& layout = out.layout;
    layout.module = frame.module;
    layout.width = frame.width;
    layout.height = frame.height;
    out.narrowest = AddBars(frame, base, companion, upceAddOn, detail.shape == Shape::kPostnet,
                            options.barReduction, layout.bars);
    out.barHeight = frame.barHeight;
    out.quietLeft = frame.quietLeft;
    out.quietRight = frame.quietRight;

    // The characters: the base row's text, then the UPC-E add-on row's.
    const std::string& text = base.text;
    const size_t baseSize = text.size();
    const auto character = [&](size_t source) {
        return source < baseSize ? text[source] : upceAddOn->text[source - baseSize];
    };
    std::string& caption = out.caption;
    if (frame.linearCaption) {
        if (humanText.empty()) PrintableText(text, caption);
        else caption = humanText;
    } else {
        caption.resize(frame.caption.size());
        for (size_t i = 0; i < caption.size(); ++i) {
            const size_t source = frame.caption[i];
            caption[i] = source == kSpace ? ' ' : character(source);
        }
    }
    layout.texts.resize(frame.places.size());
    for (size_t i = 0; i < frame.places.size(); ++i) {
        const Frame::Place& place = frame.places[i];
        TextRun& run = layout.texts[i];
        run.centreX = place.centreX;
        run.baseline = place.baseline;
        run.size = place.size;
        run.maxWidth = place.maxWidth;
        if (place.source == kCaptionText) run.text = caption;
        else SetText(run.text, character(place.source));
    }
}

}  // namespace kivbcd::label
