#include "write/print/print_options.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "input/options.h"
#include "write/print/print.h"

namespace kivbcd::label::print {

namespace {

constexpr int kLargestLabelDots = 32000;
constexpr double kLargestLabelMm = 2000;

Error OptionError(std::string message) { return Error{ErrorKind::kOption, std::move(message), 0}; }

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

int Dots(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

// "406x203" in dots or "50x25mm" (also "50.8x25.4 mm") in millimetres.
std::optional<Error> SetLabel(PrintOptions& print, std::string_view value) {
    const Error wrong = OptionError("label takes WxH in dots (406x203) or millimetres (50x25mm), "
                                    "up to " + std::to_string(kLargestLabelDots) + " dots or " +
                                    std::to_string(static_cast<int>(kLargestLabelMm)) + " mm");
    std::string_view size = value;
    const bool mm = size.size() > 2 && size.substr(size.size() - 2) == "mm";
    if (mm) {
        size.remove_suffix(2);
        if (!size.empty() && size.back() == ' ') size.remove_suffix(1);
    }
    const size_t x = size.find('x');
    if (x == std::string_view::npos) return wrong;
    const std::string_view w = size.substr(0, x), h = size.substr(x + 1);
    if (mm) {
        const std::optional<double> width = ParseDecimal(w), height = ParseDecimal(h);
        if (!width || !height || *width <= 0 || *height <= 0 || *width > kLargestLabelMm ||
            *height > kLargestLabelMm)
            return wrong;
        print.labelWidth = print.labelHeight = 0;
        print.labelWidthMm = *width;
        print.labelHeightMm = *height;
    } else {
        const std::optional<int> width = ParseInt(w, 1, kLargestLabelDots),
                                 height = ParseInt(h, 1, kLargestLabelDots);
        if (!width || !height) return wrong;
        print.labelWidth = *width;
        print.labelHeight = *height;
        print.labelWidthMm = print.labelHeightMm = 0;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::optional<Error>> SetPrintOption(Options& options, std::string_view name,
                                                   std::string_view value) {
    PrintOptions& print = options.print;
    if (name == "printer") {
        const std::optional<Format> format = FormatFromName(value);
        if (!format || (*format != Format::kZpl && *format != Format::kEpl &&
                        *format != Format::kTspl && *format != Format::kEscPos))
            return OptionError("printer takes zpl, epl, tspl or escpos");
        print.printer = format;
        return std::optional<Error>();
    }
    if (name == "label") return SetLabel(print, value);
    if (name == "origin") {
        const size_t comma = value.find(',');
        const std::optional<int> x = ParseInt(value.substr(0, comma), 0, kLargestLabelDots);
        const std::optional<int> y = comma == std::string_view::npos
                                         ? std::nullopt
                                         : ParseInt(value.substr(comma + 1), 0, kLargestLabelDots);
        if (!x || !y)
            return OptionError("origin takes X,Y in whole dots from 0 to " +
                               std::to_string(kLargestLabelDots));
        print.originX = *x;
        print.originY = *y;
        return std::optional<Error>();
    }
    if (name == "copies") {
        const std::optional<int> n = ParseInt(value, 1, kMostCopies);
        if (!n) return OptionError("copies takes a whole number from 1 to " + std::to_string(kMostCopies));
        print.copies = *n;
        return std::optional<Error>();
    }
    if (name == "cut") {
        const std::optional<bool> on = ParseFlag(value);
        if (!on) return OptionError("cut takes 1, 0, true or false");
        print.cut = *on;
        return std::optional<Error>();
    }
    if (name == "module-mm") {
        const std::optional<double> mm = ParseDecimal(value);
        if (!mm || *mm <= 0 || *mm > 100)
            return OptionError("module-mm takes millimetres above 0 and up to 100, such as 0.33");
        options.moduleMm = *mm;
        return std::optional<Error>();
    }
    return std::nullopt;
}

Result<Options> ResolveModule(const Options& options) {
    if (options.moduleMm <= 0) return options;
    // The widest module is width-index 200's; a wider one must be refused
    // here, by the option given, not later as a width index never typed.
    constexpr int kWidestModule = 202;
    const int dots = Dots(options.moduleMm, options.dpi);
    if (dots < 2 || dots > kWidestModule) {
        char mm[32];
        std::snprintf(mm, sizeof mm, "%g", options.moduleMm);
        return OptionError(std::string("module-mm ") + mm + " is " + std::to_string(dots) +
                           " dot" + (dots == 1 ? "" : "s") + " at " + std::to_string(options.dpi) +
                           " dpi; a module takes " +
                           (dots < 2 ? std::string("at least 2 dots")
                                     : "at most " + std::to_string(kWidestModule) + " dots"));
    }
    Options resolved = options;
    resolved.widthIndex = dots - 2;
    return resolved;
}

PrintOptions ResolveLabelSize(const PrintOptions& print, int dpi) {
    PrintOptions resolved = print;
    if (resolved.labelWidth == 0 && resolved.labelWidthMm > 0)
        resolved.labelWidth = Dots(resolved.labelWidthMm, dpi);
    if (resolved.labelHeight == 0 && resolved.labelHeightMm > 0)
        resolved.labelHeight = Dots(resolved.labelHeightMm, dpi);
    return resolved;
}

}  // namespace kivbcd::label::print
