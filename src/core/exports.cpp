// The six exported functions: thin C shims over the internals.
#include <cstddef>

#include "check/check.h"
#include "core/render.h"
#include "kivbcd.h"

static_assert(sizeof(BcdBarcode) == 666, "BcdBarcode is 666 bytes");
static_assert(offsetof(BcdBarcode, protocol) == 0);
static_assert(offsetof(BcdBarcode, widthIndex) == 2);
static_assert(offsetof(BcdBarcode, checkDigit) == 4);
static_assert(offsetof(BcdBarcode, ratio) == 6);
static_assert(offsetof(BcdBarcode, data) == 8);
static_assert(offsetof(BcdBarcode, length) == 100);
static_assert(offsetof(BcdBarcode, image) == 102);
static_assert(offsetof(BcdBarcode, symbolWidth) == 614);
static_assert(offsetof(BcdBarcode, text) == 616);
static_assert(offsetof(BcdBarcode, textLength) == 664);
static_assert(sizeof(BcdControlParam) == 40);

extern "C" {

BCD_API int BCD_CALL Bcd_CheckProtocol(int32_t protocol) {
    return kivbcd::CheckProtocol(protocol) ? 1 : 0;
}

BCD_API int BCD_CALL Bcd_GetBarcode(BcdBarcode* barcode) {
    return barcode != nullptr && kivbcd::GetBarcode(*barcode) == kivbcd::Refusal::kNone ? 1 : 0;
}

BCD_API int BCD_CALL Bcd_GetProtocolLimit(int32_t protocol, int32_t* minLength,
                                          int32_t* maxLength) {
    int32_t shortest = 0;
    int32_t longest = 0;
    const bool known = kivbcd::GetProtocolLimit(protocol, shortest, longest);
    if (minLength != nullptr) *minLength = shortest;
    if (maxLength != nullptr) *maxLength = longest;
    return known ? 1 : 0;
}

BCD_API int BCD_CALL Bcd_CheckDataLength(int32_t protocol, int32_t dataLength) {
    return kivbcd::CheckDataLength(protocol, dataLength) ? 1 : 0;
}

BCD_API int BCD_CALL Bcd_CheckData(int32_t protocol, const char* input, char* output,
                                   int32_t checkLength, int32_t markerStyle) {
    if (input == nullptr || output == nullptr) return 0;
    return kivbcd::CheckData(protocol, input, output, checkLength, markerStyle) ? 1 : 0;
}

BCD_API int BCD_CALL Bcd_GetControlParam(int32_t protocol, BcdControlParam* param) {
    if (param == nullptr) return 0;
    return kivbcd::GetControlParam(protocol, *param) ? 1 : 0;
}

}  // extern "C"
