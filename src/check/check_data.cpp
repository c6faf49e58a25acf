#include "check/check.h"

namespace kivbcd {

bool CheckData(int32_t, const char*, char*, int32_t, int32_t) { return false; }

}  // namespace kivbcd
