// The package type codes that (7041) carries.
#pragma once

#include <span>
#include <string_view>

namespace kivbcd::label::gs1 {

// Whether `code` is one of GS1's package type codes.
bool IsPackageType(std::string_view code);

// All of them, in ascending order.
std::span<const std::string_view> PackageTypes();

}  // namespace kivbcd::label::gs1
