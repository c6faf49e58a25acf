// EAN-13 followed by a 2- or 5-digit add-on symbol (ISO/IEC 15420), in one
// row: the EAN-13 symbol, a light gap, the add-on start pattern and the
// add-on characters with a separator between each two.
#include "core/render.h"
#include "core/row.h"
#include "encoders/ean_upc.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace {

using namespace ean;

constexpr int16_t kGapModules = 9;
constexpr int16_t kAddOnStartModules = 4;
constexpr int16_t kSeparatorModules = 2;

// ISO/IEC 15420 add-on start pattern and character separator.
constexpr uint8_t kAddOnStart = Modules("1011");
constexpr uint8_t kSeparator = Modules("01");
static_assert(kAddOnStart == 13 && kSeparator == 2);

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

// Modules of the row as drawn (the symbol width counts one more).
constexpr int32_t DrawnModules(int addOnDigits) { return 106 + 9 * addOnDigits; }

// The parity row of the add-on's digits (all '0' to '9').
uint8_t AddOnParity(const uint8_t* addOn, int addOnDigits) {
    const auto digit = [addOn](int i) { return addOn[i] - '0'; };
    if (addOnDigits == 2) return kAddOn2Parity[(10 * digit(0) + digit(1)) % 4];
    const int odd = digit(0) + digit(2) + digit(4);
    const int even = digit(1) + digit(3);
    return kAddOn5Parity[((3 * even + odd) * 3) % 10];
}

// The EAN-13 symbol with its add-on of 2 or 5 digits, the whole row or the
// companion row. Inlined into EncodeEan13AddOn once per case, so that each
// case draws with its counts as constants.
KIVBCD_ALWAYS_INLINE bool DrawEan13AddOn(BcdBarcode& r, int16_t length, int addOnDigits,
                                         bool whole) {
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[18];
    if (!CopyWithCheckCharacter(r.data, 12, text)) return false;
    if (!AllDigits(r.data + 12, addOnDigits)) return false;
    if (!FitsRow(DrawnModules(addOnDigits) * narrow)) return false;
    for (int i = 0; i < addOnDigits; ++i) text[13 + i] = r.data[12 + i];
    const uint8_t* addOn = text + 13;
    const uint8_t addOnParity = AddOnParity(addOn, addOnDigits);
    const auto bars = [whole](uint8_t pattern) { return whole ? pattern : uint8_t{0}; };

    RowWriter row = StartRow(r, length);
    SetText(r, text, static_cast<int16_t>(13 + addOnDigits),
            static_cast<int16_t>((DrawnModules(addOnDigits) + 1) * narrow));
    PutUpcEanSymbol(row, narrow, text + 1, kFirstDigitParity[text[0] - '0'], text + 7,
                    whole ? Bars::kAll : Bars::kGuards);
    row.Modules(0, kGapModules, narrow);
    row.Modules(bars(kAddOnStart), kAddOnStartModules, narrow);
    for (int k = 0; k < addOnDigits; ++k) {
        if (k != 0) row.Modules(bars(kSeparator), kSeparatorModules, narrow);
        if (whole)
            PutDigit(row, narrow, addOn[k], SetOf(addOnParity, k));
        else
            PutLightCharacter(row, narrow);
    }
    row.Finish();
    return true;
}

}  // namespace

bool EncodeEan13AddOn(BcdBarcode& r, int16_t length, int16_t digits, int16_t companion) {
    const bool two = digits == 15;
    if (companion != 0)
        return two ? DrawEan13AddOn(r, length, 2, false) : DrawEan13AddOn(r, length, 5, false);
    return two ? DrawEan13AddOn(r, length, 2, true) : DrawEan13AddOn(r, length, 5, true);
}

}  // namespace kivbcd
