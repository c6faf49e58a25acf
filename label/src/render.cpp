// Render: the data checked, the record(s) rendered by the core, the label
// laid out (layout/) and drawn into its bitmap (layout/bitmap.cpp).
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
#include "layout/per_thread.h"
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

// Render and RenderLayout: the bitmap drawn or not, into `label` once
// nothing can fail any more. The layout is made in the thread's own and
// then swapped with the label's, so that both keep their memory.
std::optional<Error> Make(std::string_view name, std::string_view data, const Options& given,
                          bool draw, Label& label) {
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
    Result<Prepared> prepared = Prepare(*asked, data, options);
    if (!prepared) return prepared.error();
    const SymbologyInfo& s = *prepared.value().symbology;

    const std::string& bytes = prepared.value().bytes;
    BcdBarcode base = MakeRecord(options, s.protocol, bytes);
    BcdBarcode companion = MakeRecord(options, s.protocol + BCD_COMPANION, bytes);
    // Bcd_GetBarcode leaves a refused record as it was, for WhyRefused.
    if (Bcd_GetBarcode(&base) != 1) return RefusedRecord(base);
    if (s.twoHeights && Bcd_GetBarcode(&companion) != 1) return RefusedRecord(companion);

    KIVBCD_PER_THREAD LaidOut laidOut;
    LayOut(s, base, s.twoHeights ? &companion : nullptr, options, prepared.value().humanText,
           laidOut);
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

    label.symbology = &s;
    label.text = laidOut.caption;
    label.options = options;
    std::swap(label.layout, laidOut.layout);
    if (!draw) {
        label.bitmap = Bitmap{};
    } else if (options.rotate == 0) {
        DrawLayout(label.layout, label.bitmap);
    } else {
        KIVBCD_PER_THREAD Bitmap unturned;
        DrawLayout(label.layout, unturned);
        RotateInto(unturned, options.rotate, label.bitmap);
    }
    label.warnings.swap(prepared.value().warnings);
    return std::nullopt;
}

}  // namespace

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
