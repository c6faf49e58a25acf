// Not drawn yet: refused until this family's encoder is written.
#include "encoders/encoders.h"

namespace kivbcd {

bool EncodeUpcEan(BcdBarcode&, int16_t, int16_t, int16_t) { return false; }

bool EncodeEan8(BcdBarcode&, int16_t, int16_t) { return false; }

bool EncodeUpcE(BcdBarcode&, int16_t, int16_t) { return false; }

}  // namespace kivbcd
