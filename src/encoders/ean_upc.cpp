// UPC-A, EAN-13, EAN-8 and UPC-E (ISO/IEC 15420), with the companion rows
// that hold the bars printed longer than the others.
#include "encoders/ean_upc.h"

#include "core/render.h"
#include "encoders/encoders.h"

namespace kivbcd {

namespace ean {

namespace {

// The digit sets hang together as the standard describes them: R is L with
// every module inverted, G is R read backwards.
constexpr uint8_t Reverse7(uint8_t pattern) {
    unsigned out = 0;
    for (int i = 0; i < 7; ++i)
        if (((pattern >> i) & 1) != 0) out |= 1u << (6 - i);
    return static_cast<uint8_t>(out);
}

constexpr bool DigitSetsAgree() {
    for (const auto& row : kDigitSets) {
        if (row[kSetR].dark != (~row[kSetL].dark & 0x7F)) return false;
        if (row[kSetG].dark != Reverse7(static_cast<uint8_t>(row[kSetR].dark))) return false;
    }
    return true;
}
static_assert(DigitSetsAgree());
static_assert(kNormalGuard.dark == 5 && kCentreGuard.dark == 10);
static_assert(kDigitSets[0][kSetL].dark == 0x58 && kDigitSets[0][kSetG].dark == 0x72 &&
              kDigitSets[0][kSetR].dark == 0x27);

}  // namespace

}  // namespace ean

namespace {

using namespace ean;

constexpr int16_t kEan8Modules = 67;
constexpr int16_t kUpcEModules = 51;
constexpr int16_t kUpcEWidthModules = 53;  // two light modules beyond the end guard

// ISO/IEC 15420 UPC-E end guard.
constexpr ModulePattern<6> kUpcEGuard = Modules("010101");
static_assert(kUpcEGuard.dark == 42);

// ISO/IEC 15420 UPC-E, number system 0: the sets of X1 to X6 by the check
// digit of the expanded number.
constexpr uint8_t kUpcEParity[10] = {
    ParityRow("GGGLLL"), ParityRow("GGLGLL"), ParityRow("GGLLGL"), ParityRow("GGLLLG"),
    ParityRow("GLGGLL"), ParityRow("GLLGGL"), ParityRow("GLLLGG"), ParityRow("GLGLGL"),
    ParityRow("GLGLLG"), ParityRow("GLLGLG"),
};

// The 11-digit UPC-A number (number system 0, no check digit) that the six
// UPC-E characters stand for.
void ExpandUpcE(const uint8_t* x, uint8_t* expanded) {
    for (int i = 0; i < 11; ++i) expanded[i] = '0';
    expanded[1] = x[0];
    expanded[2] = x[1];
    const uint8_t x6 = x[5];
    if (x6 >= '0' && x6 <= '2') {
        expanded[3] = x6;
        expanded[8] = x[2];
        expanded[9] = x[3];
        expanded[10] = x[4];
    } else if (x6 == '3') {
        expanded[3] = x[2];
        expanded[9] = x[3];
        expanded[10] = x[4];
    } else if (x6 == '4') {
        expanded[3] = x[2];
        expanded[4] = x[3];
        expanded[10] = x[4];
    } else {
        expanded[3] = x[2];
        expanded[4] = x[3];
        expanded[5] = x[4];
        expanded[10] = x6;
    }
}

// UPC-A (11 data digits) or EAN-13 (12), the whole symbol or a companion
// row.
template <bool kUpcA, bool kCompanion>
Refusal DrawUpcEan(BcdBarcode& r, int16_t length) {
    constexpr int dataDigits = kUpcA ? 11 : 12;
    constexpr Bars kBars = !kCompanion ? Bars::kAll
                           : kUpcA     ? Bars::kGuardsAndOuterDigits
                                       : Bars::kGuards;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[DigitRoom(12)];
    if (!CopyWithCheckCharacter(r.data, dataDigits, text)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kUpcEanModules} * narrow)) return Refusal::kRow;

    // UPC-A is drawn as the EAN-13 symbol of leading digit 0, all in set L.
    const uint8_t* left = kUpcA ? text : text + 1;
    const uint8_t parity = kUpcA ? uint8_t{0} : kFirstDigitParity[text[0] - '0'];

    ModuleRow::Modules modules;
    ModuleRow row = StartModuleRow(r, length, narrow, modules);
    SetText(r, text, dataDigits + 1, static_cast<int16_t>(kUpcEanModules * narrow));
    PutUpcEanSymbol<kBars>(row, left, parity, left + 6);
    row.Finish();
    return Refusal::kNone;
}

}  // namespace

Refusal EncodeUpcEan(BcdBarcode& r, int16_t length, int16_t digits, int16_t companion) {
    if (digits == 12)
        return companion != 0 ? DrawUpcEan<true, true>(r, length)
                              : DrawUpcEan<true, false>(r, length);
    return companion != 0 ? DrawUpcEan<false, true>(r, length)
                          : DrawUpcEan<false, false>(r, length);
}

Refusal EncodeEan8(BcdBarcode& r, int16_t length, int16_t companion) {
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[8];
    if (!CopyWithCheckCharacter(r.data, 7, text)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kEan8Modules} * narrow)) return Refusal::kRow;
    const bool whole = companion == 0;

    ModuleRow::Modules modules;
    ModuleRow row = StartModuleRow(r, length, narrow, modules);
    SetText(r, text, 8, static_cast<int16_t>(kEan8Modules * narrow));
    row.Put(kNormalGuard);
    for (int k = 0; k < 4; ++k) row.Put(kCharacters.of[whole ? DigitIndex(text[k], kSetL) : kLightIndex]);
    row.Put(kCentreGuard);
    for (int k = 4; k < 8; ++k) row.Put(kCharacters.of[whole ? DigitIndex(text[k], kSetR) : kLightIndex]);
    row.Put(kNormalGuard);
    row.Finish();
    return Refusal::kNone;
}

Refusal EncodeUpcE(BcdBarcode& r, int16_t length, int16_t companion) {
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    // Every X is drawn, X6 included, so a non-digit anywhere is refused.
    uint8_t text[1 + DigitRoom(6)];
    DigitSums sums;
    if (!CopyDigits(r.data, 6, text + 1, sums)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kUpcEModules} * narrow)) return Refusal::kRow;

    uint8_t expanded[11];
    ExpandUpcE(r.data, expanded);
    sums = {};
    for (int i = 0; i < 11; ++i) (i % 2 == 0 ? sums.even : sums.odd) += expanded[i] - unsigned{'0'};
    text[0] = '0';
    text[7] = CheckCharacter(sums, 11);
    const uint8_t parity = kUpcEParity[text[7] - '0'];
    const bool whole = companion == 0;

    ModuleRow::Modules modules;
    ModuleRow row = StartModuleRow(r, length, narrow, modules);
    SetText(r, text, 8, static_cast<int16_t>(kUpcEWidthModules * narrow));
    row.Put(kNormalGuard);
    for (int k = 0; k < 6; ++k)
        row.Put(kCharacters.of[whole ? DigitIndex(text[1 + k], SetOf(parity, k)) : kLightIndex]);
    row.Put(kUpcEGuard);
    row.Finish();
    return Refusal::kNone;
}

}  // namespace kivbcd
