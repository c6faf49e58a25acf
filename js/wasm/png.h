// A 1-bit greyscale PNG made from the label library's PBM, for the
// WebAssembly build, whose label library has no zlib to write its own.
#pragma once

#include "kivbcd/label.h"

namespace kivbcd::wasm {

// The PNG of a P4 PBM (as label::Write makes it): the same chunks as the
// label library's own PNG writer (IHDR, pHYs at `pixelsPerInch`, IDAT,
// IEND), 0 black as greyscale has it.
label::Bytes PngFromPbm(const label::Bytes& pbm, int pixelsPerInch);

}  // namespace kivbcd::wasm
