#include "check/check.h"

namespace kivbcd {

bool GetControlParam(int32_t, BcdControlParam&) { return false; }

}  // namespace kivbcd
