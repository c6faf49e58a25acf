// Not drawn yet: refused until this family's encoder is written.
#include "encoders/encoders.h"

namespace kivbcd {

bool EncodePostnet(BcdBarcode&, int16_t) { return false; }

bool EncodePostnetBars(BcdBarcode&, int16_t) { return false; }

}  // namespace kivbcd
