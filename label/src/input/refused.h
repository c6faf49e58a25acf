// The error for a symbol the core refused, naming the core's own reason
// rather than guessing one.
#pragma once

#include "kivbcd/core.hpp"
#include "kivbcd/label.h"

namespace kivbcd::label {

// A data error for `request` of `symbology` with `options`, which the core
// refused for `why`: a symbol too long names the standard's limit and the
// row's at this width, and the width that holds it where there is one.
Error Refused(const SymbologyInfo& symbology, const Options& options,
              const core::Request& request, Refusal why);

}  // namespace kivbcd::label
