// Render: the data checked, the record(s) rendered by the core, the label
// laid out and drawn into its bitmap.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "layout/bitmap.h"
#include "input/input.h"
#include "kivbcd.h"
#include "kivbcd/refusal.h"
#include "kivbcd/label.h"
#include "layout/layout.h"
#include "input/options.h"
#include "write/print/print_options.h"
#include "input/refused.h"
#include "layout/text.h"

namespace kivbcd::label {

namespace {

constexpr int kDefaultWidthIndex = 1;
constexpr int kDefaultRatio = 3;

BcdBarcode MakeRecord(const Options& options, int protocol, const std::string& data) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(protocol);
    r.widthIndex = static_cast<int16_t>(options.widthIndex.value_or(kDefaultWidthIndex));
    r.checkDigit = options.check ? 1 : 0;
    r.ratio = static_cast<int16_t>(options.ratio.value_or(kDefaultRatio));
    const size_t n = data.size() < sizeof r.data ? data.size() : sizeof r.data;
    std::memcpy(r.data, data.data(), n);
    r.length = static_cast<int16_t>(n);
    return r;
}

// Between two rows where a bar begins or ends every row of bars is the
// same: each such band is drawn in its first row and copied down. (Bar by
// bar and row by row, the filling was 45 % of an EAN-13's Render: Render
// without text 5.0 -> 1.9 us natively, 11 -> 7 us in WebAssembly.)
Bitmap Draw(const Layout& layout) {
    Bitmap bitmap = MakeBitmap(layout.width, layout.height);
    std::vector<int> edges;
    edges.reserve(2 * layout.bars.size());
    for (const Bar& bar : layout.bars) {
        edges.push_back(std::clamp(bar.top, 0, bitmap.height));
        edges.push_back(std::clamp(bar.bottom, 0, bitmap.height));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k];
        const int bottom = edges[k + 1];
        for (const Bar& bar : layout.bars)
            if (bar.top <= top && bar.bottom >= bottom)
                FillRect(bitmap, bar.x, top, bar.x + bar.width, top + 1);
        // The rows copied so far copied again below them: a few memcpy calls
        // a band, not one a row.
        uint8_t* first = bitmap.bits.data() + static_cast<size_t>(top) * bitmap.stride;
        const size_t band = static_cast<size_t>(bottom - top) * bitmap.stride;
        for (size_t done = bitmap.stride; done < band;) {
            const size_t n = std::min(done, band - done);
            std::memcpy(first + done, first, n);
            done += n;
        }
    }
    DrawTexts(bitmap, layout.texts);
    return bitmap;
}

}  // namespace

Error RefusedRecord(const BcdBarcode& record) {
    // The data has been checked against the symbology's characters and
    // lengths by then, so the row is the usual reason; the others are told
    // as the core names them.
    const Refusal why = WhyRefused(record);
    if (why == Refusal::kRow)
        return Error{ErrorKind::kData,
                     "the symbol does not fit in a row of 4096 dots with a narrow width of " +
                         std::to_string(record.widthIndex + 2) +
                         " dots; choose a smaller --width-index",
                     0};
    return Error{ErrorKind::kData,
                 std::string("the core refused the record: ") + RefusalMessage(why), 0};
}

namespace {

// Render and RenderLayout: the bitmap drawn or not.
Result<Label> Make(std::string_view name, std::string_view data, const Options& given, bool draw) {
    const SymbologyInfo* asked = FindSymbology(name);
    if (asked == nullptr)
        return Error{ErrorKind::kOption, "unknown symbology '" + std::string(name) + "'", 0};
    const Result<Options> resolved = print::ResolveModule(given);
    if (!resolved) return resolved.error();
    const Options& options = resolved.value();
    if (auto error = CheckRanges(options)) return *std::move(error);
    if (auto error = CheckApplies(*asked, options)) return *std::move(error);
    if (options.text && !OcrBReady())
        return Error{ErrorKind::kOutput, "the OCR-B font built into the library cannot be read", 0};
    // The core checks data as terminated strings, so a NUL would cut it short.
    if (const size_t nul = data.find('\0'); nul != std::string_view::npos)
        return Error{ErrorKind::kData,
                     "0x00 at position " + std::to_string(nul + 1) + " cannot be passed on",
                     static_cast<int>(nul + 1)};
    Result<Prepared> prepared = Prepare(*asked, data, options);
    if (!prepared) return prepared.error();
    const SymbologyInfo& s = *prepared.value().symbology;

    const std::string& bytes = prepared.value().bytes;
    BcdBarcode base = MakeRecord(options, s.protocol, bytes);
    BcdBarcode companion = MakeRecord(options, s.protocol + BCD_COMPANION, bytes);
    // Bcd_GetBarcode leaves a refused record as it was, for WhyRefused.
    if (Bcd_GetBarcode(&base) != 1) return RefusedRecord(base);
    if (s.twoHeights && Bcd_GetBarcode(&companion) != 1) return RefusedRecord(companion);

    LaidOut laidOut = LayOut(s, base, s.twoHeights ? &companion : nullptr, options,
                             prepared.value().humanText);
    // A reduction that takes away a whole narrow bar would leave 1-dot bars
    // no scanner reads apart from the wide ones.
    if (options.barReduction > 0 && options.barReduction >= laidOut.narrowest)
        return Error{ErrorKind::kOption,
                     "bar-reduction " + std::to_string(options.barReduction) +
                         " leaves no narrow bar: the narrowest is " +
                         std::to_string(laidOut.narrowest) + " dots, so take off at most " +
                         std::to_string(laidOut.narrowest - 1),
                     0};
    const Layout& layout = laidOut.layout;
    if (layout.width > kLargestSide || layout.height > kLargestSide)
        return Error{ErrorKind::kOutput,
                     "the label would be " + std::to_string(layout.width) + " x " +
                         std::to_string(layout.height) + " dots, more than " +
                         std::to_string(kLargestSide) + " a side",
                     0};

    Label label;
    label.symbology = &s;
    label.text = std::move(laidOut.caption);
    label.options = options;
    if (draw) label.bitmap = Rotate(Draw(layout), options.rotate);
    label.layout = std::move(laidOut.layout);
    label.warnings = std::move(prepared.value().warnings);
    return label;
}

}  // namespace

Result<Label> Render(std::string_view name, std::string_view data, const Options& options) {
    return Make(name, data, options, true);
}

std::optional<Error> RenderInto(Label& label, std::string_view name, std::string_view data,
                                const Options& options) {
    Result<Label> made = Make(name, data, options, true);
    if (!made) return made.error();
    label = std::move(made).value();
    return std::nullopt;
}

Result<Label> RenderLayout(std::string_view name, std::string_view data, const Options& options) {
    return Make(name, data, options, false);
}

}  // namespace kivbcd::label
