#include "input/lengths.h"

#include <algorithm>

#include "input/symbology.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"

namespace kivbcd::label {

namespace {

// The shortest data: Codabar's start and stop characters around one more.
int32_t Shortest(int protocol) { return protocol == BCD_CODABAR ? 3 : 1; }

}  // namespace

bool LengthByRow(int protocol) {
    return protocol == BCD_CODE39 || protocol == BCD_CODABAR || protocol == BCD_CODE128 ||
           protocol == BCD_EAN128;
}

bool AcceptsLength(int protocol, int32_t length) {
    if (!LengthByRow(protocol)) return Bcd_CheckDataLength(protocol, length) == 1;
    return length >= Shortest(protocol) &&
           (protocol != BCD_EAN128 || length <= kGs1MaxDataCharacters);
}

bool AcceptsShortest(int protocol, int32_t length) {
    return LengthByRow(protocol) ? length >= Shortest(protocol) : AcceptsLength(protocol, length);
}

int32_t MostSymbolCharacters(int protocol) {
    if (LengthByRow(protocol)) return core::kMaxDataLength;
    int32_t shortest = 0;
    int32_t longest = 0;
    Bcd_GetProtocolLimit(protocol, &shortest, &longest);
    return std::max(longest, 0);
}

std::string DataLengthsInWords(int protocol) {
    if (protocol == BCD_EAN128) return "1 to " + std::to_string(kGs1MaxDataCharacters);
    if (LengthByRow(protocol)) return std::to_string(Shortest(protocol)) + " or more";
    return DescribeLengths(protocol);
}

std::string StandardLimit(int protocol) {
    switch (protocol) {
        case BCD_EAN128:
            return "GS1-128 takes at most " + std::to_string(kGs1MaxDataCharacters) +
                   " data characters";
        case BCD_CODE128: return "Code 128 sets no limit";
        case BCD_CODE39: return "Code 39 sets no limit";
        case BCD_CODABAR: return "Codabar sets no limit";
        default: return "the record takes " + DescribeLengths(protocol);
    }
}

}  // namespace kivbcd::label
