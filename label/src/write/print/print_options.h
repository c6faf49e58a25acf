// The print options by name (SetOption) and the millimetres they may be
// given in, turned into whole dots at the label's resolution.
#pragma once

#include <optional>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label::print {

// "printer", "label", "origin", "copies", "cut" and "module-mm": nullopt when
// `name` is none of them, else what SetOption returns for it.
std::optional<std::optional<Error>> SetPrintOption(Options& options, std::string_view name,
                                                   std::string_view value);

// The options with a module given in millimetres turned into its width
// index: the nearest whole number of dots at the dpi, at least 2.
Result<Options> ResolveModule(const Options& options);

// The label size given in millimetres in dots at `dpi` (where no dots are given).
PrintOptions ResolveLabelSize(const PrintOptions& print, int dpi);

}  // namespace kivbcd::label::print
