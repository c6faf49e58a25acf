// Render: the data checked, the symbol's row(s) rendered by the core (its
// C++ interface, rows as wide as a picture), the label laid out (layout/)
// and drawn into its bitmap (layout/bitmap.cpp).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layout/bitmap.h"
#include "input/input.h"
#include "input/lengths.h"
#include "input/symbology.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"
#include "kivbcd/refusal.h"
#include "kivbcd/label.h"
#include "layout/conformance.h"
#include "layout/layout.h"
#include "layout/per_thread.h"
#include "write/print/print_options.h"
#include "input/refused.h"
#include "layout/text.h"

namespace kivbcd::label {

namespace {

constexpr int kDefaultWidthIndex = 1;
constexpr int kDefaultRatio = 3;

// The row the core draws a symbol into: the widest a picture side holds, in
// whole words (the layout reads the row four bytes at a time).
constexpr int32_t kRowBytes = kLargestSide / 32 * 4;
static_assert(kRowBytes <= core::kMaxRowBytes && 8 * kRowBytes <= kLargestSide);

// The bytes of that row a symbol may take at `widthIndex`: for the
// symbologies whose length the row tells, a picture side less the quiet
// zones (the others are far shorter than any picture).
int32_t RowBytesAt(const SymbologyInfo& s, const Options& options, int widthIndex) {
    if (!LengthByRow(s.protocol)) return kRowBytes;
    const SymbologyDetail& detail = DetailOf(s);
    const int quiet = options.quietZone >= 0 ? 2 * options.quietZone
                                             : detail.quietLeft + detail.quietRight;
    const int64_t room = kLargestSide - int64_t{quiet} * (widthIndex + 2);
    return static_cast<int32_t>(std::clamp<int64_t>(room / 8, 0, kRowBytes));
}

core::Request MakeRequest(const Options& options, int protocol, std::string_view data,
                          int widthIndex) {
    core::Request r;
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(widthIndex);
    r.checkDigit = options.check ? 1 : 0;
    r.ratio = static_cast<int16_t>(options.ratio.value_or(kDefaultRatio));
    r.data = reinterpret_cast<const uint8_t*>(data.data());
    r.length = static_cast<int32_t>(data.size());
    return r;
}

// The row a symbol is drawn into first. The core writes every byte of the
// row it is given, light past the symbol, and a whole row of kRowBytes for
// each of an EAN-13's two rows was a fifth of its label's instructions;
// 2048 dots hold the symbols of every usual length at every width, and a
// wider one is drawn again into the whole row. The core checks the row
// last of its reasons to refuse, so the second answer is the one the whole
// row would have had from the start.
constexpr int32_t kFirstRowBytes = 256;

// The symbol of `request` drawn into `row`, at most `rowBytes` bytes (the
// row rounded up to whole words, the bytes past it light), or the core's
// reason not to. The row and the text keep their memory from call to call.
Refusal DrawRow(const core::Request& request, int32_t rowBytes, SymbolRow& row) {
    KIVBCD_PER_THREAD std::vector<uint8_t> text(static_cast<size_t>(core::kMaxTextLength));
    core::Symbol symbol{nullptr, 0, text.data(), core::kMaxTextLength};
    auto encode = [&](int32_t bytes) {
        const auto words = static_cast<size_t>((bytes + 3) / 4 * 4);
        row.image.resize(words);
        std::fill(row.image.begin() + bytes, row.image.end(), uint8_t{0});
        symbol.row = row.image.data();
        symbol.rowBytes = bytes;
        return core::Encode(request, symbol);
    };
    Refusal why = encode(std::min(rowBytes, kFirstRowBytes));
    if (why == Refusal::kRow && rowBytes > kFirstRowBytes) why = encode(rowBytes);
    if (why != Refusal::kNone) return why;
    row.text.assign(reinterpret_cast<const char*>(text.data()),
                    static_cast<size_t>(symbol.textLength));
    row.symbolWidth = symbol.width;
    row.widthIndex = request.widthIndex;
    return why;
}

bool Fits(const core::Request& request, int32_t rowBytes) {
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> text(static_cast<size_t>(core::kMaxTextLength));
    core::Symbol symbol{row.data(), rowBytes, text.data(), core::kMaxTextLength};
    return core::Encode(request, symbol) == Refusal::kNone;
}

// A symbol the row does not hold, or longer than its standard allows: the
// standard's limit, how many of its characters the row holds at this width,
// and the widest module that holds them all where one does.
Error TooLong(const SymbologyInfo& s, const Options& options, const core::Request& request) {
    const int narrow = request.widthIndex + 2;
    const int32_t rowBytes = RowBytesAt(s, options, request.widthIndex);
    // The longest beginning of the data that fits: longer data never makes
    // a narrower symbol.
    int32_t fits = 0;
    for (int32_t low = 0, high = std::min(request.length, core::kMaxDataLength); low < high;) {
        const int32_t mid = (low + high + 1) / 2;
        core::Request part = request;
        part.length = mid;
        if (Fits(part, rowBytes)) low = fits = mid; else high = mid - 1;
    }
    const bool overStandard = !AcceptsLength(request.protocol, request.length);
    std::string message = "the symbol is too long: " + StandardLimit(request.protocol);
    if (request.protocol == BCD_EAN128)
        message += ", and these come to " + std::to_string(request.length) +
                   " with the FNC1 separators";
    message += "; a row of " + std::to_string(8 * rowBytes) + " dots holds " +
               std::to_string(fits) + " of the " + std::to_string(request.length) +
               " characters in the symbol at a narrow width of " + std::to_string(narrow) + " dots";
    if (overStandard) return Error{ErrorKind::kData, message + "; shorten the data", 0};
    // Data a smaller module holds is a picture too large at this one: the
    // module is what to change.
    for (int widthIndex = request.widthIndex - 1; widthIndex >= 0; --widthIndex) {
        core::Request smaller = request;
        smaller.widthIndex = static_cast<int16_t>(widthIndex);
        if (Fits(smaller, RowBytesAt(s, options, widthIndex))) {
            Error error{ErrorKind::kOutput,
                        message + "; a module of " + std::to_string(widthIndex + 2) +
                            " dots (width index " + std::to_string(widthIndex) +
                            ") holds them all",
                        0};
            error.option = FindOption("width-index");
            return error;
        }
    }
    return Error{ErrorKind::kData, message + "; no width holds them all: shorten the data", 0};
}

}  // namespace

Error Refused(const SymbologyInfo& s, const Options& options, const core::Request& request,
              Refusal why) {
    // The data has been checked against the symbology's characters and
    // lengths by then, so the row is the usual reason; a text or data
    // longer than the core takes is a symbol no row holds.
    if (why == Refusal::kRow || why == Refusal::kText ||
        (why == Refusal::kLength && request.length > 0))
        return TooLong(s, options, request);
    return Error{ErrorKind::kData,
                 std::string("the core refused the symbol: ") + RefusalMessage(why), 0};
}

namespace {

// Render and RenderLayout: the bitmap drawn or not, into `label` once
// nothing can fail any more. The layout is made in the thread's own and
// then swapped with the label's, so that both keep their memory.
std::optional<Error> Make(std::string_view name, std::string_view data, const Options& given,
                          bool draw, Label& label) {
    const SymbologyInfo* asked = FindSymbology(name);
    if (asked == nullptr) return UnknownSymbology(name);
    // The checks of the options alone, and the module they give, kept for a
    // thread that renders with the same options again (500 of an EAN-13's
    // 34 800 instructions).
    struct Checked {
        const SymbologyInfo* symbology = nullptr;
        Options given;
        Options resolved;
    };
    KIVBCD_PER_THREAD Checked checked;
    if (checked.symbology != asked || !(checked.given == given)) {
        checked.symbology = nullptr;
        if (auto error = CheckOptions(*asked, given, std::nullopt)) return *std::move(error);
        Result<Options> resolved = print::ResolveModule(given);
        if (!resolved) return resolved.error();
        checked.resolved = std::move(resolved.value());
        checked.given = given;
        checked.symbology = asked;
    }
    const Options& options = checked.resolved;
    if (options.text && !OcrBReady())
        return Error{ErrorKind::kOutput, "the fonts built into the library cannot be read", 0};
    KIVBCD_PER_THREAD Prepared prepared;
    if (auto error = Prepare(*asked, data, options, prepared)) return *std::move(error);
    const SymbologyInfo& s = *prepared.symbology;

    const std::string& bytes = prepared.bytes;
    const int widthIndex = options.widthIndex.value_or(kDefaultWidthIndex);
    // UPC-E with an add-on: the UPC-E symbol, and an EAN-13 symbol with the
    // add-on for the add-on's bars.
    const std::string& addOn = prepared.addOn;
    const int mainProtocol = addOn.empty() ? s.protocol : BCD_UPCE;
    const core::Request request = MakeRequest(options, mainProtocol, bytes, widthIndex);
    // Within the standard's limit (GS1-128's 48 data characters) first.
    if (!AcceptsLength(mainProtocol, request.length)) return TooLong(s, options, request);
    const int32_t rowBytes = RowBytesAt(s, options, widthIndex);
    KIVBCD_PER_THREAD SymbolRow base;
    KIVBCD_PER_THREAD SymbolRow companion;
    if (const Refusal why = DrawRow(request, rowBytes, base); why != Refusal::kNone)
        return Refused(s, options, request, why);
    if (s.twoHeights) {
        const core::Request second =
            MakeRequest(options, mainProtocol + BCD_COMPANION, bytes, widthIndex);
        if (const Refusal why = DrawRow(second, rowBytes, companion); why != Refusal::kNone)
            return Refused(s, options, second, why);
    }
    KIVBCD_PER_THREAD SymbolRow upceAddOn;
    if (!addOn.empty()) {
        const std::string addOnData = std::string(12, '0').append(addOn);
        const core::Request third = MakeRequest(options, s.protocol, addOnData, widthIndex);
        if (const Refusal why = DrawRow(third, rowBytes, upceAddOn); why != Refusal::kNone)
            return Refused(s, options, third, why);
    }

    KIVBCD_PER_THREAD LaidOut laidOut;
    LayOut(s, base, s.twoHeights ? &companion : nullptr, options, prepared.humanText,
           laidOut, addOn.empty() ? nullptr : &upceAddOn);
    if (auto error = CheckScannable(laidOut, options)) return *std::move(error);
    const std::vector<std::string>& tableWarnings =
        Gs1TableWarnings(s, base.text.size(), laidOut, options);
    if (options.compliant && !tableWarnings.empty()) {
        Error error{ErrorKind::kOption, "refuses this label: " + tableWarnings.front(), 0};
        error.option = FindOption("compliant");
        return error;
    }
    const Layout& layout = laidOut.layout;
    if (auto error = CheckGlyphs(layout.texts)) return *std::move(error);
    if (layout.width > kLargestPictureSide || layout.height > kLargestPictureSide)
        return Error{ErrorKind::kOutput,
                     "the label would be " + std::to_string(layout.width) + " x " +
                         std::to_string(layout.height) + " dots, more than " +
                         std::to_string(kLargestPictureSide) + " a side",
                     0};

    label.symbology = &s;
    label.text = laidOut.caption;
    label.options = options;
    std::swap(label.layout, laidOut.layout);
    // The thread's layout is now the one the label had, empty for a new
    // label (Render's): room for a label like this one, in one allocation
    // a vector rather than one each time it doubles (an EAN-13's Render:
    // 12 -> 3 allocations, 2.80 -> 2.59 us).
    laidOut.layout.bars.reserve(label.layout.bars.size());
    laidOut.layout.texts.reserve(label.layout.texts.size());
    if (draw) {
        DrawBitmap(label);
    } else {
        label.bitmap = Bitmap{};
    }
    // Copied into the label's strings, which keep their memory.
    label.warnings.resize(prepared.warnings.size() + tableWarnings.size());
    std::copy(tableWarnings.begin(), tableWarnings.end(),
              std::copy(prepared.warnings.begin(), prepared.warnings.end(),
                        label.warnings.begin()));
    return std::nullopt;
}

}  // namespace

void DrawBitmap(Label& label) {
    const int rotate = label.options.rotate;
    if (rotate == 0) {
        DrawLayout(label.layout, label.bitmap);
        return;
    }
    KIVBCD_PER_THREAD Bitmap unturned;
    DrawLayout(label.layout, unturned);
    RotateInto(unturned, rotate, label.bitmap);
}

Result<Label> Render(std::string_view name, std::string_view data, const Options& options) {
    Label label;
    if (auto error = Make(name, data, options, true, label)) return *std::move(error);
    return label;
}

std::optional<Error> RenderInto(Label& label, std::string_view name, std::string_view data,
                                const Options& options) {
    return Make(name, data, options, true, label);
}

Result<Label> RenderLayout(std::string_view name, std::string_view data, const Options& options) {
    Label label;
    if (auto error = Make(name, data, options, false, label)) return *std::move(error);
    return label;
}

}  // namespace kivbcd::label
