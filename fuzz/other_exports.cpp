// Bcd_CheckProtocol, Bcd_GetProtocolLimit, Bcd_CheckDataLength and
// Bcd_GetControlParam with fuzzed integers, their outputs between canaries.
//
// Input layout (little-endian 32-bit integers, missing bytes read as 0):
//   bytes 0-3   the protocol code
//   bytes 4-7   the data length to test
//   bytes 8-47  what the caller's BcdControlParam holds before the call
//   bytes 48-55 what minLength and maxLength hold before the call
//
// Beside the bounds, the answers must agree with one another: the control
// parameters follow the length limits and the companion codes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_util.h"
#include "kivbcd.h"

namespace {

using kivbcd::fuzz::Guarded;
using kivbcd::fuzz::Require;

int32_t Read32(const uint8_t* data, size_t size, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        if (offset + i < size) value |= static_cast<uint32_t>(data[offset + i]) << (8 * i);
    return static_cast<int32_t>(value);
}

bool KnownProtocol(int32_t p) {
    if (p >= 0 && p <= 12) return true;
    switch (p) {
        case 130: case 131: case 132: case 133: case 137: case 139: case 140: return true;
        default: return false;
    }
}

bool IsBase(int32_t p) { return static_cast<uint32_t>(p) <= BCD_EAN13_ADDON5; }

struct Limits {
    int result;
    int32_t shortest, longest;
};

Limits CheckLimits(int32_t protocol, int32_t presetMin, int32_t presetMax) {
    Guarded block(2 * sizeof(int32_t));
    int32_t preset[2] = {presetMin, presetMax};
    std::memcpy(block.Middle(), preset, sizeof preset);
    auto* outputs = reinterpret_cast<int32_t*>(block.Middle());
    const int result = Bcd_GetProtocolLimit(protocol, &outputs[0], &outputs[1]);
    Require(block.CanariesIntact(), "nothing is written around minLength and maxLength");
    const Limits limits{result, outputs[0], outputs[1]};
    Require(result == (IsBase(protocol) ? 1 : 0), "limits exist exactly for the codes 0 to 12");
    if (result == 0) {
        Require(limits.shortest == 1 && limits.longest == 30, "a refused code gives 1 and 30");
    } else {
        Require(limits.shortest >= 1 && limits.shortest <= limits.longest && limits.longest <= 30,
                "limits lie within 1 to 30");
    }
    return limits;
}

void CheckLength(int32_t protocol, int32_t length, const Limits& limits) {
    const int result = Bcd_CheckDataLength(protocol, length);
    bool expected = limits.result == 1 && length >= limits.shortest && length <= limits.longest;
    if (protocol == BCD_POSTNET) expected = length == 5 || length == 9 || length == 11;
    if (protocol == BCD_ITF_SUM) expected = expected && length % 2 == 1;
    Require(result == (expected ? 1 : 0), "a length is accepted exactly within the limits");
}

void CheckControlParam(int32_t protocol, const uint8_t* data, size_t size, const Limits& limits) {
    Guarded block(sizeof(BcdControlParam));
    BcdControlParam preset;
    for (size_t i = 0; i < 10; ++i) preset.slot[i] = Read32(data, size, 8 + 4 * i);
    std::memcpy(block.Middle(), &preset, sizeof preset);
    auto* param = reinterpret_cast<BcdControlParam*>(block.Middle());
    const int result = Bcd_GetControlParam(protocol, param);
    Require(block.CanariesIntact(), "nothing is written around the control parameters");
    Require(result == (IsBase(protocol) ? 1 : 0), "control parameters exist for the codes 0 to 12");
    const int32_t* s = param->slot;

    if (result == 0) {
        for (int i = 0; i < 6; ++i) Require(s[i] == 5, "a refused code gives 5 in slots 0 to 5");
        Require(s[6] == 0 && s[7] == 0, "a refused code gives 0 in slots 6 and 7");
        Require(s[8] == preset.slot[8] && s[9] == preset.slot[9],
                "a refused code leaves slots 8 and 9");
        return;
    }
    for (int i = 0; i < 8; ++i) Require(s[i] == 0 || s[i] == 5, "slots 0 to 7 hold 0 or 5");
    const bool twoRows = KnownProtocol(protocol + BCD_COMPANION);
    const bool eanUpc = twoRows && protocol != BCD_POSTNET;
    Require((s[0] == 5) == (limits.shortest != limits.longest),
            "slot 0 goes with a variable length");
    const bool readsRatio = protocol == BCD_CODE39 || protocol == BCD_ITF || protocol == BCD_CODABAR;
    Require(s[1] == s[2] && (s[1] == 5) == readsRatio, "slots 1 and 2 go with ratio and checkDigit");
    Require(s[3] == s[5] && (s[3] == 0) == (protocol == BCD_POSTNET),
            "slots 3 and 5 go with widthIndex");
    Require((s[4] == 5) == !twoRows, "slot 4 goes with a single row");
    Require((s[6] == 5) == (protocol == BCD_CODE128 || protocol == BCD_EAN128),
            "slot 6 is Code 128's");
    Require((s[7] == 5) == (protocol == BCD_CODABAR), "slot 7 is Codabar's");
    if (eanUpc) {
        Require(s[8] == 0 && s[9] == 0, "the EAN/UPC family gives 0 in slots 8 and 9");
    } else {
        Require(s[8] == preset.slot[8] && s[9] == preset.slot[9],
                "other protocols leave slots 8 and 9");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int32_t protocol = Read32(data, size, 0);
    const int32_t length = Read32(data, size, 4);

    Require(Bcd_CheckProtocol(protocol) == (KnownProtocol(protocol) ? 1 : 0),
            "exactly the twenty protocol codes are known");
    const Limits limits = CheckLimits(protocol, Read32(data, size, 48), Read32(data, size, 52));
    CheckLength(protocol, length, limits);
    CheckControlParam(protocol, data, size, limits);
    return 0;
}
