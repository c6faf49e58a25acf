// The human-readable characters set into the bitmap, whole dots only.
#pragma once

#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label {

// Sets every run into the unrotated bitmap, one pixel a dot.
void DrawTexts(Bitmap& bitmap, const std::vector<TextRun>& texts);

}  // namespace kivbcd::label
