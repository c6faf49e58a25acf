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

constexpr SetOffsetTable<10> kUpcESets = OffsetsOf(kUpcEParity, 6);

// The 11-digit UPC-A number (number system 0, no check digit) that the six
// UPC-E characters stand for.
constexpr void ExpandUpcE(const uint8_t* x, uint8_t* expanded) {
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

// The weighted sum of the check digit of the UPC-A number ExpandUpcE makes
// (3 at an even index of its 11 digits, 1 at an odd one).
constexpr unsigned ExpandedSum(const uint8_t* x) {
    uint8_t expanded[11] = {};
    ExpandUpcE(x, expanded);
    unsigned sum = 0;
    for (int i = 0; i < 11; ++i) sum += (expanded[i] - unsigned{'0'}) * (i % 2 == 0 ? 3 : 1);
    return sum;
}

// The weight of each of X1 to X6 in that sum, by X6, as bytes in memory
// order: `counted` holds the ones of weight 1 or 3, `tripled` those of 3 (X6
// of 3 or 4 is a count of zeros and weighs 0). The sum then takes a few word
// operations, where the number was expanded and its 11 digits summed one by
// one (bench/README.md).
struct UpcEWeights {
    uint8_t counted[8];
    uint8_t tripled[8];
};

struct UpcEWeightTable {
    UpcEWeights of[10];
};

// Each weight read off ExpandedSum: X_i alone at 1 (X6 alone at its own
// value, which picks the expansion; X6 of 0 adds nothing at any weight).
constexpr UpcEWeightTable MakeUpcEWeights() {
    UpcEWeightTable table{};
    for (int x6 = 0; x6 < 10; ++x6) {
        uint8_t x[6] = {'0', '0', '0', '0', '0', static_cast<uint8_t>('0' + x6)};
        const unsigned base = ExpandedSum(x);
        for (int i = 0; i < 6; ++i) {
            unsigned weight = 0;
            if (i < 5) {
                x[i] = '1';
                weight = ExpandedSum(x) - base;
                x[i] = '0';
            } else if (x6 != 0) {
                weight = base / static_cast<unsigned>(x6);
            }
            table.of[x6].counted[i] = weight != 0 ? 0xFF : 0;
            table.of[x6].tripled[i] = weight == 3 ? 0xFF : 0;
        }
    }
    return table;
}

constexpr UpcEWeightTable kUpcEWeights = MakeUpcEWeights();

// The weighted sum of the six digits at `x` from their weights, in words:
// each digit's value (its low four bits), doubled once more where it weighs
// 3; the bytes (27 at most) then add up, six of them, in the top byte of a
// product, below 256 at every byte on the way.
KIVBCD_INLINE unsigned UpcESum(const uint8_t* x) {
    const UpcEWeights& w = kUpcEWeights.of[x[5] - '0'];
    const uint64_t values = WordAt(x) & kDigitValues;
    return ByteSum((values & WordAt(w.counted)) + ((values & WordAt(w.tripled)) << 1));
}

// UpcESum agrees with the expansion for every X6 and every digit in every
// other position (the sum is linear in the digits, so that covers all).
constexpr bool UpcEWeightsAgree() {
    for (int x6 = 0; x6 < 10; ++x6)
        for (int i = 0; i < 5; ++i)
            for (int d = 0; d < 10; ++d) {
                uint8_t x[6] = {'0', '0', '0', '0', '0', static_cast<uint8_t>('0' + x6)};
                x[i] = static_cast<uint8_t>('0' + d);
                unsigned sum = 0;
                for (int k = 0; k < 6; ++k) {
                    const unsigned weight = kUpcEWeights.of[x6].tripled[k] != 0   ? 3
                                            : kUpcEWeights.of[x6].counted[k] != 0 ? 1
                                                                                  : 0;
                    sum += weight * (x[k] - unsigned{'0'});
                }
                if (sum != ExpandedSum(x)) return false;
            }
    return true;
}
static_assert(UpcEWeightsAgree());

// UPC-A (11 data digits) or EAN-13 (12), the whole symbol or a companion
// row.
template <bool kUpcA, bool kCompanion, class R>
Refusal DrawUpcEan(R& r, int length) {
    constexpr int dataDigits = kUpcA ? 11 : 12;
    constexpr Bars kBars = !kCompanion ? Bars::kAll
                           : kUpcA     ? Bars::kGuardsAndOuterDigits
                                       : Bars::kGuards;
    if (!FitsText(dataDigits + 1, TextSize(r))) return Refusal::kText;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[DigitRoom(12)];
    if (!CopyWithCheckCharacter(r.data, dataDigits, text)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kUpcEanModules} * narrow, RowBytes(r))) return Refusal::kRow;

    // UPC-A is drawn as the EAN-13 symbol of leading digit 0, all in set L.
    const Codes left = kUpcA ? CodesOf(r.data, kFirstDigitSets.of[0])
                             : CodesOf(r.data + 1, kFirstDigitSets.of[text[0] - '0']);

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, narrow, bits);
    SetText(r, r.data, dataDigits, kUpcEanModules * narrow);
    AppendText(r, text + dataDigits, 1);
    PutUpcEanSymbol<kBars>(row, left, text + (kUpcA ? 6 : 7));
    row.Finish();
    return Refusal::kNone;
}

// EAN-8, the whole symbol or its companion row.
template <bool kWhole, class R>
Refusal DrawEan8(R& r, int length) {
    if (!FitsText(8, TextSize(r))) return Refusal::kText;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    uint8_t text[8];
    if (!CopyWithCheckCharacter(r.data, 7, text)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kEan8Modules} * narrow, RowBytes(r))) return Refusal::kRow;

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, narrow, bits);
    SetText(r, r.data, 7, kEan8Modules * narrow);
    AppendText(r, text + 7, 1);
    row.PutPattern(kNormalGuard);
    for (int k = 0; k < 4; ++k) row.PutPattern(kCharacters.of[kWhole ? Code(text[k], kSetL) : kLightCode]);
    row.PutPattern(kCentreGuard);
    for (int k = 4; k < 8; ++k) row.PutPattern(kCharacters.of[kWhole ? Code(text[k], kSetR) : kLightCode]);
    row.PutPattern(kNormalGuard);
    row.Finish();
    return Refusal::kNone;
}

// UPC-E, the whole symbol or its companion row.
template <bool kWhole, class R>
Refusal DrawUpcE(R& r, int length) {
    if (!FitsText(8, TextSize(r))) return Refusal::kText;
    const int16_t narrow = ElementWidth(0, r.widthIndex, r.ratio);
    // Every X is drawn, X6 included, so a non-digit anywhere is refused.
    uint8_t text[1 + DigitRoom(6)];
    DigitSums sums;
    if (!CopyDigits(r.data, 6, text + 1, sums)) return Refusal::kCharacter;
    if (!FitsRow(int32_t{kUpcEModules} * narrow, RowBytes(r))) return Refusal::kRow;

    text[0] = '0';
    text[7] = CheckOfSum(UpcESum(r.data));
    const Codes codes = CodesOf(r.data, kUpcESets.of[text[7] - '0']);

    ModuleBitsOf<R> bits;
    RowWriter row = StartRow(r, length, narrow, bits);
    SetText(r, text, 1, kUpcEWidthModules * narrow);
    AppendText(r, r.data, 6);
    AppendText(r, text + 7, 1);
    row.PutPattern(kNormalGuard);
    for (int k = 0; k < 6; ++k) row.PutPattern(kCharacters.of[kWhole ? codes.of[k] : kLightCode]);
    row.PutPattern(kUpcEGuard);
    row.Finish();
    return Refusal::kNone;
}

}  // namespace

template <class R>
Refusal EncodeUpcEan(R& r, int length, UpcEan symbology, Row row) {
    const bool companion = row == Row::kCompanion;
    if (symbology == UpcEan::kUpcA)
        return companion ? DrawUpcEan<true, true>(r, length) : DrawUpcEan<true, false>(r, length);
    return companion ? DrawUpcEan<false, true>(r, length) : DrawUpcEan<false, false>(r, length);
}

template <class R>
Refusal EncodeEan8(R& r, int length, Row row) {
    return row == Row::kCompanion ? DrawEan8<false>(r, length) : DrawEan8<true>(r, length);
}

template <class R>
Refusal EncodeUpcE(R& r, int length, Row row) {
    return row == Row::kCompanion ? DrawUpcE<false>(r, length) : DrawUpcE<true>(r, length);
}

#define KIVBCD_INSTANTIATE(R) template Refusal EncodeUpcEan(R&, int, UpcEan, Row);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE
#define KIVBCD_INSTANTIATE(R) template Refusal EncodeEan8(R&, int, Row);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE
#define KIVBCD_INSTANTIATE(R) template Refusal EncodeUpcE(R&, int, Row);
KIVBCD_FOR_BOTH_RECORDS(KIVBCD_INSTANTIATE)
#undef KIVBCD_INSTANTIATE

}  // namespace kivbcd
