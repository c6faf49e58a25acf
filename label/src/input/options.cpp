#include "input/options.h"

#include <string>

#include "write/print/print_options.h"
#include "kivbcd.h"

namespace kivbcd::label {

namespace {

// A whole-number option and the values it takes.
struct Range {
    const char* name;
    int low;
    int high;
    int Options::*field;
};

constexpr Range kRanges[] = {
    {"height", 1, 10000, &Options::height},
    {"quiet-zone", 0, 100, &Options::quietZone},
    {"bar-reduction", 0, 1000, &Options::barReduction},
    {"dpi", 10, 10000, &Options::dpi},
    {"scale", 1, 64, &Options::scale},
};

constexpr int kWidthIndexHighest = 200;

Error OptionError(std::string message) {
    return Error{ErrorKind::kOption, std::move(message), 0};
}

Error TakesNumber(const char* name, int low, int high) {
    return OptionError(std::string(name) + " takes a whole number from " + std::to_string(low) +
                       " to " + std::to_string(high));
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

bool IsRightAngle(int degrees) {
    return degrees == 0 || degrees == 90 || degrees == 180 || degrees == 270;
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

std::optional<Error> SetOption(Options& options, std::string_view name, std::string_view value) {
    const std::string option(name);
    auto flag = [&](bool& field, bool meaning) -> std::optional<Error> {
        const std::optional<bool> on = ParseFlag(value);
        if (!on) return OptionError(option + " takes 1, 0, true or false");
        field = *on == meaning;
        return std::nullopt;
    };
    if (auto handled = print::SetPrintOption(options, name, value)) return *std::move(handled);
    if (name == "check") return flag(options.check, true);
    if (name == "escapes") return flag(options.escapes, true);
    if (name == "gs1-nocheck") return flag(options.gs1NoCheck, true);
    if (name == "full-ascii") return flag(options.fullAscii, true);
    if (name == "text") return flag(options.text, true);
    if (name == "compliant") return flag(options.compliant, true);
    if (name == "fg" || name == "bg") {
        const std::optional<uint32_t> rgb = ParseRgb(value);
        if (name == "bg" && value == "transparent") options.background = std::nullopt;
        else if (!rgb) return OptionError(option + " takes a colour as RRGGBB or #RRGGBB" +
                                          (name == "bg" ? " or transparent" : ""));
        else if (name == "fg") options.foreground = *rgb;
        else options.background = *rgb;
        return std::nullopt;
    }
    if (name == "bearer") {
        if (value == "frame") options.bearer = Bearer::kFrame;
        else if (value == "bars") options.bearer = Bearer::kBars;
        else if (value == "none") options.bearer = Bearer::kNone;
        else return OptionError("bearer takes frame, bars or none");
        return std::nullopt;
    }
    if (name == "no-text") return flag(options.text, false);
    if (name == "width-index") {
        const std::optional<int> v = ParseInt(value, 0, kWidthIndexHighest);
        if (!v) return TakesNumber("width-index", 0, kWidthIndexHighest);
        options.widthIndex = *v;
        return std::nullopt;
    }
    if (name == "narrow") {
        const std::optional<int> v = ParseInt(value, 2, kWidthIndexHighest + 2);
        if (!v) return TakesNumber("narrow", 2, kWidthIndexHighest + 2);
        options.widthIndex = *v - 2;
        return std::nullopt;
    }
    if (name == "ratio") {
        const std::optional<int> v = RatioCode(value);
        if (!v) return OptionError("ratio takes 5:2, 2:1 or 3:1");
        options.ratio = *v;
        return std::nullopt;
    }
    if (name == "rotate") {
        const std::optional<int> v = ParseInt(value, 0, 270);
        if (!v || !IsRightAngle(*v)) return OptionError("rotate takes 0, 90, 180 or 270");
        options.rotate = *v;
        return std::nullopt;
    }
    for (const Range& r : kRanges) {
        if (name != r.name) continue;
        const std::optional<int> v = ParseInt(value, r.low, r.high);
        if (!v) return TakesNumber(r.name, r.low, r.high);
        options.*r.field = *v;
        return std::nullopt;
    }
    return OptionError("unknown option '" + option + "'");
}

std::optional<Error> CheckRanges(const Options& options) {
    if (options.widthIndex && (*options.widthIndex < 0 || *options.widthIndex > kWidthIndexHighest))
        return TakesNumber("width-index", 0, kWidthIndexHighest);
    if (options.ratio && (*options.ratio < 1 || *options.ratio > 3))
        return OptionError("ratio takes 5:2, 2:1 or 3:1");
    if (!IsRightAngle(options.rotate)) return OptionError("rotate takes 0, 90, 180 or 270");
    if (options.foreground > 0xFFFFFF || (options.background && *options.background > 0xFFFFFF))
        return OptionError("fg and bg take a colour of 0xRRGGBB");
    for (const Range& r : kRanges) {
        const int v = options.*r.field;
        // 0 height and -1 quiet zone are the symbology's own.
        const bool own = (r.field == &Options::height && v == 0) ||
                         (r.field == &Options::quietZone && v == -1);
        if (!own && (v < r.low || v > r.high)) return TakesNumber(r.name, r.low, r.high);
    }
    return std::nullopt;
}

std::optional<Error> CheckApplies(const SymbologyInfo& s, const Options& options) {
    auto notFor = [&](const char* option) {
        return OptionError(std::string(option) + " does not apply to " + s.name);
    };
    if (options.widthIndex && !s.width) return notFor("width-index");
    if (options.ratio && !s.ratio) return notFor("ratio");
    if (options.check && !s.check) return notFor("check");
    if (options.escapes && !s.escapes) return notFor("escapes");
    if (options.gs1NoCheck && s.protocol != BCD_EAN128) return notFor("gs1-nocheck");
    if (options.fullAscii && s.protocol != BCD_CODE39) return notFor("full-ascii");
    if (options.bearer && s.protocol != BCD_ITF && s.protocol != BCD_ITF_SUM) return notFor("bearer");
    return std::nullopt;
}

}  // namespace kivbcd::label
