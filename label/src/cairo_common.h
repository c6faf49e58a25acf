// What the cairo parts share: the text of the label set in user units of dots.
#pragma once

#include <cairo.h>

#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label {

void ShowTexts(cairo_t* cr, const std::vector<TextRun>& texts);

// Frees cairo's and fontconfig's process-wide caches when the process ends,
// so that leak checkers see only our own memory. Once per process.
void ReleaseCairoAtExit();

}  // namespace kivbcd::label
