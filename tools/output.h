// Writing a laid-out label: PNG, SVG and PDF through cairo, PBM without any
// library, and a preview for the terminal.
#pragma once

#include <string>

#include "layout.h"

namespace kivbcd::tool {

enum class Format { kPng, kSvg, kPdf, kPbm };

// The format that the file name's extension names; false for any other.
bool FormatOf(const std::string& path, Format& format);

// False when this build cannot write the format (no cairo).
bool CanWrite(Format format);

struct OutputOptions {
    int scale = 1;   // PNG and PBM: pixels per dot each way
    int dpi = 203;   // SVG and PDF: dots per inch of the printed size
};

// The pixel size a PNG or PBM of the layout would have; false with a
// message when it is too large to write.
bool CheckPictureSize(const Layout& layout, const OutputOptions& options, std::string& error);

// Writes the file completely under a temporary name beside `path` and then
// renames it, so that no half-written or stale file is left on a failure.
bool WriteLayout(const Layout& layout, Format format, const std::string& path,
                 const OutputOptions& options, std::string& error);

// The bars drawn with block characters, two dots to a character, and the
// human-readable line under them.
std::string Preview(const Layout& layout);

}  // namespace kivbcd::tool
