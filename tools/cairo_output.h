// The parts of the output that go through cairo: text, PNG, SVG and PDF.
#pragma once

#include <cstdio>
#include <string>

#include "layout.h"
#include "output.h"
#include "raster.h"

namespace kivbcd::tool {

// True when the tool was built with cairo.
bool HaveCairo();

// Frees what cairo keeps for the whole process (font caches), so that leak
// checkers see only the tool's own memory. Call once, at the end.
void ReleaseCairo();

// Sets the labels into the picture, each dot `scale` pixels.
void DrawLabels(GreyPicture& picture, const Layout& layout, int scale);

bool WritePng(const GreyPicture& picture, std::FILE* stream, std::string& error);

// SVG or PDF, one dot 72 / dpi points.
bool WriteVector(const Layout& layout, Format format, int dpi, std::FILE* stream,
                 std::string& error);

}  // namespace kivbcd::tool
