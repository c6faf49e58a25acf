#include "check/check.h"

namespace kivbcd {

bool GetProtocolLimit(int32_t, int32_t& minLength, int32_t& maxLength) {
    minLength = 1;
    maxLength = 30;
    return false;
}

bool CheckDataLength(int32_t, int32_t) { return false; }

}  // namespace kivbcd
