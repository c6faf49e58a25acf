// kivbcd: draws a barcode with the library and writes it as PNG, SVG, PDF or
// PBM, or shows it in the terminal.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input.h"
#include "kivbcd.h"
#include "layout.h"
#include "output.h"
#include "symbology.h"

namespace kivbcd::tool {

namespace {

constexpr int kUsageError = 2;
constexpr int kDataError = 1;

constexpr const char* kUsage =
    "usage: kivbcd SYMBOLOGY DATA [--width-index N | --narrow DOTS] [--ratio 5:2|2:1|3:1]\n"
    "              [--check] [--escapes] [--height DOTS] [--quiet-zone MODULES] [--no-text]\n"
    "              [--bar-reduction DOTS] [--dpi N] [--scale N] [-o FILE.png|.svg|.pdf|.pbm]\n"
    "       kivbcd --list | --help\n";

constexpr const char* kHelp =
    "Draws a one-dimensional barcode with the Kivbcd library.\n"
    "\n"
    "SYMBOLOGY is one of code39, itf, itf-sum, upca, upce, ean13, ean8, ean13+2, ean13+5,\n"
    "codabar, code128, ean128 (also gs1-128) and postnet; `kivbcd --list` shows the data\n"
    "lengths and the options each one takes. DATA is the data without the check digits\n"
    "that the symbology adds; put -- before DATA that begins with '-'.\n"
    "\n"
    "  --width-index N      narrow element (module) of N + 2 dots (default 1: 3 dots)\n"
    "  --narrow DOTS        the same as --width-index DOTS-2\n"
    "  --ratio R            wide to narrow 5:2, 2:1 or 3:1 (default 3:1; code39, itf, codabar)\n"
    "  --check              add the optional check character (code39, itf, codabar)\n"
    "  --escapes            code128, ean128: \\F1..\\F4 are FNC1..FNC4, \\xHH a byte, \\\\ a\n"
    "                       backslash\n"
    "  --height DOTS        height of the bars (the shorter ones where there are two)\n"
    "  --quiet-zone M       light margin of M modules left and right\n"
    "  --no-text            no human-readable characters\n"
    "  --bar-reduction D    make every bar D dots narrower, against ink spread\n"
    "  --dpi N              printer resolution for SVG and PDF sizes (default 203)\n"
    "  --scale N            PNG and PBM: N x N pixels per dot (default 1)\n"
    "  -o FILE              write FILE; the extension .png, .svg, .pdf or .pbm picks the\n"
    "                       format. Without -o the barcode is shown in the terminal.\n"
    "\n"
    "For ean128 the GS1 form (01)09501101530003(10)ABC123 is read as application\n"
    "identifiers with their data; FNC1 follows every element string of variable length\n"
    "that is not the last.\n"
    "\n"
    "Exit status: 0 done, 1 data the symbology does not take or a file that cannot be\n"
    "written, 2 a usage error. Nothing is written when the status is not 0.\n";

struct Options {
    const Symbology* symbology = nullptr;
    std::string data;
    int widthIndex = 1;
    bool widthGiven = false;
    std::optional<int> ratio;
    bool check = false;
    bool escapes = false;
    int height = 0;
    int quietZone = -1;
    bool text = true;
    int barReduction = 0;
    int dpi = 203;
    int scale = 1;
    std::string output;
    bool outputGiven = false;
};

struct UsageError {
    std::string message;
};

int ReportUsageError(const std::string& message) {
    std::fprintf(stderr, "kivbcd: %s\n%s", message.c_str(), kUsage);
    return kUsageError;
}

int ReportDataError(const Symbology& s, const std::string& message) {
    std::fprintf(stderr, "kivbcd: %s: %s\n", s.name, message.c_str());
    return kDataError;
}

bool ParseInt(std::string_view text, int low, int high, int& value) {
    if (text.empty() || text.size() > 9) return false;
    long v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

int RatioCode(std::string_view ratio) {
    if (ratio == "5:2") return 1;
    if (ratio == "2:1") return 2;
    if (ratio == "3:1") return 3;
    return 0;
}

// Reads the command line into `options`; a message when it is not usable.
std::optional<UsageError> ParseArguments(int argc, char** argv, Options& options) {
    std::vector<std::string> positional;
    bool onlyPositional = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (onlyPositional || arg.empty() || arg[0] != '-' || arg == "-") {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        if (const size_t eq = arg.find('='); arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg.resize(eq);
        }
        auto value = [&](std::string& out) -> bool {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](const char* name, int low, int high, int& out) -> std::optional<UsageError> {
            std::string text;
            if (!value(text)) return UsageError{std::string(name) + " needs a value"};
            if (!ParseInt(text, low, high, out))
                return UsageError{std::string(name) + " takes a whole number from " +
                                  std::to_string(low) + " to " + std::to_string(high)};
            return std::nullopt;
        };
        std::optional<UsageError> error;
        const bool flag = arg == "--check" || arg == "--escapes" || arg == "--no-text";
        if (flag && inlineValue) return UsageError{arg + " takes no value"};
        if (arg == "--check") {
            options.check = true;
        } else if (arg == "--escapes") {
            options.escapes = true;
        } else if (arg == "--no-text") {
            options.text = false;
        } else if (arg == "--width-index") {
            error = number("--width-index", 0, 200, options.widthIndex);
            options.widthGiven = true;
        } else if (arg == "--narrow") {
            int narrow = 0;
            error = number("--narrow", 2, 202, narrow);
            options.widthIndex = narrow - 2;
            options.widthGiven = true;
        } else if (arg == "--ratio") {
            std::string text;
            if (!value(text)) return UsageError{"--ratio needs a value"};
            if (RatioCode(text) == 0) return UsageError{"--ratio takes 5:2, 2:1 or 3:1"};
            options.ratio = RatioCode(text);
        } else if (arg == "--height") {
            error = number("--height", 1, 10000, options.height);
        } else if (arg == "--quiet-zone") {
            error = number("--quiet-zone", 0, 100, options.quietZone);
        } else if (arg == "--bar-reduction") {
            error = number("--bar-reduction", 0, 1000, options.barReduction);
        } else if (arg == "--dpi") {
            error = number("--dpi", 10, 10000, options.dpi);
        } else if (arg == "--scale") {
            error = number("--scale", 1, 64, options.scale);
        } else if (arg == "-o" || arg == "--output") {
            if (!value(options.output) || options.output.empty())
                return UsageError{"-o needs a file name"};
            options.outputGiven = true;
        } else {
            return UsageError{"unknown option '" + arg + "'"};
        }
        if (error) return error;
    }
    if (positional.size() < 2) return UsageError{"SYMBOLOGY and DATA are needed"};
    if (positional.size() > 2) return UsageError{"unexpected argument '" + positional[2] + "'"};
    options.symbology = FindSymbology(positional[0]);
    if (options.symbology == nullptr)
        return UsageError{"unknown symbology '" + positional[0] + "' (see kivbcd --list)"};
    options.data = positional[1];

    const Symbology& s = *options.symbology;
    const Applies applies = AppliesTo(s.protocol);
    auto notFor = [&](const char* option) {
        return UsageError{std::string(option) + " does not apply to " + s.name +
                          " (see kivbcd --list)"};
    };
    if (options.widthGiven && !applies.width) return notFor("--width-index/--narrow");
    if (options.ratio && !applies.ratio) return notFor("--ratio");
    if (options.check && !applies.check) return notFor("--check");
    if (options.escapes && !applies.escapes) return notFor("--escapes");
    if (options.outputGiven) {
        Format format{};
        if (!FormatOf(options.output, format))
            return UsageError{"cannot tell the format of '" + options.output +
                              "': use .png, .svg, .pdf or .pbm"};
        if (!CanWrite(format))
            return UsageError{"this kivbcd was built without cairo: only .pbm files and the "
                              "terminal preview"};
    }
    return std::nullopt;
}

BcdBarcode MakeRecord(const Options& options, int protocol, const std::string& data) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(options.widthIndex);
    r.checkDigit = options.check ? 1 : 0;
    r.ratio = static_cast<int16_t>(options.ratio.value_or(3));
    const size_t n = data.size() < sizeof r.data ? data.size() : sizeof r.data;
    std::memcpy(r.data, data.data(), n);
    r.length = static_cast<int16_t>(n);
    return r;
}

int Run(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        std::fputs(ListSymbologies().c_str(), stdout);
        return 0;
    }
    Options options;
    if (const auto error = ParseArguments(argc, argv, options)) return ReportUsageError(error->message);
    const Symbology& s = *options.symbology;

    std::string data = options.data;
    std::string humanText;
    std::string error;
    if (options.escapes) {
        if (!DecodeEscapes(options.data, data, error)) return ReportDataError(s, error);
    } else if (s.protocol == BCD_EAN128 && LooksLikeGs1(options.data)) {
        if (!ParseGs1(options.data, data, error)) return ReportDataError(s, error);
        humanText = options.data;
    }
    std::string accepted;
    if (!CheckInput(s, data, accepted, error)) return ReportDataError(s, error);

    BcdBarcode base = MakeRecord(options, s.protocol, accepted);
    BcdBarcode companion = MakeRecord(options, s.protocol + BCD_COMPANION, accepted);
    const bool twoRows = AppliesTo(s.protocol).twoHeights;
    if (Bcd_GetBarcode(&base) != 1 || (twoRows && Bcd_GetBarcode(&companion) != 1))
        return ReportDataError(s, "the symbol does not fit in a row of 4096 dots with a narrow "
                                  "width of " + std::to_string(options.widthIndex + 2) +
                                  " dots; choose a smaller --width-index");

    LayoutOptions layoutOptions;
    layoutOptions.height = options.height;
    layoutOptions.quietZone = options.quietZone;
    layoutOptions.text = options.text;
    layoutOptions.barReduction = options.barReduction;
    layoutOptions.dpi = options.dpi;
    layoutOptions.humanText = humanText;
    const Layout layout = LayOut(s, base, twoRows ? &companion : nullptr, layoutOptions);

    if (!options.outputGiven) {
        std::fputs(Preview(layout).c_str(), stdout);
        return 0;
    }
    Format format{};
    FormatOf(options.output, format);
    OutputOptions outputOptions{.scale = options.scale, .dpi = options.dpi};
    if (!WriteLayout(layout, format, options.output, outputOptions, error)) {
        std::fprintf(stderr, "kivbcd: %s\n", error.c_str());
        return kDataError;
    }
    return 0;
}

}  // namespace

}  // namespace kivbcd::tool

int main(int argc, char** argv) { return kivbcd::tool::Run(argc, argv); }
