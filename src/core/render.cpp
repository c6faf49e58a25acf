#include "core/render.h"

#include "encoders/encoders.h"

namespace kivbcd {

bool CheckProtocol(int32_t protocol) {
    switch (protocol) {
        case BCD_CODE39: case BCD_ITF: case BCD_UPCA: case BCD_UPCE: case BCD_EAN13:
        case BCD_EAN8: case BCD_CODABAR: case BCD_CODE128: case BCD_EAN128: case BCD_POSTNET:
        case BCD_ITF_SUM: case BCD_EAN13_ADDON2: case BCD_EAN13_ADDON5:
        case BCD_UPCA + BCD_COMPANION: case BCD_UPCE + BCD_COMPANION:
        case BCD_EAN13 + BCD_COMPANION: case BCD_EAN8 + BCD_COMPANION:
        case BCD_POSTNET + BCD_COMPANION: case BCD_EAN13_ADDON2 + BCD_COMPANION:
        case BCD_EAN13_ADDON5 + BCD_COMPANION:
            return true;
        default:
            return false;
    }
}

namespace {

Refusal Dispatch(BcdBarcode& r, int16_t length) {
    switch (r.protocol) {
        case BCD_CODE39: return EncodeCode39(r, length);
        case BCD_ITF: return EncodeItf(r, length, BCD_ITF);
        case BCD_ITF_SUM: return EncodeItf(r, length, BCD_ITF_SUM);
        case BCD_UPCA: return EncodeUpcEan(r, length, 12, 0);
        case BCD_EAN13: return EncodeUpcEan(r, length, 13, 0);
        case BCD_UPCA + BCD_COMPANION: return EncodeUpcEan(r, length, 12, 1);
        case BCD_EAN13 + BCD_COMPANION: return EncodeUpcEan(r, length, 13, 1);
        case BCD_UPCE: return EncodeUpcE(r, length, 0);
        case BCD_UPCE + BCD_COMPANION: return EncodeUpcE(r, length, 1);
        case BCD_EAN8: return EncodeEan8(r, length, 0);
        case BCD_EAN8 + BCD_COMPANION: return EncodeEan8(r, length, 1);
        case BCD_CODABAR: return EncodeCodabar(r, length);
        case BCD_CODE128: return EncodeCode128(r, length, 0);
        case BCD_EAN128: return EncodeCode128(r, length, 1);
        case BCD_POSTNET: return EncodePostnet(r, length);
        case BCD_POSTNET + BCD_COMPANION: return EncodePostnetBars(r, length);
        case BCD_EAN13_ADDON2: return EncodeEan13AddOn(r, length, 15, 0);
        case BCD_EAN13_ADDON5: return EncodeEan13AddOn(r, length, 18, 0);
        case BCD_EAN13_ADDON2 + BCD_COMPANION: return EncodeEan13AddOn(r, length, 15, 1);
        case BCD_EAN13_ADDON5 + BCD_COMPANION: return EncodeEan13AddOn(r, length, 18, 1);
        default: return Refusal::kProtocol;
    }
}

}  // namespace

// An unknown protocol is refused by Dispatch, which has no case for it.
Refusal GetBarcode(BcdBarcode& r) {
    if (r.length <= 0) return Refusal::kLength;
    if (r.widthIndex < 0) return Refusal::kWidth;
    const int16_t length = r.length > kMaxDataLength ? kMaxDataLength : r.length;
    return Dispatch(r, length);
}

}  // namespace kivbcd
