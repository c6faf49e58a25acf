// Files written whole before they take their names: a final name never
// holds a partial file, and a write that fails leaves nothing behind. A name
// that is a symbolic link is written through to the file it points to, and a
// file that is replaced keeps its permissions.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kivbcd::tool {

// What an output name stands for once its symbolic links are followed.
struct OutputTarget {
    std::string path;      // the file written: the name, or the end of its links
    bool exists = false;   // a file is there now
    bool regular = false;  // and it is a plain file
    bool directory = false;
    mode_t mode = 0;       // its permissions, when it exists
};

// Follows `name`'s symbolic links (a link to a missing file names the file to
// create, as a shell's > does); the message when the links go round.
std::optional<std::string> Follow(const std::string& name, OutputTarget& target);

// The checks made of every name of a batch before the first write: the
// name (its links followed, in `target`) is free or a plain file, and its
// folder exists, is a folder and may be written to. The folder's check is
// the costly part and the same for most names: CheckFolder alone.
std::optional<std::string> CheckKind(const std::string& name, const OutputTarget& target);
std::optional<std::string> CheckFolder(const std::string& name, const std::string& folder);

// The folder a path is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Writes the bytes to `path` (its links followed), replacing a file of that
// name in one step; the message when it cannot.
std::optional<std::string> WriteWhole(const std::string& path, const void* data, size_t size);

// WriteWhole to a name already followed (a batch's, checked before the
// first write). `created` says whether this write made the file: false when
// it replaced one, even one the target did not know of.
std::optional<std::string> WriteWhole(const OutputTarget& target, const void* data, size_t size,
                                      bool* created = nullptr);

// Bytes that come in parts, in order: fills `part` with the next one (left
// empty after the last), or gives the message of a fault.
using NextPart = std::function<std::optional<std::string>(std::vector<uint8_t>& part)>;

// WriteWhole for bytes in parts, under a temporary name beside the file.
std::optional<std::string> WriteWholeInParts(const std::string& path, const NextPart& next);

// The bytes in a new file under a temporary name beside `target`, with the
// permissions of the file it will replace; `temporary` names it.
std::optional<std::string> WriteTemporary(const OutputTarget& target, const void* data,
                                          size_t size, std::string& temporary);

// The temporary file given its final name, in one step; on failure the
// temporary file is removed.
std::optional<std::string> Rename(const std::string& temporary, const std::string& path);

// The message for a write to `name` that failed with `error`.
std::string WriteError(const std::string& name, int error);

}  // namespace kivbcd::tool
