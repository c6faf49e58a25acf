// UPC-A, EAN-13, EAN-8 and UPC-E (ISO/IEC 15420), with the companion rows
// that hold the bars printed longer than the others.
#include "encoders/ean_upc.h"

#include "core/render.h"
#include "core/row.h"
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
        if (row[kSetR] != (~row[kSetL] & 0x7F)) return false;
        if (row[kSetG] != Reverse7(row[kSetR])) return false;
    }
    return true;
}
static_assert(DigitSetsAgree());
static_assert(kNormalGuard == 5 && kCentreGuard == 10);
static_assert(kDigitSets[0][kSetL] == 0x58 && kDigitSets[0][kSetG] == 0x72 &&
              kDigitSets[0][kSetR] == 0x27);

}  // namespace

RowWriter PutDigitModules(RowWriter row, int16_t narrow, uint8_t c, DigitSet set) {
    row.Modules(DigitPattern(c, set), kCharacterModules, narrow);
    return row;
}

}  // namespace ean

namespace {

using namespace ean;

constexpr int16_t kEan8Modules = 67;
constexpr int16_t kUpcEModules = 51;
constexpr int16_t kUpcEWidthModules = 53;  // two light modules beyond the end guard

// ISO/IEC 15420 UPC-E end guard.
constexpr uint8_t kUpcEGuard = Modules("010101");
constexpr int16_t kUpcEEndGuardModules = 6;
static_assert(kUpcEGuard == 42);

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
// row. Inlined into EncodeUpcEan once per case, so that each case draws with
// its counts as constants.
KIVBCD_ALWAYS_INLINE bool DrawUpcEan(BcdBarcode& r, int16_t length, bool upcA, bool companion) {
    const int dataDigits = upcA ? 11 : 12;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[13];
    if (!CopyWithCheckCharacter(r.data, dataDigits, text)) return false;
    if (!FitsRow(int32_t{kUpcEanModules} * narrow)) return false;
    const auto textLength = static_cast<int16_t>(dataDigits + 1);

    // UPC-A is drawn as the EAN-13 symbol of leading digit 0, all in set L.
    const uint8_t* left = upcA ? text : text + 1;
    const uint8_t parity = upcA ? uint8_t{0} : kFirstDigitParity[text[0] - '0'];
    Bars bars = Bars::kAll;
    if (companion) bars = upcA ? Bars::kGuardsAndOuterDigits : Bars::kGuards;

    RowWriter row = StartRow(r, length);
    SetText(r, text, textLength, static_cast<int16_t>(kUpcEanModules * narrow));
    PutUpcEanSymbol(row, narrow, left, parity, left + 6, bars);
    row.Finish();
    return true;
}

}  // namespace

bool EncodeUpcEan(BcdBarcode& r, int16_t length, int16_t digits, int16_t companion) {
    const bool upcA = digits == 12;
    if (companion != 0)
        return upcA ? DrawUpcEan(r, length, true, true) : DrawUpcEan(r, length, false, true);
    return upcA ? DrawUpcEan(r, length, true, false) : DrawUpcEan(r, length, false, false);
}

bool EncodeEan8(BcdBarcode& r, int16_t length, int16_t companion) {
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[8];
    if (!CopyWithCheckCharacter(r.data, 7, text)) return false;
    if (!FitsRow(int32_t{kEan8Modules} * narrow)) return false;
    const bool whole = companion == 0;

    RowWriter row = StartRow(r, length);
    SetText(r, text, 8, static_cast<int16_t>(kEan8Modules * narrow));
    const auto half = [&row, narrow, whole](const uint8_t* digits, DigitSet set) {
        if (whole)
            PutDigits(row, narrow, digits, 4, [set](int) { return set; });
        else
            for (int k = 0; k < 4; ++k) PutLightCharacter(row, narrow);
    };
    row.Modules(kNormalGuard, kGuardModules, narrow);
    half(text, kSetL);
    row.Modules(kCentreGuard, kCentreGuardModules, narrow);
    half(text + 4, kSetR);
    row.Modules(kNormalGuard, kGuardModules, narrow);
    row.Finish();
    return true;
}

bool EncodeUpcE(BcdBarcode& r, int16_t length, int16_t companion) {
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    // Every X is drawn, X6 included, so a non-digit anywhere is refused.
    if (!AllDigits(r.data, 6)) return false;
    if (!FitsRow(int32_t{kUpcEModules} * narrow)) return false;

    uint8_t expanded[11];
    ExpandUpcE(r.data, expanded);
    const uint8_t check = CheckCharacter(expanded, 11);
    uint8_t text[8];
    text[0] = '0';
    for (int i = 0; i < 6; ++i) text[i + 1] = r.data[i];
    text[7] = check;
    const uint8_t parity = kUpcEParity[check - '0'];
    const bool whole = companion == 0;

    RowWriter row = StartRow(r, length);
    SetText(r, text, 8, static_cast<int16_t>(kUpcEWidthModules * narrow));
    row.Modules(kNormalGuard, kGuardModules, narrow);
    if (whole)
        PutDigits(row, narrow, text + 1, 6, [parity](int k) { return SetOf(parity, k); });
    else
        for (int k = 0; k < 6; ++k) PutLightCharacter(row, narrow);
    row.Modules(kUpcEGuard, kUpcEEndGuardModules, narrow);
    row.Finish();
    return true;
}

}  // namespace kivbcd
