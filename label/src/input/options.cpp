// The option table and everything read from it: the names in the four
// spellings, the values as text and as typed values, and the rules of the
// options as a whole.
#include "input/options.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>

#include "input/utf8.h"
#include "kivbcd.h"
#include "write/print/print.h"

namespace kivbcd::label {

namespace {

constexpr int kWidthIndexHighest = 200;
constexpr int kLargestLabelDots = 32000;
constexpr int kLargestLabelMm = 2000;
constexpr int kLargestModuleMm = 100;

// How an option is stored and when options filled in by hand have it.
struct Entry {
    OptionInfo info;
    // Options filled in by hand "have" an option whose field is not at its
    // default; SetOption's `given` bits say it for the others.
    bool (*held)(const Options&);
};

constexpr unsigned kEscPosOnly = FormatBit(Format::kEscPos);

// The order is the tool's help. The names of a row are one option's in the
// four front ends: the tool and the service (dashes), Python (underscores),
// JavaScript (camel case); a static_assert below checks that they agree.
constexpr Entry kEntries[] = {
    {{"width-index", "width_index", "widthIndex", OptionType::kInt, 0, kWidthIndexHighest,
      "0 to 200", "N", AppliesTo::kWidth, kEveryFormat, "the module", "1 (3 dots)",
      "the module (narrow element) of N + 2 dots"},
     [](const Options& o) { return o.widthIndex.has_value(); }},
    {{"narrow", "narrow", "narrow", OptionType::kInt, 2, kWidthIndexHighest + 2, "2 to 202", "DOTS",
      AppliesTo::kWidth, kEveryFormat, "the module", "3", "the module (narrow element) in dots"},
     [](const Options&) { return false; }},  // held as width-index
    {{"module-mm", "module_mm", "moduleMm", OptionType::kDecimal, 0, kLargestModuleMm,
      "millimetres above 0 and up to 100, such as 0.33", "MM", AppliesTo::kWidth, kEveryFormat,
      "the module", "none",
      "the module in millimetres, rounded to whole dots at the dpi (at least 2)"},
     [](const Options& o) { return o.moduleMm != 0; }},
    {{"ratio", "ratio", "ratio", OptionType::kChoice, 1, 3, "5:2, 2:1 or 3:1", "R",
      AppliesTo::kRatio, kEveryFormat, nullptr, "3:1", "wide to narrow"},
     [](const Options& o) { return o.ratio.has_value(); }},
    {{"check", "check", "check", OptionType::kFlag, 0, 1, "true or false", "", AppliesTo::kCheck,
      kEveryFormat, nullptr, "off", "add the optional check character"},
     [](const Options& o) { return o.check; }},
    {{"escapes", "escapes", "escapes", OptionType::kFlag, 0, 1, "true or false", "",
      AppliesTo::kEscapes, kEveryFormat, nullptr, "off",
      "\\F1..\\F4 in the data are FNC1..FNC4, \\xHH the character U+00HH, \\t \\n \\r "
      "\\e \\G TAB, LF, CR, ESC and GS, \\\\ a backslash"},
     [](const Options& o) { return o.escapes; }},
    {{"gs1-nocheck", "gs1_nocheck", "gs1Nocheck", OptionType::kFlag, 0, 1, "true or false", "",
      AppliesTo::kGs1, kEveryFormat, nullptr, "off",
      "check GS1 element strings' lengths and characters only, not check digits, dates, codes"},
     [](const Options& o) { return o.gs1NoCheck; }},
    {{"full-ascii", "full_ascii", "fullAscii", OptionType::kFlag, 0, 1, "true or false", "",
      AppliesTo::kCode39, kEveryFormat, nullptr, "off",
      "every ASCII character, as the pairs of full ASCII"},
     [](const Options& o) { return o.fullAscii; }},
    {{"bearer", "bearer", "bearer", OptionType::kChoice, 0, 0, "frame, bars or none", "B",
      AppliesTo::kItf, kEveryFormat, nullptr,
      "frame for ITF-14 (14 digits with the check digit), none for other ITF",
      "ITF's bearer bars, twice the narrow bar wide: a frame, bars above and below, or none"},
     [](const Options& o) { return o.bearer.has_value(); }},
    {{"height", "height", "height", OptionType::kInt, 1, 10000, "1 to 10000", "DOTS",
      AppliesTo::kAll, kEveryFormat, nullptr, "the symbology's own",
      "height of the bars (the shorter ones where there are two)"},
     [](const Options& o) { return o.height != 0; }},
    {{"quiet-zone", "quiet_zone", "quietZone", OptionType::kInt, 0, 100, "0 to 100", "M",
      AppliesTo::kAll, kEveryFormat, nullptr, "the symbology's own",
      "light margin of M modules left and right"},
     [](const Options& o) { return o.quietZone != -1; }},
    {{"text", "text", "text", OptionType::kFlag, 0, 1, "true or false", "", AppliesTo::kAll,
      kEveryFormat, "the text", "on", "the human-readable characters"},
     [](const Options&) { return false; }},  // either value is a label's own
    {{"no-text", "no_text", "noText", OptionType::kFlag, 0, 1, "true or false", "",
      AppliesTo::kAll, kEveryFormat, "the text", "off", "no human-readable characters"},
     [](const Options&) { return false; }},
    {{"bar-reduction", "bar_reduction", "barReduction", OptionType::kInt, 0, 1000, "0 to 1000", "D",
      AppliesTo::kAll, kEveryFormat, nullptr, "0", "make every bar D dots narrower, against ink spread"},
     [](const Options& o) { return o.barReduction != 0; }},
    {{"compliant", "compliant", "compliant", OptionType::kFlag, 0, 1, "true or false", "",
      AppliesTo::kAll, kEveryFormat, nullptr, "off",
      "refuse a label outside GS1's table of sizes for its symbology, rather than warn"},
     [](const Options& o) { return o.compliant; }},
    {{"dpi", "dpi", "dpi", OptionType::kInt, 10, 10000, "10 to 10000", "N", AppliesTo::kAll,
      kEveryFormat, nullptr, "203",
      "printer resolution: the size of SVG, PDF and jobs, the PNG's stated resolution"},
     [](const Options& o) { return o.dpi != 203; }},
    {{"rotate", "rotate", "rotate", OptionType::kInt, 0, 270, "0, 90, 180 or 270", "D",
      AppliesTo::kAll, kEveryFormat, nullptr, "0", "turn the whole label D degrees clockwise"},
     [](const Options& o) { return o.rotate != 0; }},
    {{"scale", "scale", "scale", OptionType::kInt, 1, 64, "1 to 64", "N", AppliesTo::kAll,
      kPictureFormats, nullptr, "1", "N x N pixels a dot"},
     [](const Options& o) { return o.scale != 1; }},
    {{"fg", "fg", "fg", OptionType::kColour, 0, 0, "a colour as RRGGBB or #RRGGBB", "RRGGBB",
      AppliesTo::kAll, kColourFormats, nullptr, "000000 (black)", "the colour of the bars and text"},
     [](const Options& o) { return o.foreground != 0x000000; }},
    {{"bg", "bg", "bg", OptionType::kColour, 0, 0, "a colour as RRGGBB or #RRGGBB, or transparent",
      "RRGGBB", AppliesTo::kAll, kColourFormats, nullptr, "FFFFFF (white)",
      "the colour of the ground, or transparent"},
     [](const Options& o) { return o.background != std::optional<uint32_t>(0xFFFFFF); }},
    {{"printer", "printer", "printer", OptionType::kChoice, 0, 0, "zpl, epl, tspl or escpos", "P",
      AppliesTo::kAll, kJobFormats, nullptr, "none",
      "the printer's language, for a job whose destination does not tell it"},
     [](const Options& o) { return o.print.printer.has_value(); }},
    {{"label", "label", "label", OptionType::kSize, 1, kLargestLabelDots,
      "WxH in dots (406x203) or millimetres (50x25mm), up to 32000 dots or 2000 mm", "WxH[mm]",
      AppliesTo::kAll, kJobFormats, nullptr, "the symbol's own size and the origin",
      "the printer's label"},
     [](const Options& o) {
         const PrintOptions& p = o.print;
         return p.labelWidth != 0 || p.labelHeight != 0 || p.labelWidthMm != 0 ||
                p.labelHeightMm != 0;
     }},
    {{"origin", "origin", "origin", OptionType::kPoint, 0, kLargestLabelDots,
      "X,Y in whole dots from 0 to 32000", "X,Y", AppliesTo::kAll, kJobFormats, nullptr, "0,0",
      "the symbol's top left corner on the label, in dots"},
     [](const Options& o) { return o.print.originX != 0 || o.print.originY != 0; }},
    {{"copies", "copies", "copies", OptionType::kInt, 1, print::kMostCopies, "1 to 65535", "N",
      AppliesTo::kAll, kJobFormats, nullptr, "1", "print N labels"},
     [](const Options& o) { return o.print.copies != 1; }},
    {{"cut", "cut", "cut", OptionType::kFlag, 0, 1, "true or false", "", AppliesTo::kAll,
      kEscPosOnly, nullptr, "off", "cut the paper after each label"},
     [](const Options& o) { return o.print.cut; }},
};

constexpr size_t kCount = std::size(kEntries);
static_assert(kCount <= 64, "Options::given has one bit an option");

// The table's OptionInfo parts side by side, for OptionTable() and for the
// pointers of Error::option.
constexpr std::array<OptionInfo, kCount> kOptions = [] {
    std::array<OptionInfo, kCount> infos{};
    for (size_t i = 0; i < kCount; ++i) infos[i] = kEntries[i].info;
    return infos;
}();

// The three spellings of a row agree: dashes, underscores, camel case.
constexpr bool SpellingsAgree(const OptionInfo& o) {
    const char* p = o.python;
    const char* j = o.javascript;
    for (const char* d = o.name; *d != '\0'; ++d) {
        if (*d == '-') {
            ++d;
            if (*d < 'a' || *d > 'z' || *p++ != '_' || *p++ != *d || *j++ != *d - 'a' + 'A')
                return false;
            continue;
        }
        if (*p++ != *d || *j++ != *d) return false;
    }
    return *p == '\0' && *j == '\0';
}

constexpr bool AllSpellingsAgree() {
    for (const OptionInfo& o : kOptions)
        if (!SpellingsAgree(o)) return false;
    return true;
}
static_assert(AllSpellingsAgree(), "each row's Python and JavaScript names are its name respelled");

// The entry of a name the code below asks for. A name not in the table
// stops the compilation where it is a constant (the switch's cases, the
// static_asserts), since the throw cannot be evaluated at compile time.
constexpr size_t IndexOf(std::string_view name) {
    for (size_t i = 0; i < kCount; ++i)
        if (name == kOptions[i].name) return i;
    throw std::logic_error("no such option in the table");
}
static_assert(IndexOf("width-index") == 0 && IndexOf("narrow") == 1 && IndexOf("module-mm") == 2,
              "the module's options first, so that a message names them in that order");

// An entry by its name, found at compile time (a template argument is a
// constant): Render's checks name a dozen options, and looking them up by
// name at run time cost about half a microsecond a label.
template <size_t I>
const OptionInfo& InfoAt() {
    return kOptions[I];
}
size_t IndexOf(const OptionInfo& option) { return static_cast<size_t>(&option - kOptions.data()); }

uint64_t Bit(const OptionInfo& option) { return uint64_t{1} << IndexOf(option); }

Error OptionError(const OptionInfo& option, std::string message) {
    Error e{ErrorKind::kOption, std::move(message), 0};
    e.option = &option;
    return e;
}

Error Takes(const OptionInfo& option) {
    switch (option.type) {
        case OptionType::kFlag: return OptionError(option, "takes true or false");
        case OptionType::kInt:
            if (IndexOf(option) == IndexOf("rotate")) return OptionError(option, "takes 0, 90, 180 or 270");
            return OptionError(option, std::string("takes a whole number from ") + option.values);
        default: return OptionError(option, std::string("takes ") + option.values);
    }
}

Error WrongType(const OptionInfo& option) {
    Error e = Takes(option);
    e.wrongType = true;
    return e;
}

std::optional<int> RatioCode(std::string_view ratio) {
    if (ratio == "5:2" || ratio == "1") return 1;
    if (ratio == "2:1" || ratio == "2") return 2;
    if (ratio == "3:1" || ratio == "3") return 3;
    return std::nullopt;
}

// Six hex digits, # before them or not.
std::optional<uint32_t> ParseRgb(std::string_view text) {
    if (!text.empty() && text[0] == '#') text.remove_prefix(1);
    if (text.size() != 6) return std::nullopt;
    uint32_t rgb = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) return std::nullopt;
        rgb = rgb << 4 | static_cast<uint32_t>(digit);
    }
    return rgb;
}

bool IsRightAngle(long long degrees) {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
}

bool IsPrinterLanguage(Format f) { return (FormatBit(f) & kJobFormats) != 0; }

// A number as people type it: digits with at most one decimal point; no
// sign, no exponent, no locale.
std::optional<double> ParseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    double value = 0, scale = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (scale > 0) scale /= 10;
            value = scale > 0 ? value + (c - '0') * scale : value * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return digits ? std::optional<double>(value) : std::nullopt;
}

// "406x203" in dots or "50x25mm" (also "50.8x25.4 mm") in millimetres.
bool SetLabel(PrintOptions& print, std::string_view value) {
    std::string_view size = value;
    const bool mm = size.size() > 2 && size.substr(size.size() - 2) == "mm";
    if (mm) {
        size.remove_suffix(2);
        if (!size.empty() && size.back() == ' ') size.remove_suffix(1);
    }
    const size_t x = size.find('x');
    if (x == std::string_view::npos) return false;
    const std::string_view w = size.substr(0, x), h = size.substr(x + 1);
    if (mm) {
        const std::optional<double> width = ParseDecimal(w), height = ParseDecimal(h);
        if (!width || !height || *width <= 0 || *height <= 0 || *width > kLargestLabelMm ||
            *height > kLargestLabelMm)
            return false;
        print.labelWidth = print.labelHeight = 0;
        print.labelWidthMm = *width;
        print.labelHeightMm = *height;
    } else {
        const std::optional<int> width = ParseInt(w, 1, kLargestLabelDots),
                                 height = ParseInt(h, 1, kLargestLabelDots);
        if (!width || !height) return false;
        print.labelWidth = *width;
        print.labelHeight = *height;
        print.labelWidthMm = print.labelHeightMm = 0;
    }
    return true;
}

bool SetOrigin(PrintOptions& print, std::string_view value) {
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return false;
    const std::optional<int> x = ParseInt(value.substr(0, comma), 0, kLargestLabelDots);
    const std::optional<int> y = ParseInt(value.substr(comma + 1), 0, kLargestLabelDots);
    if (!x || !y) return false;
    print.originX = *x;
    print.originY = *y;
    return true;
}

// A value of the option's own type into the options; false when outside
// its range. The value has been turned into that type by then.
bool Store(Options& o, size_t index, const OptionValue& value) {
    const auto number = [&] { return std::get<long long>(value); };
    const auto flag = [&] { return std::get<bool>(value); };
    const auto text = [&] { return std::get<std::string_view>(value); };
    const OptionInfo& info = kOptions[index];
    const auto inRange = [&](long long v) { return v >= info.low && v <= info.high; };
    switch (index) {
        case IndexOf("width-index"):
            if (!inRange(number())) return false;
            o.widthIndex = static_cast<int>(number());
            return true;
        case IndexOf("narrow"):
            if (!inRange(number())) return false;
            o.widthIndex = static_cast<int>(number()) - 2;
            return true;
        case IndexOf("module-mm"): {
            const double mm = std::get<double>(value);
            if (!(mm > 0 && mm <= kLargestModuleMm)) return false;
            o.moduleMm = mm;
            return true;
        }
        case IndexOf("ratio"): {
            const std::optional<int> code =
                std::holds_alternative<long long>(value)
                    ? (inRange(number()) ? std::optional<int>(static_cast<int>(number())) : std::nullopt)
                    : RatioCode(text());
            if (!code) return false;
            o.ratio = *code;
            return true;
        }
        case IndexOf("check"): o.check = flag(); return true;
        case IndexOf("escapes"): o.escapes = flag(); return true;
        case IndexOf("gs1-nocheck"): o.gs1NoCheck = flag(); return true;
        case IndexOf("full-ascii"): o.fullAscii = flag(); return true;
        case IndexOf("text"): o.text = flag(); return true;
        case IndexOf("no-text"): o.text = !flag(); return true;
        case IndexOf("cut"): o.print.cut = flag(); return true;
        case IndexOf("rotate"):
            if (!IsRightAngle(number())) return false;
            o.rotate = static_cast<int>(number());
            return true;
        case IndexOf("printer"): {
            const std::optional<Format> format = FormatFromName(text());
            if (!format || !IsPrinterLanguage(*format)) return false;
            o.print.printer = format;
            return true;
        }
        case IndexOf("compliant"): o.compliant = flag(); return true;
        case IndexOf("bearer"):
            if (text() == "frame") o.bearer = Bearer::kFrame;
            else if (text() == "bars") o.bearer = Bearer::kBars;
            else if (text() == "none") o.bearer = Bearer::kNone;
            else return false;
            return true;
        case IndexOf("fg"):
        case IndexOf("bg"): {
            if (index == IndexOf("bg") && text() == "transparent") {
                o.background = std::nullopt;
                return true;
            }
            const std::optional<uint32_t> rgb = ParseRgb(text());
            if (!rgb) return false;
            if (index == IndexOf("fg")) o.foreground = *rgb;
            else o.background = *rgb;
            return true;
        }
        case IndexOf("label"): return SetLabel(o.print, text());
        case IndexOf("origin"): return SetOrigin(o.print, text());
        default: break;
    }
    // The plain whole numbers.
    if (!inRange(number())) return false;
    const int v = static_cast<int>(number());
    switch (index) {
        case IndexOf("height"): o.height = v; break;
        case IndexOf("quiet-zone"): o.quietZone = v; break;
        case IndexOf("bar-reduction"): o.barReduction = v; break;
        case IndexOf("dpi"): o.dpi = v; break;
        case IndexOf("scale"): o.scale = v; break;
        case IndexOf("copies"): o.print.copies = v; break;
        default: return false;
    }
    return true;
}

// The value as the option's own type: text read as the type says.
std::optional<OptionValue> FromText(const OptionInfo& info, std::string_view text) {
    switch (info.type) {
        case OptionType::kFlag: {
            const std::optional<bool> on = ParseFlag(text);
            if (!on) return std::nullopt;
            return OptionValue(*on);
        }
        case OptionType::kInt: {
            // Digits only; more than 9 of them is outside every range.
            if (text.empty() || text.size() > 9) return std::nullopt;
            long long v = 0;
            for (const char c : text) {
                if (c < '0' || c > '9') return std::nullopt;
                v = v * 10 + (c - '0');
            }
            return OptionValue(v);
        }
        case OptionType::kDecimal: {
            const std::optional<double> mm = ParseDecimal(text);
            if (!mm) return std::nullopt;
            return OptionValue(*mm);
        }
        default: return OptionValue(text);
    }
}

// The value as the option's own type, or nullopt for a type it does not
// take: whole numbers are decimals too, and ratio takes its code.
std::optional<OptionValue> FromTyped(const OptionInfo& info, const OptionValue& value) {
    switch (info.type) {
        case OptionType::kFlag:
            if (std::holds_alternative<bool>(value)) return value;
            return std::nullopt;
        case OptionType::kInt:
            if (std::holds_alternative<long long>(value)) return value;
            return std::nullopt;
        case OptionType::kDecimal:
            if (const long long* v = std::get_if<long long>(&value))
                return OptionValue(static_cast<double>(*v));
            if (std::holds_alternative<double>(value)) return value;
            return std::nullopt;
        case OptionType::kChoice:
            if (std::holds_alternative<std::string_view>(value)) return value;
            if (IndexOf(info) == IndexOf("ratio") && std::holds_alternative<long long>(value))
                return value;
            return std::nullopt;
        default:
            if (std::holds_alternative<std::string_view>(value)) return value;
            return std::nullopt;
    }
}

// The option given before that sets what `info` sets, or nullptr.
const OptionInfo* Clash(const OptionInfo& info, uint64_t given) {
    if (info.sets == nullptr) return nullptr;
    for (size_t i = 0; i < kCount; ++i)
        if (i != IndexOf(info) && (given >> i & 1) != 0 && kOptions[i].sets != nullptr &&
            std::string_view(kOptions[i].sets) == info.sets)
            return &kOptions[i];
    return nullptr;
}

Error ClashError(const OptionInfo& first, const OptionInfo& second) {
    // Named in the table's order, whichever came first.
    const bool inOrder = IndexOf(first) < IndexOf(second);
    Error e = OptionError(inOrder ? first : second,
                          std::string("both set ") + first.sets + "; give one");
    e.other = inOrder ? &second : &first;
    return e;
}

std::optional<Error> Set(Options& options, const OptionInfo& info, const OptionValue& value) {
    if (const OptionInfo* before = Clash(info, options.given)) return ClashError(*before, info);
    if (!Store(options, IndexOf(info), value)) return Takes(info);
    options.given |= Bit(info);
    return std::nullopt;
}

bool Has(const Options& options, size_t index) {
    return (options.given >> index & 1) != 0 || kEntries[index].held(options);
}

}  // namespace

std::optional<int> ParseInt(std::string_view text, int low, int high) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return std::nullopt;
    return static_cast<int>(v);
}

std::optional<bool> ParseFlag(std::string_view text) {
    if (text.empty() || text == "1" || text == "true") return true;
    if (text == "0" || text == "false") return false;
    return std::nullopt;
}

std::span<const OptionInfo> OptionTable() { return kOptions; }

const OptionInfo* FindOption(std::string_view name, Spelling spelling) {
    if (spelling == Spelling::kTool) {
        if (name.substr(0, 2) != "--") return nullptr;
        name.remove_prefix(2);
    }
    for (const OptionInfo& o : kOptions) {
        const char* own = spelling == Spelling::kPython       ? o.python
                          : spelling == Spelling::kJavaScript ? o.javascript
                                                              : o.name;
        if (name == own) return &o;
    }
    return nullptr;
}

std::string OptionName(const OptionInfo& option, Spelling spelling) {
    switch (spelling) {
        case Spelling::kTool: return std::string("--") + option.name;
        case Spelling::kPython: return option.python;
        case Spelling::kJavaScript: return option.javascript;
        default: return option.name;
    }
}

bool IsGiven(const Options& options, const OptionInfo& option) { return Has(options, IndexOf(option)); }

bool AppliesTo(const OptionInfo& option, const SymbologyInfo& s) {
    switch (option.symbologies) {
        case AppliesTo::kWidth: return s.width;
        case AppliesTo::kRatio: return s.ratio;
        case AppliesTo::kCheck: return s.check;
        case AppliesTo::kEscapes: return s.escapes;
        case AppliesTo::kGs1: return s.protocol == BCD_EAN128;
        case AppliesTo::kCode39: return s.protocol == BCD_CODE39;
        case AppliesTo::kItf: return s.protocol == BCD_ITF || s.protocol == BCD_ITF_SUM;
        default: return true;
    }
}

bool AppliesTo(const OptionInfo& option, Format format) {
    return (option.formats & FormatBit(format)) != 0;
}

std::string FormatsInWords(unsigned formats) {
    if (formats == kJobFormats) return "printer jobs (zpl, epl, tspl, escpos)";
    std::string words;
    int count = 0;
    for (unsigned f = 0; f < 8; ++f)
        if ((formats >> f & 1) != 0) ++count;
    int done = 0;
    for (unsigned f = 0; f < 8; ++f) {
        if ((formats >> f & 1) == 0) continue;
        if (done > 0) words += done + 1 == count ? " and " : ", ";
        words += FormatName(static_cast<Format>(f));
        ++done;
    }
    return words;
}

std::string Describe(const Error& error, Spelling spelling) {
    if (error.option == nullptr) return error.message;
    const std::string name = OptionName(*error.option, spelling);
    if (error.other != nullptr)
        return name + " and " + OptionName(*error.other, spelling) + " " + error.message;
    // An option's own refusal reads as a sentence about it; any other error
    // that concerns an option names it after the reason.
    if (error.kind == ErrorKind::kOption) return name + " " + error.message;
    return error.message + " (" + name + ")";
}

std::optional<Error> SetOption(Options& options, std::string_view name, std::string_view value) {
    const OptionInfo* info = FindOption(name);
    if (info == nullptr) {
        return Error{ErrorKind::kOption, "unknown option '" + QuoteName(name) + "'", 0};
    }
    const std::optional<OptionValue> typed = FromText(*info, value);
    if (!typed) return Takes(*info);
    return Set(options, *info, *typed);
}

std::optional<Error> SetOption(Options& options, const OptionInfo& option, const OptionValue& value) {
    const std::optional<OptionValue> typed = FromTyped(option, value);
    if (!typed) return WrongType(option);
    // Text for an option of a number kind is refused above; a NUL in text
    // is a character no value of the table holds, so it is refused as any
    // other wrong character is.
    return Set(options, option, *typed);
}

namespace {

// Options filled in by hand, each within its range of the table.
std::optional<Error> CheckRanges(const Options& o) {
    const auto outside = [](long long v, const OptionInfo& option) {
        return v < option.low || v > option.high;
    };
    const OptionInfo& widthIndex = InfoAt<IndexOf("width-index")>();
    const OptionInfo& ratio = InfoAt<IndexOf("ratio")>();
    const OptionInfo& height = InfoAt<IndexOf("height")>();
    const OptionInfo& quietZone = InfoAt<IndexOf("quiet-zone")>();
    const OptionInfo& barReduction = InfoAt<IndexOf("bar-reduction")>();
    const OptionInfo& dpi = InfoAt<IndexOf("dpi")>();
    const OptionInfo& scale = InfoAt<IndexOf("scale")>();
    const OptionInfo& moduleMm = InfoAt<IndexOf("module-mm")>();
    const OptionInfo& copies = InfoAt<IndexOf("copies")>();
    const OptionInfo& origin = InfoAt<IndexOf("origin")>();
    const OptionInfo& label = InfoAt<IndexOf("label")>();
    if (o.widthIndex && outside(*o.widthIndex, widthIndex)) return Takes(widthIndex);
    if (o.ratio && outside(*o.ratio, ratio)) return Takes(ratio);
    if (!IsRightAngle(o.rotate)) return Takes(InfoAt<IndexOf("rotate")>());
    // 0 height and -1 quiet zone are the symbology's own.
    if (o.height != 0 && outside(o.height, height)) return Takes(height);
    if (o.quietZone != -1 && outside(o.quietZone, quietZone)) return Takes(quietZone);
    if (outside(o.barReduction, barReduction)) return Takes(barReduction);
    if (outside(o.dpi, dpi)) return Takes(dpi);
    if (outside(o.scale, scale)) return Takes(scale);
    if (!(o.moduleMm == 0 || (o.moduleMm > 0 && o.moduleMm <= moduleMm.high))) return Takes(moduleMm);
    const PrintOptions& p = o.print;
    if (outside(p.copies, copies)) return Takes(copies);
    if (outside(p.originX, origin) || outside(p.originY, origin)) return Takes(origin);
    // 0 dots: the label's own size.
    if ((p.labelWidth != 0 && outside(p.labelWidth, label)) ||
        (p.labelHeight != 0 && outside(p.labelHeight, label)) ||
        !(p.labelWidthMm >= 0 && p.labelWidthMm <= kLargestLabelMm) ||
        !(p.labelHeightMm >= 0 && p.labelHeightMm <= kLargestLabelMm))
        return Takes(label);
    if (p.printer && !IsPrinterLanguage(*p.printer)) return Takes(InfoAt<IndexOf("printer")>());
    if (o.foreground > 0xFFFFFF) return Takes(InfoAt<IndexOf("fg")>());
    if (o.background && *o.background > 0xFFFFFF) return Takes(InfoAt<IndexOf("bg")>());
    return std::nullopt;
}

}  // namespace

std::optional<Error> CheckFormat(const Options& options, Format format) {
    for (size_t i = 0; i < kCount; ++i) {
        if (!Has(options, i) || AppliesTo(kOptions[i], format)) continue;
        return OptionError(kOptions[i], std::string("does not apply to ") + FormatName(format) +
                                            ": it is for " + FormatsInWords(kOptions[i].formats));
    }
    const std::optional<Format> printer = options.print.printer;
    if (printer && *printer != format)
        return OptionError(InfoAt<IndexOf("printer")>(), std::string(FormatName(*printer)) +
                                                " does not match the format " + FormatName(format));
    return std::nullopt;
}

std::optional<Error> CheckOptions(const SymbologyInfo& symbology, const Options& options,
                                  std::optional<Format> format) {
    if (auto error = CheckRanges(options)) return error;
    // Two options of one thing set by hand (SetOption refuses them as they come).
    if (options.moduleMm != 0 && options.widthIndex && (options.given & Bit(InfoAt<IndexOf("module-mm")>())) == 0)
        return ClashError(InfoAt<IndexOf("width-index")>(), InfoAt<IndexOf("module-mm")>());
    for (size_t i = 0; i < kCount; ++i) {
        if (!Has(options, i)) continue;
        if ((options.given >> i & 1) != 0)
            if (const OptionInfo* before = Clash(kOptions[i], options.given & ~Bit(kOptions[i])))
                return ClashError(*before, kOptions[i]);
        if (!AppliesTo(kOptions[i], symbology))
            return OptionError(kOptions[i], std::string("does not apply to ") + symbology.name);
    }
    if (format) return CheckFormat(options, *format);
    return std::nullopt;
}

}  // namespace kivbcd::label
