// The module and the label size given in millimetres, turned into whole
// dots at the label's resolution.
#pragma once

#include "kivbcd/label.h"

namespace kivbcd::label::print {

// The options with a module given in millimetres turned into its width
// index: the nearest whole number of dots at the dpi, at least 2.
Result<Options> ResolveModule(const Options& options);

// The label size given in millimetres in dots at `dpi` (where no dots are given).
PrintOptions ResolveLabelSize(const PrintOptions& print, int dpi);

}  // namespace kivbcd::label::print
