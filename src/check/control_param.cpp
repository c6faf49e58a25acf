// Which of a caller's settings apply to each protocol: 5 applies, 0 does not.
// Slots 1 and 2 go with `ratio` and `checkDigit`, slots 3 and 5 with
// `widthIndex`; the others belong to settings of the caller that the
// renderer never reads.
#include "check/check.h"

namespace kivbcd {

namespace {

constexpr int32_t kApplies = 5;
constexpr int32_t kDoesNotApply = 0;

void SetSlots(BcdControlParam& param, int first, int last, int32_t value) {
    for (int slot = first; slot <= last; ++slot) param.slot[slot] = value;
}

}  // namespace

bool GetControlParam(int32_t protocol, BcdControlParam& param) {
    SetSlots(param, 0, 5, kApplies);
    SetSlots(param, 6, 7, kDoesNotApply);
    if (static_cast<uint32_t>(protocol) > BCD_EAN13_ADDON5) return false;
    switch (protocol) {
        case BCD_CODE39:
        case BCD_ITF:
            break;
        case BCD_CODABAR:
            param.slot[7] = kApplies;
            break;
        case BCD_CODE128:
        case BCD_EAN128:
            param.slot[6] = kApplies;
            SetSlots(param, 1, 2, kDoesNotApply);
            break;
        case BCD_ITF_SUM:
            SetSlots(param, 1, 2, kDoesNotApply);
            break;
        case BCD_POSTNET:
            SetSlots(param, 1, 5, kDoesNotApply);
            break;
        default:  // the EAN/UPC family, fixed lengths, two bar heights
            SetSlots(param, 8, 9, kDoesNotApply);
            SetSlots(param, 0, 2, kDoesNotApply);
            param.slot[4] = kDoesNotApply;
            break;
    }
    return true;
}

}  // namespace kivbcd
