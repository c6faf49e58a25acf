// The label library: a symbol laid out as a label (both bar heights, the
// human-readable text in OCR-B, quiet zones, rotation) and written to memory
// as PNG, SVG, PDF, PBM or a printer job. Every front end (the kivbcd tool,
// its HTTP service, the Python and JavaScript packages) goes through this
// header, so that they all check, lay out and write alike.
//
// It reaches the core only through kivbcd.h or the core's C++ interface
// (kivbcd/core.hpp), never its internals, and draws rows as wide as its
// pictures, symbols as long as their standards allow. Nothing
// here keeps state between calls that could change a result (each thread
// keeps the glyphs it has drawn and one deflate stream, as caches): every
// function may be called from many threads at once.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kivbcd::label {

// ---------------------------------------------------------------- errors

enum class ErrorKind {
    kData,     // the data: a character, a length, a check digit, a GS1 rule
    kOption,   // an option's name or value, or an option that does not apply
    kOutput,   // a picture too large to write, a format this build lacks
};

struct OptionInfo;

// One line, no trailing newline and no program name, in the terms of the
// request ("the module", "the data"): no front end's spelling of an option
// is in it. Front ends add their own prefix ("kivbcd: ean13: ...") and name
// the option as their users spell it (Describe), and map the kind to their
// own error type.
struct Error {
    ErrorKind kind = ErrorKind::kData;
    std::string message;
    int position = 0;  // the character of the data at fault, from 1; 0 when none
    // The option the error is about, and the option it clashes with when two
    // set one thing; entries of OptionTable(), nullptr when none.
    const OptionInfo* option = nullptr;
    const OptionInfo* other = nullptr;
    // The value is of a type the option does not take (a number for a flag):
    // the bindings raise their TypeError for it.
    bool wrongType = false;
};

// A value or the reason there is none.
template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}        // NOLINT: implicit on purpose
    Result(Error error) : v_(std::move(error)) {}    // NOLINT
    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    const Error& error() const { return std::get<1>(v_); }

private:
    std::variant<T, Error> v_;
};

// ---------------------------------------------------------------- formats

enum class Format { kPng, kSvg, kPdf, kPbm, kZpl, kEpl, kTspl, kEscPos };

// "png", "svg", "pdf", "pbm", "zpl", "epl", "tspl", "escpos".
std::optional<Format> FormatFromName(std::string_view name);
// By the file name's extension; nullopt for any other.
std::optional<Format> FormatFromPath(std::string_view path);
const char* FormatName(Format format);
const char* MediaType(Format format);  // "image/png", "image/svg+xml", ...
// False when this build cannot write the format.
bool CanWrite(Format format);

// ---------------------------------------------------------------- symbologies

struct SymbologyInfo {
    const char* name;     // "ean13", "code128", ...
    int protocol;         // BCD_EAN13, ...
    std::string lengths;  // the data lengths in words: "exactly 12", "1 to 30"
    bool width;           // the options that apply to it
    bool ratio;
    bool check;
    bool escapes;
    bool twoHeights;      // a second row with the longer bars
};

// In the order `kivbcd --list` shows them.
const std::vector<SymbologyInfo>& Symbologies();
// By name or alias, as people type them: case does not matter, and the
// usual other names are known ("EAN-13", "UPC-A", "GS1-128", "ucc128",
// "i2of5", "nw-7", ...; SymbologyAliases()); nullptr when unknown.
const SymbologyInfo* FindSymbology(std::string_view name);
// The error for a name FindSymbology does not know, listing the known ones.
Error UnknownSymbology(std::string_view name);

struct SymbologyAlias {
    const char* alias;  // as FindSymbology compares it: lower case, no '-', '_', ' ' or '.'
    const char* name;   // the symbology's own name
};
std::span<const SymbologyAlias> SymbologyAliases();

// The table of `kivbcd --list`.
std::string ListSymbologies();

// ---------------------------------------------------------------- options

// Print-job settings (ZPL, EPL2, TSPL, ESC/POS).
struct PrintOptions {
    int labelWidth = 0;     // dots; 0: the label's own size
    int labelHeight = 0;
    int originX = 0;        // dots from the label's top left corner
    int originY = 0;
    int copies = 1;
    bool cut = false;       // ESC/POS: cut after the job
    // The label size in millimetres ("label" 50x25mm), turned into whole dots
    // at the label's dpi when the job is written, where the dots are 0.
    double labelWidthMm = 0;
    double labelHeightMm = 0;
    // The printer's language ("printer"), for the front ends: the format of
    // a job whose destination has no telling extension (a device, tcp://).
    std::optional<Format> printer = std::nullopt;

    bool operator==(const PrintOptions&) const = default;
};

enum class Bearer { kNone, kBars, kFrame };

struct Options {
    std::optional<int> widthIndex;  // narrow element / module of widthIndex + 2 dots (default 1)
    std::optional<int> ratio;       // 1 = 5:2, 2 = 2:1, 3 = 3:1 (default)
    bool check = false;             // the optional check character
    bool escapes = false;           // \F1..\F4, \xHH, \\ in the data
    bool gs1NoCheck = false;        // GS1: lengths and characters only
    bool fullAscii = false;         // Code 39 full ASCII pairs
    int height = 0;                 // dots of the (shorter) bars; 0: the symbology's default
    int quietZone = -1;             // modules left and right; -1: the symbology's own
    bool text = true;               // the human-readable line
    int barReduction = 0;           // dots taken off every bar against ink spread
    int dpi = 203;                  // the printer's resolution
    int rotate = 0;                 // 0, 90, 180 or 270 degrees clockwise
    int scale = 1;                  // PNG and PBM: pixels per dot each way
    // The module in millimetres ("module-mm"), rounded by Render to whole dots
    // at dpi (at least 2); it then takes the place of widthIndex.
    double moduleMm = 0;
    // Where the label leaves GS1's table of sizes for its symbology
    // (module, bar height, quiet zones), an error in place of a
    // warning ("compliant").
    bool compliant = false;
    // PNG, SVG and PDF: the colour of the bars and text and of the ground,
    // 0xRRGGBB ("fg", "bg"); no background is a transparent one ("bg"
    // transparent). Printer jobs and PBM take only black on white.
    uint32_t foreground = 0x000000;
    std::optional<uint32_t> background = 0xFFFFFF;
    // ITF: bearer bars ("bearer" frame, bars or none), of twice the narrow
    // bar's width at the least; unset, ITF-14 (14 digits with the check
    // digit) gets the frame GS1 asks for on cases, other ITF none.
    std::optional<Bearer> bearer;
    PrintOptions print;
    // The options set by SetOption, bit i for entry i of OptionTable(): the
    // checks tell "given" apart from "left at its default" by them, and by
    // the fields of options filled in by hand.
    uint64_t given = 0;

    bool operator==(const Options&) const = default;
};

// ---------------------------------------------------------------- the option table

// What an option's value is. Text front ends (the tool, the service) give
// every value as text, read as the type says; the bindings give typed values.
enum class OptionType {
    kFlag,     // true or false; as text "", "1", "0", "true", "false"
    kInt,      // a whole number from low to high (rotate: its right angles only)
    kDecimal,  // millimetres: digits with at most one decimal point, above 0 and up to high
    kChoice,   // one of `values` (ratio also as its code 1, 2 or 3)
    kSize,     // "WxH" in dots or "WxHmm" in millimetres
    kPoint,    // "X,Y" in dots
    kColour,   // RRGGBB or #RRGGBB in hex (bg also "transparent")
};

// The symbologies an option applies to.
enum class AppliesTo { kAll, kWidth, kRatio, kCheck, kEscapes, kGs1, kCode39, kItf };

constexpr unsigned FormatBit(Format format) { return 1u << static_cast<unsigned>(format); }
constexpr unsigned kEveryFormat = 0xff;
constexpr unsigned kPictureFormats = FormatBit(Format::kPng) | FormatBit(Format::kPbm);
// The formats that draw in colours; PBM and the printers have black on white only.
constexpr unsigned kColourFormats =
    FormatBit(Format::kPng) | FormatBit(Format::kSvg) | FormatBit(Format::kPdf);
constexpr unsigned kJobFormats = FormatBit(Format::kZpl) | FormatBit(Format::kEpl) |
                                 FormatBit(Format::kTspl) | FormatBit(Format::kEscPos);

// One option of a label: every front end reads its options, their names,
// types, ranges and help from this table and from nowhere else.
struct OptionInfo {
    const char* name;        // the tool's "--" + name and the service's query name: "width-index"
    const char* python;      // Python's keyword: "width_index"
    const char* javascript;  // JavaScript's property: "widthIndex"
    OptionType type;
    int low;                 // kInt: the range; kDecimal: high is the largest
    int high;
    const char* values;      // the values in words: "0 to 200", "5:2, 2:1 or 3:1"
    const char* metavar;     // the value in usage lines: "N", "DOTS", "WxH[mm]"; "" for flags
    AppliesTo symbologies;
    unsigned formats;        // FormatBit()s of the formats it applies to
    // What it sets, where two options set one thing ("the module"): options
    // with the same `sets` exclude each other. nullptr when it shares nothing.
    const char* sets;
    const char* byDefault;   // the default in words: "1 (3 dots)", "on", "the symbology's own"
    const char* help;        // one line
};

// Every option, in the order of the tool's help.
std::span<const OptionInfo> OptionTable();
// By its name in one of the four spellings; nullptr when unknown.
enum class Spelling {
    kTool,        // --width-index
    kService,     // width-index
    kPython,      // width_index
    kJavaScript,  // widthIndex
};
const OptionInfo* FindOption(std::string_view name, Spelling spelling = Spelling::kService);
std::string OptionName(const OptionInfo& option, Spelling spelling);
// Was the option given (by SetOption, or filled in by hand away from its default)?
bool IsGiven(const Options& options, const OptionInfo& option);
// Does `option` apply to the symbology / the format?
bool AppliesTo(const OptionInfo& option, const SymbologyInfo& symbology);
bool AppliesTo(const OptionInfo& option, Format format);
// The formats an option applies to in words: "png and pbm", "printer jobs (zpl, epl, tspl, escpos)".
std::string FormatsInWords(unsigned formats);

// The error's message with the option(s) it is about named in the front
// end's spelling: "--width-index takes a whole number from 0 to 200",
// "width_index and narrow both set the module; give one".
std::string Describe(const Error& error, Spelling spelling);

// Sets one option by the name the tool and the HTTP service share
// ("width-index", ...; OptionTable()), from its value as text; flags take
// "", "1", "0", "true", "false". Refused (kind kOption, with the option):
// an unknown name, a value outside the option's range, and an option that
// sets what another one given before already set (width-index, narrow and
// module-mm the module; text and no-text the text), in either order. The
// same option given again replaces its value.
std::optional<Error> SetOption(Options& options, std::string_view name, std::string_view value);

// A value as a binding has it: a flag, a whole number, a decimal or text.
using OptionValue = std::variant<bool, long long, double, std::string_view>;
// The same for a typed value: a value of a type the option does not take is
// refused with wrongType set (text only for the options of kind kChoice,
// kSize, kPoint and kColour; a whole number for a kDecimal too).
std::optional<Error> SetOption(Options& options, const OptionInfo& option, const OptionValue& value);

// Every rule of the options as a whole: each within its range, none that
// does not apply to the symbology or (when given) the format, no two that
// set one thing, the printer's language the format. Render checks it
// without a format and Write with one; a front end that knows the format
// early may call it first.
std::optional<Error> CheckOptions(const SymbologyInfo& symbology, const Options& options,
                                  std::optional<Format> format);

// ---------------------------------------------------------------- the output budget

// The most one request may make, whatever the format: a picture or a job of
// at most kMostOutputDots dots (every copy of an ESC/POS job counted, since
// ESC/POS repeats the raster per copy) and kMostOutputBytes bytes, a side of
// at most kLargestPictureSide pixels. They bound the memory and time of one
// request (the service answers many at once) with room for any real label:
// an A4 page at 600 dpi is 35 million dots.
constexpr long long kMostOutputDots = 512LL * 1024 * 1024;
constexpr long long kMostOutputBytes = 64LL * 1024 * 1024;
constexpr int kLargestPictureSide = 32767;

// ---------------------------------------------------------------- the label

// A dark rectangle of the unrotated label; x grows to the right, y down, dots.
struct Bar {
    int x;
    int width;
    int top;
    int bottom;  // exclusive
};

// Characters centred on `centreX` with their baseline at `baseline`, in a
// font of `size` dots, made smaller when wider than `maxWidth`.
struct TextRun {
    std::string text;
    double centreX;
    double baseline;
    double size;
    double maxWidth;
};

// The label before rotation, in dots.
struct Layout {
    int width = 0;
    int height = 0;
    int module = 0;              // dots
    std::vector<Bar> bars;
    std::vector<TextRun> texts;
};

// One bit a dot, rows top to bottom, each row `stride` bytes, the leftmost
// dot in the top bit of its byte, 1 dark (the bit order of PBM and 1-bit PNG).
struct Bitmap {
    int width = 0;
    int height = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;

    bool Dark(int x, int y) const {
        return (bits[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] >>
                (7 - x % 8)) & 1;
    }
};

struct Label {
    const SymbologyInfo* symbology = nullptr;
    std::string text;   // the human-readable line as plain text
    Layout layout;      // unrotated
    Options options;    // as the label was made with them
    Bitmap bitmap;      // rotated, text included, one pixel a dot
    // Rules of the data that another barcode on the same item may keep, so
    // not refused: a GS1 identifier that goes with another one not in this
    // symbol ("(17) goes with (01), ... on the same item").
    std::vector<std::string> warnings;

    int Width() const { return bitmap.width; }    // dots, after rotation
    int Height() const { return bitmap.height; }
};

// Checks and renders: the symbology by name, the data as UTF-8 text in the
// forms people type (GS1 element strings, check digits given or not, ...).
Result<Label> Render(std::string_view symbology, std::string_view data, const Options& options);

// The same checks and layout, without drawing the bitmap (label.bitmap is
// left empty, Width() and Height() 0): enough for SVG and PDF, which are
// drawn from the layout; Write refuses the other formats for such a label.
Result<Label> RenderLayout(std::string_view symbology, std::string_view data,
                           const Options& options);

// Draws the bitmap of a laid-out label (RenderLayout's, or Render's again)
// from its layout and rotation: a caller that checks the layout before the
// costly part lays the label out once.
void DrawBitmap(Label& label);

using Bytes = std::vector<uint8_t>;

// The whole file or job in memory; nothing is partial on an error.
Result<Bytes> Write(const Label& label, Format format);

// Write's checks without the writing: the format this build writes, the
// options that apply to it, and the output budget (kOutput). A label from
// RenderLayout is checked by its layout, so that a caller refuses a picture
// too large before a dot of it is drawn.
std::optional<Error> CheckWrite(const Label& label, Format format);

// For callers that make many labels (a service, a batch, a binding): Render
// and Write into a Label and bytes the caller keeps from call to call. Their
// vectors and strings keep what they have grown to, so that once they are
// large enough for the labels at hand a call allocates nothing. On an error
// the label or the bytes are left as they were.
std::optional<Error> RenderInto(Label& label, std::string_view symbology, std::string_view data,
                                const Options& options);
std::optional<Error> WriteInto(Bytes& out, const Label& label, Format format);

// The bars in block characters for a terminal, and the text under them:
// one half cell for the widest step that every bar edge falls on (the module
// where the wide elements are whole modules), so every bar keeps its width.
std::string Preview(const Label& label);

// The version of the label library, "1.0.0".
const char* Version();

}  // namespace kivbcd::label
