#include "write/print/print_options.h"

#include <cmath>
#include <cstdio>
#include <string>


namespace kivbcd::label::print {

namespace {

int Dots(double mm, int dpi) { return static_cast<int>(std::lround(mm * dpi / 25.4)); }

}  // namespace

Result<Options> ResolveModule(const Options& options) {
    if (options.moduleMm <= 0) return options;
    // The widest module is width-index 200's; a wider one must be refused
    // here, by the option given, not later as a width index never typed.
    constexpr int kWidestModule = 202;
    const int dots = Dots(options.moduleMm, options.dpi);
    if (dots < 2 || dots > kWidestModule) {
        char mm[32];
        std::snprintf(mm, sizeof mm, "%g", options.moduleMm);
        Error error{ErrorKind::kOption,
                    std::string(mm) + " is " + std::to_string(dots) + " dot" +
                        (dots == 1 ? "" : "s") + " at " + std::to_string(options.dpi) +
                        " dpi; a module takes " +
                        (dots < 2 ? std::string("at least 2 dots")
                                  : "at most " + std::to_string(kWidestModule) + " dots"),
                    0};
        error.option = FindOption("module-mm");
        return error;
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
