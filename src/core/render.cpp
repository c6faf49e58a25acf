#include "core/render.h"

#include <algorithm>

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

// An unknown protocol is refused here, with no case for it.
template <class R>
Refusal Dispatch(R& r, int length) {
    constexpr Row kWhole = Row::kWhole;
    constexpr Row kCompanion = Row::kCompanion;
    switch (r.protocol) {
        case BCD_CODE39: return EncodeCode39(r, length);
        case BCD_ITF: return EncodeItf(r, length, ItfCheck::kOnRequest);
        case BCD_ITF_SUM: return EncodeItf(r, length, ItfCheck::kDigitSum);
        case BCD_UPCA: return EncodeUpcEan(r, length, UpcEan::kUpcA, kWhole);
        case BCD_EAN13: return EncodeUpcEan(r, length, UpcEan::kEan13, kWhole);
        case BCD_UPCA + BCD_COMPANION: return EncodeUpcEan(r, length, UpcEan::kUpcA, kCompanion);
        case BCD_EAN13 + BCD_COMPANION: return EncodeUpcEan(r, length, UpcEan::kEan13, kCompanion);
        case BCD_UPCE: return EncodeUpcE(r, length, kWhole);
        case BCD_UPCE + BCD_COMPANION: return EncodeUpcE(r, length, kCompanion);
        case BCD_EAN8: return EncodeEan8(r, length, kWhole);
        case BCD_EAN8 + BCD_COMPANION: return EncodeEan8(r, length, kCompanion);
        case BCD_CODABAR: return EncodeCodabar(r, length);
        case BCD_CODE128: return EncodeCode128(r, length, Code128Kind::kPlain);
        case BCD_EAN128: return EncodeCode128(r, length, Code128Kind::kGs1);
        case BCD_POSTNET: return EncodePostnet(r, length, kWhole);
        case BCD_POSTNET + BCD_COMPANION: return EncodePostnet(r, length, kCompanion);
        case BCD_EAN13_ADDON2: return EncodeEan13AddOn(r, length, AddOn::kTwoDigits, kWhole);
        case BCD_EAN13_ADDON5: return EncodeEan13AddOn(r, length, AddOn::kFiveDigits, kWhole);
        case BCD_EAN13_ADDON2 + BCD_COMPANION:
            return EncodeEan13AddOn(r, length, AddOn::kTwoDigits, kCompanion);
        case BCD_EAN13_ADDON5 + BCD_COMPANION:
            return EncodeEan13AddOn(r, length, AddOn::kFiveDigits, kCompanion);
        default: return Refusal::kProtocol;
    }
}

Refusal GetBarcode(BcdBarcode& r) {
    if (r.length <= 0) return Refusal::kLength;
    if (r.widthIndex < 0) return Refusal::kWidth;
    const int length = r.length > BCD_DATA_SIZE ? BCD_DATA_SIZE : r.length;
    return Dispatch(r, length);
}

namespace core {

// The data copied where the encoders may read past it (kDataSlack); the
// sizes taken as at most the largest the encoders fill.
Refusal Encode(const Request& request, Symbol& symbol) {
    if (request.length <= 0 || request.length > kMaxDataLength) return Refusal::kLength;
    if (request.widthIndex < 0) return Refusal::kWidth;
    uint8_t data[kMaxDataLength + kDataSlack];
    std::memcpy(data, request.data, static_cast<size_t>(request.length));
    std::memset(data + request.length, 0, kDataSlack);
    Buffers b{request.protocol, request.widthIndex, request.checkDigit, request.ratio,
              data, request.length,
              symbol.row, std::min(symbol.rowBytes, kMaxRowBytes),
              symbol.text, std::min(symbol.textSize, kMaxTextLength), 0, 0};
    const Refusal why = Dispatch(b, request.length);
    if (why != Refusal::kNone) return why;
    symbol.width = b.symbolWidth;
    symbol.textLength = b.textLength;
    return why;
}

}  // namespace core

}  // namespace kivbcd
