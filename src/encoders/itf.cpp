// Not drawn yet: refused until this family's encoder is written.
#include "encoders/encoders.h"

namespace kivbcd {

bool EncodeItf(BcdBarcode&, int16_t, int16_t) { return false; }

}  // namespace kivbcd
