// What the option table's users inside the library share: the readers of
// whole numbers and flags as typed, and the rules of the options against a
// format, which Write checks.
#pragma once

#include <optional>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label {

// A whole number from `low` to `high` as typed (digits only), or nullopt.
std::optional<int> ParseInt(std::string_view text, int low, int high);
// A flag's value: "", "1", "true", "0" or "false".
std::optional<bool> ParseFlag(std::string_view text);

// An error of kind kOption for an option given that does not apply to the
// format, or a printer's language that is not the format.
std::optional<Error> CheckFormat(const Options& options, Format format);

}  // namespace kivbcd::label
