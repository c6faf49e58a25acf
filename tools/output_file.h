// Files written whole before they take their names: a final name never
// holds a partial file, and a write that fails leaves nothing behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace kivbcd::tool {

// Writes the bytes to `path`, replacing a file of that name in one step;
// the message when it cannot.
std::optional<std::string> WriteWhole(const std::string& path, const void* data, size_t size);

}  // namespace kivbcd::tool
