#include "input/lengths.h"

#include <algorithm>
#include <array>

#include "input/symbology.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"

namespace kivbcd::label {

namespace {

// The shortest data: Codabar's start and stop characters around one more.
int32_t Shortest(int protocol) { return protocol == BCD_CODABAR ? 3 : 1; }

// The record's limits of each base protocol, asked of the core once for
// all: the lengths below 64 that Bcd_CheckDataLength takes, a bit each
// (every record's longest is far below), and the longest. A label asks
// three times (through the core's exports, 130 of an EAN-13's
// instructions).
constexpr int kProtocols = BCD_EAN13_ADDON5 + 1;
constexpr int32_t kTabled = 64;
struct RecordLimits {
    std::array<uint64_t, kProtocols> taken{};
    std::array<int32_t, kProtocols> longest{};
};

const RecordLimits& Limits() {
    static const RecordLimits limits = [] {
        RecordLimits made;
        for (int p = 0; p < kProtocols; ++p) {
            for (int32_t n = 0; n < kTabled; ++n)
                if (Bcd_CheckDataLength(p, n) == 1)
                    made.taken[static_cast<size_t>(p)] |= uint64_t{1} << n;
            int32_t shortest = 0;
            int32_t longest = 0;
            Bcd_GetProtocolLimit(p, &shortest, &longest);
            made.longest[static_cast<size_t>(p)] = std::max(longest, 0);
        }
        return made;
    }();
    return limits;
}

bool IsBase(int protocol) { return protocol >= 0 && protocol < kProtocols; }

}  // namespace

bool LengthByRow(int protocol) {
    return protocol == BCD_CODE39 || protocol == BCD_CODABAR || protocol == BCD_CODE128 ||
           protocol == BCD_EAN128;
}

bool AcceptsLength(int protocol, int32_t length) {
    if (!LengthByRow(protocol)) {
        if (!IsBase(protocol) || length < 0 || length >= kTabled)
            return Bcd_CheckDataLength(protocol, length) == 1;
        return ((Limits().taken[static_cast<size_t>(protocol)] >> length) & 1) != 0;
    }
    return length >= Shortest(protocol) &&
           (protocol != BCD_EAN128 || length <= kGs1MaxDataCharacters);
}

bool AcceptsShortest(int protocol, int32_t length) {
    return LengthByRow(protocol) ? length >= Shortest(protocol) : AcceptsLength(protocol, length);
}

int32_t MostSymbolCharacters(int protocol) {
    if (LengthByRow(protocol)) return core::kMaxDataLength;
    if (IsBase(protocol)) return Limits().longest[static_cast<size_t>(protocol)];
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
