// The formats by name and by file extension.
#include <iterator>

#include "kivbcd/label.h"
#include "write/writers.h"

namespace kivbcd::label {

namespace {

struct FormatEntry {
    Format format;
    const char* name;
    const char* mediaType;
};

constexpr FormatEntry kFormats[] = {
    {Format::kPng, "png", "image/png"},
    {Format::kSvg, "svg", "image/svg+xml"},
    {Format::kPdf, "pdf", "application/pdf"},
    {Format::kPbm, "pbm", "image/x-portable-bitmap"},
    {Format::kZpl, "zpl", "application/x-zpl"},
    {Format::kEpl, "epl", "application/x-epl"},
    {Format::kTspl, "tspl", "application/x-tspl"},
    {Format::kEscPos, "escpos", "application/octet-stream"},
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

const FormatEntry& EntryOf(Format format) {
    for (const FormatEntry& e : kFormats)
        if (e.format == format) return e;
    return kFormats[0];
}

}  // namespace

std::optional<Format> FormatFromName(std::string_view name) {
    for (const FormatEntry& e : kFormats)
        if (name == e.name) return e.format;
    return std::nullopt;
}

std::optional<Format> FormatFromPath(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.find_last_of("/\\");
    if (dot == std::string_view::npos || dot == 0 ||
        (slash != std::string_view::npos && (dot < slash || dot == slash + 1)))
        return std::nullopt;
    const std::string_view extension = path.substr(dot + 1);
    for (const FormatEntry& e : kFormats)
        if (EqualIgnoringCase(extension, e.name)) return e.format;
    return std::nullopt;
}

const char* FormatName(Format format) { return EntryOf(format).name; }

const char* MediaType(Format format) { return EntryOf(format).mediaType; }

}  // namespace kivbcd::label
