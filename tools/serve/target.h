// Request targets of the HTTP service: /SYMBOLOGY/DATA.EXT?option=value&...
//
// The picture depends on the target alone, so that a URL can be cached for
// good: the symbology and the format come from the path, the label options
// from the query under the names the tool uses for its command-line options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kivbcd/label.h"

namespace kivbcd::serve {

// The bytes of a percent-encoded part of a URL; nullopt for a '%' that two
// hex digits do not follow. In a query '+' stands for a space (HTML forms
// send spaces so); in a path it is a plus.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace);

// A message for an answer's body kept to one line: the label library quotes
// what it refuses, and a request can hold any byte; control characters
// become \xNN.
std::string OneLine(std::string_view message);

// Bytes from a client made printable for a message or the access log:
// printable ASCII as it is, every other byte, '\\' and (with escapeSpace)
// the space as \xNN; cut after `most` bytes with "...".
void AppendEscaped(std::string& out, std::string_view text, size_t most, bool escapeSpace);

// The target split at its first '?'.
struct TargetParts {
    std::string_view path;
    std::string_view query;
};
TargetParts SplitTarget(std::string_view target);

struct SymbolRequest {
    const label::SymbologyInfo* symbology = nullptr;
    std::string data;
    label::Format format = label::Format::kPng;
    label::Options options;
};

// What a refused picture request is about, for a client to read without
// reading the message: the label library's error kind, the option it
// concerns (an entry of label::OptionTable(), nullptr for none) and the
// character of the data at fault (from 1, 0 for none). The answer carries
// them as Kivbcd-Error-Kind, -Option and -Position.
struct Fault {
    label::ErrorKind kind;
    const label::OptionInfo* option = nullptr;
    int position = 0;
};
inline Fault FaultOf(const label::Error& error) { return {error.kind, error.option, error.position}; }

// Why a target names no picture: 404 for a path that names no symbology or
// format, 400 for a malformed encoding or an option the label library
// refuses, and the one-line message for the answer's body. A path that is
// no picture request at all ("/nothing") has no fault.
struct Refusal {
    int status;
    std::string message;
    std::optional<Fault> fault;
};

// Reads "/SYMBOLOGY/DATA.EXT" and its query. DATA is everything between the
// symbology's '/' and the last '.', percent-decoded, so that it may hold any
// byte ("%2F" for a slash, "%20" for a space, UTF-8 as "%C3%A9").
std::variant<SymbolRequest, Refusal> ParseSymbolTarget(std::string_view path,
                                                       std::string_view query);

}  // namespace kivbcd::serve
