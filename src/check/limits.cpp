// Shortest and longest data length of each base protocol, counted in the
// characters the caller puts into `data` (no start, stop or check character
// the encoder adds; Codabar counts its own start and stop characters; the
// EAN/UPC family counts its digits without the check digit).
#include "check/check.h"

namespace kivbcd {

namespace {

struct LengthLimit {
    int32_t shortest;
    int32_t longest;
};

constexpr uint32_t kBaseProtocols = 13;

// Indexed by protocol code 0..12.
constexpr LengthLimit kLimits[kBaseProtocols] = {
    {1, 30},   // BCD_CODE39
    {1, 30},   // BCD_ITF
    {11, 11},  // BCD_UPCA
    {6, 6},    // BCD_UPCE
    {12, 12},  // BCD_EAN13
    {7, 7},    // BCD_EAN8
    {3, 30},   // BCD_CODABAR
    {1, 30},   // BCD_CODE128
    {1, 30},   // BCD_EAN128
    {5, 11},   // BCD_POSTNET: 5, 9 or 11 only
    {3, 15},   // BCD_ITF_SUM: odd lengths only
    {14, 14},  // BCD_EAN13_ADDON2
    {17, 17},  // BCD_EAN13_ADDON5
};

// POSTNET: ZIP, ZIP+4 and delivery point (ZIP+4 and two more digits).
constexpr bool IsPostnetLength(int32_t length) {
    return length == 5 || length == 9 || length == 11;
}

// With its digit-sum check digit, an odd count gives the even number of
// digits that Interleaved 2 of 5 pairs up.
constexpr bool IsItfSumLength(int32_t length, const LengthLimit& limit) {
    return length >= limit.shortest && length <= limit.longest && length % 2 != 0;
}

}  // namespace

bool GetProtocolLimit(int32_t protocol, int32_t& minLength, int32_t& maxLength) {
    minLength = 1;
    maxLength = 30;
    const uint32_t code = static_cast<uint32_t>(protocol);
    if (code >= kBaseProtocols) return false;
    minLength = kLimits[code].shortest;
    maxLength = kLimits[code].longest;
    return true;
}

bool CheckDataLength(int32_t protocol, int32_t dataLength) {
    LengthLimit limit{};
    if (!GetProtocolLimit(protocol, limit.shortest, limit.longest)) return false;
    if (protocol == BCD_POSTNET) return IsPostnetLength(dataLength);
    if (protocol == BCD_ITF_SUM) return IsItfSumLength(dataLength, limit);
    return dataLength >= limit.shortest && dataLength <= limit.longest;
}

}  // namespace kivbcd
