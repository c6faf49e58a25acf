// The writers behind Write, one format each, to memory.
#pragma once

#include "kivbcd/label.h"

namespace kivbcd::label {

// PBM (P4) and 1-bit PNG of the bitmap, each dot `scale` pixels each way.
Result<Bytes> WritePbm(const Label& label);
Result<Bytes> WritePng(const Label& label);
std::optional<Error> AppendPng(Bytes& out, const Label& label);
bool CanWritePng();

// SVG and PDF at the label's dpi, rotated as the bitmap is.
Result<Bytes> WriteSvg(const Label& label);
Result<Bytes> WritePdf(const Label& label);
bool CanWriteVector();

// ZPL II, EPL2, TSPL or ESC/POS at the label's dpi with its print options
// (label/src/write/print).
Result<Bytes> WritePrintJob(const Label& label, Format format);

// Black bars on a white ground, the one pair PBM and printer jobs take.
inline bool BlackOnWhite(const Options& o) {
    return o.foreground == 0x000000 && o.background == 0xFFFFFFu;
}

// The pixel size of the raster writers, or an error when it is too large.
std::optional<Error> CheckPictureSize(const Label& label);

}  // namespace kivbcd::label
