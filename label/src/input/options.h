// The ranges of the options, shared by SetOption and by Render, which takes
// Options filled in by hand as well.
#pragma once

#include <optional>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label {

// A whole number from `low` to `high` as typed (digits only), or nullopt.
std::optional<int> ParseInt(std::string_view text, int low, int high);
// A flag's value: "", "1", "true", "0" or "false".
std::optional<bool> ParseFlag(std::string_view text);

// An error of kind kOption for the first option outside its range; the
// symbology is not looked at.
std::optional<Error> CheckRanges(const Options& options);

// An error of kind kOption for an option that does not apply to the symbology.
std::optional<Error> CheckApplies(const SymbologyInfo& symbology, const Options& options);

}  // namespace kivbcd::label
