// The error for a record that Bcd_GetBarcode refused, naming the core's own
// reason rather than guessing one.
#pragma once

#include "kivbcd.h"
#include "kivbcd/label.h"

namespace kivbcd::label {

// A data error for `record`, which the core refused: a row too wide says
// which narrow width it was tried at and what to do about it.
Error RefusedRecord(const BcdBarcode& record);

}  // namespace kivbcd::label
