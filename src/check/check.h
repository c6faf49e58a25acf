// Protocol information and input checking: length limits, the input filter
// and the settings that apply to each protocol.
#pragma once

#include <cstdint>

#include "kivbcd.h"

namespace kivbcd {

bool GetProtocolLimit(int32_t protocol, int32_t& minLength, int32_t& maxLength);
bool CheckDataLength(int32_t protocol, int32_t dataLength);
bool CheckData(int32_t protocol, const char* input, char* output, int32_t checkLength,
               int32_t markerStyle);
bool GetControlParam(int32_t protocol, BcdControlParam& param);

}  // namespace kivbcd
