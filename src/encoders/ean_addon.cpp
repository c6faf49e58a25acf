// EAN-13 followed by a 2- or 5-digit add-on symbol (ISO/IEC 15420), in one
// row: the EAN-13 symbol, a light gap, the add-on start pattern and the
// add-on characters with a separator between each two.
#include "core/render.h"
#include "encoders/ean_upc.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

using namespace ean;

// The light gap between the symbol and its add-on.
constexpr ModulePattern<9> kGap = {0};

// ISO/IEC 15420 add-on start pattern and character separator.
constexpr ModulePattern<4> kAddOnStart = Modules("1011");
constexpr ModulePattern<2> kSeparator = Modules("01");
static_assert(kAddOnStart.dark == 13 && kSeparator.dark == 2);

// ISO/IEC 15420 2-digit add-on: the sets by the add-on value modulo 4.
constexpr uint8_t kAddOn2Parity[4] = {
    ParityRow("LL"), ParityRow("LG"), ParityRow("GL"), ParityRow("GG"),
};

// ISO/IEC 15420 5-digit add-on: the sets by the add-on check value.
constexpr uint8_t kAddOn5Parity[10] = {
    ParityRow("GGLLL"), ParityRow("GLGLL"), ParityRow("GLLGL"), ParityRow("GLLLG"),
    ParityRow("LGGLL"), ParityRow("LLGGL"), ParityRow("LLLGG"), ParityRow("LGLGL"),
    ParityRow("LGLLG"), ParityRow("LLGLG"),
};

constexpr SetOffsetTable<4> kAddOn2Sets = OffsetsOf(kAddOn2Parity, 2);

// The 5-digit add-on's check value is three times the sum of its digits,
// the second and fourth weighing 3, modulo 10: its sets by that sum (81 at
// most), so that no remainder is worked out for a symbol.
constexpr unsigned kMostAddOn5Sum = 9 * (1 + 3 + 1 + 3 + 1);

struct AddOn5SetsBySum {
    SetOffsets of[kMostAddOn5Sum + 1];
};

constexpr AddOn5SetsBySum MakeAddOn5Sets() {
    AddOn5SetsBySum table{};
    for (unsigned sum = 0; sum <= kMostAddOn5Sum; ++sum)
        table.of[sum] = OffsetsOf(kAddOn5Parity[3 * sum % 10], 5);
    return table;
}

constexpr AddOn5SetsBySum kAddOn5Sets = MakeAddOn5Sets();

// Modules of the row as drawn (the symbol width counts one more).
constexpr int32_t DrawnModules(int addOnDigits) { return 106 + 9 * addOnDigits; }

// The set offsets of the add-on's digits (all '0' to '9', readable to
// DigitRoom(addOnDigits)).
const SetOffsets& AddOnSets(const uint8_t* addOn, int addOnDigits) {
    if (addOnDigits == 2) return kAddOn2Sets.of[(10 * (addOn[0] - '0') + (addOn[1] - '0')) % 4];
    // The second and fourth weigh 3, as the odd indices of an even count do.
    return kAddOn5Sets.of[WeightedSum(addOn, 5, kCheckMasks.tripled[0])];
}

// The EAN-13 symbol with its add-on of 2 or 5 digits, the whole row or the
// companion row.
template <int kAddOnDigits, bool kWhole, class R>
Refusal DrawEan13AddOn(R& r, int length) {
    if (!FitsText(13 + kAddOnDigits, TextSize(r))) return Refusal::kText;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[13 + DigitRoom(5)];
    DigitSums addOnSums;
    if (!CopyWithCheckCharacter(r.data, 12, text) ||
        !CopyDigits(r.data + 12, kAddOnDigits, text + 13, addOnSums))
        return Refusal::kCharacter;
    if (!FitsRow(DrawnModules(kAddOnDigits) * narrow, RowBytes(r))) return Refusal::kRow;
    const Codes addOnCodes = CodesOf(r.data + 12, AddOnSets(r.data + 12, kAddOnDigits));
    const Codes left = CodesOf(r.data + 1, kFirstDigitSets.of[text[0] - '0']);
    const auto bars = [](auto pattern) { return kWhole ? pattern : decltype(pattern){0}; };

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, narrow, bits);
    SetText(r, r.data, 12, (DrawnModules(kAddOnDigits) + 1) * narrow);
    AppendText(r, text + 12, 1);
    AppendText(r, r.data + 12, kAddOnDigits);
    PutUpcEanSymbol<kWhole ? Bars::kAll : Bars::kGuards>(row, left, text + 7);
    row.PutPattern(kGap);
    row.PutPattern(bars(kAddOnStart));
    for (int k = 0; k < kAddOnDigits; ++k) {
        if (k != 0) row.PutPattern(bars(kSeparator));
        row.PutPattern(kCharacters.of[kWhole ? addOnCodes.of[k] : kLightCode]);
    }
    row.Finish();
    return Refusal::kNone;
}

}  // namespace

template <class R>
Refusal EncodeEan13AddOn(R& r, int length, AddOn addOn, Row row) {
    const bool companion = row == Row::kCompanion;
    if (addOn == AddOn::kTwoDigits)
        return companion ? DrawEan13AddOn<2, false>(r, length) : DrawEan13AddOn<2, true>(r, length);
    return companion ? DrawEan13AddOn<5, false>(r, length) : DrawEan13AddOn<5, true>(r, length);
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeEan13AddOn(R&, int, AddOn, Row);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
