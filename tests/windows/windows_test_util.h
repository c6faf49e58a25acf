// Helpers for the tests of Kivbcd.dll.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kivbcd.h"

namespace kivbcd::testing {

// The six exports under the names that callers look up, with the types that
// kivbcd.h gives them (__stdcall included).
using CheckProtocolFn = decltype(&Bcd_CheckProtocol);
using GetBarcodeFn = decltype(&Bcd_GetBarcode);
using GetProtocolLimitFn = decltype(&Bcd_GetProtocolLimit);
using CheckDataLengthFn = decltype(&Bcd_CheckDataLength);
using CheckDataFn = decltype(&Bcd_CheckData);
using GetControlParamFn = decltype(&Bcd_GetControlParam);

struct ExportName {
    const char* name;
    const char* decorated;  // the __stdcall name: @ the bytes of the arguments
};

inline constexpr ExportName kExports[] = {
    {"Bcd_CheckProtocol", "Bcd_CheckProtocol@4"},
    {"Bcd_GetBarcode", "Bcd_GetBarcode@4"},
    {"Bcd_GetProtocolLimit", "Bcd_GetProtocolLimit@12"},
    {"Bcd_CheckDataLength", "Bcd_CheckDataLength@8"},
    {"Bcd_CheckData", "Bcd_CheckData@20"},
    {"Bcd_GetControlParam", "Bcd_GetControlParam@8"},
};

// A function of the module under a typed pointer (nullptr when missing). The
// detour through void (*)() is the cast that GCC accepts between unrelated
// function types.
template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The output and the result of one Bcd_CheckData call.
struct Checked {
    std::string output;
    int result;
};

inline Checked CheckWith(CheckDataFn check, int32_t protocol, const std::string& input,
                         int32_t checkLength = 0, int32_t markerStyle = 0) {
    std::vector<char> output(input.size() + 1, '\0');
    const int result = check(protocol, input.c_str(), output.data(), checkLength, markerStyle);
    return {output.data(), result};
}

}  // namespace kivbcd::testing
