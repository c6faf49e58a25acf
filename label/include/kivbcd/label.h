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

// One line, no trailing newline and no program name: front ends add their
// own prefix ("kivbcd: ean13: ...") and map the kind to their own error type.
struct Error {
    ErrorKind kind = ErrorKind::kData;
    std::string message;
    int position = 0;  // the character of the data at fault, from 1; 0 when none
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
// By name or alias ("gs1-128" for "ean128"); nullptr when unknown.
const SymbologyInfo* FindSymbology(std::string_view name);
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
};

// Sets one option by the name the tool, the HTTP service and the bindings
// share ("width-index", "narrow", "ratio", "check", "escapes", "gs1-nocheck",
// "full-ascii", "height", "quiet-zone", "text", "no-text", "bar-reduction",
// "dpi", "rotate", "scale", "compliant", "fg", "bg" (RRGGBB or #RRGGBB, bg
// also "transparent"), "bearer" (frame, bars, none), and the print options "printer" (zpl, epl, tspl,
// escpos), "label" (406x203 dots or 50x25mm), "origin" (X,Y dots), "copies",
// "cut" and "module-mm"); flags take "", "1", "0",
// "true", "false". An error of kind kOption names the option and what it takes.
std::optional<Error> SetOption(Options& options, std::string_view name, std::string_view value);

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

using Bytes = std::vector<uint8_t>;

// The whole file or job in memory; nothing is partial on an error.
Result<Bytes> Write(const Label& label, Format format);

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
