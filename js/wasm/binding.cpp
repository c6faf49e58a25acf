// The WebAssembly module's face to JavaScript: a handful of C functions over
// the label library, beside the six functions of kivbcd.h, which the module
// exports as they are.
//
// A small C interface rather than embind: a call passes a few integers, the
// strings go through one buffer that JavaScript writes with
// TextEncoder.encodeInto, and the answer is one record of integers that
// JavaScript reads straight from memory. Nothing is converted or allocated
// per call on the JavaScript side beyond the copy of the result, and the
// glue stays a page of JavaScript that the package owns.
//
// The module runs on one thread, so the request buffer and the last answer
// are kept here between calls; every call replaces the answer before.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kivbcd/label.h"

namespace {

namespace label = kivbcd::label;

// The answer to the last call, read by JavaScript at kv_answer(): thirteen
// 32-bit words in this order, no padding (static_asserts below).
struct Answer {
    int32_t status;     // 0 done; 1 + ErrorKind on an error
    int32_t position;   // the data character at fault, from 1; 0 when none
    int32_t bytes;      // address of the file, or of the error message
    int32_t size;       // its length in bytes
    int32_t width;      // the bitmap, after rotation
    int32_t height;
    int32_t stride;
    int32_t bits;       // address of its rows
    int32_t text;       // address of the human-readable line (UTF-8)
    int32_t textSize;
    int32_t dpi;        // the resolution the label was made for
    int32_t warnings;   // address of the label's warnings (UTF-8), one a line
    int32_t warningsSize;
};
static_assert(sizeof(Answer) == 13 * 4, "JavaScript reads the answer as 13 words");
static_assert(offsetof(Answer, dpi) == 40, "the words in the order of the struct");
static_assert(sizeof(void*) == 4, "addresses are 32-bit words in wasm32");

Answer answer;
label::Label lastLabel;
label::Bytes lastBytes;
std::string lastMessage;
std::string lastWarnings;
std::vector<char> request;

int32_t Address(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

void SetError(const label::Error& error) {
    lastMessage = error.message;
    answer = Answer{};
    answer.status = 1 + static_cast<int32_t>(error.kind);
    answer.position = error.position;
    answer.bytes = Address(lastMessage.data());
    answer.size = static_cast<int32_t>(lastMessage.size());
}

void SetLabel(const label::Label& l) {
    const label::Bitmap& b = l.bitmap;
    answer.width = b.width;
    answer.height = b.height;
    answer.stride = static_cast<int32_t>(b.stride);
    answer.bits = Address(b.bits.data());
    answer.text = Address(l.text.data());
    answer.textSize = static_cast<int32_t>(l.text.size());
    answer.dpi = l.options.dpi;
    lastWarnings.clear();
    for (const std::string& warning : l.warnings) lastWarnings.append(warning).append(1, '\n');
    answer.warnings = Address(lastWarnings.data());
    answer.warningsSize = static_cast<int32_t>(lastWarnings.size());
}

// The options as NUL-terminated name and value pairs, `size` bytes in all.
std::optional<label::Error> ParseOptions(std::string_view pairs, label::Options& options) {
    while (!pairs.empty()) {
        const size_t nameEnd = pairs.find('\0');
        const size_t valueEnd = pairs.find('\0', nameEnd + 1);
        if (nameEnd == std::string_view::npos || valueEnd == std::string_view::npos)
            return label::Error{label::ErrorKind::kOption, "options: a name without a value", 0};
        const std::string_view name = pairs.substr(0, nameEnd);
        const std::string_view value = pairs.substr(nameEnd + 1, valueEnd - nameEnd - 1);
        if (auto error = label::SetOption(options, name, value)) return error;
        pairs.remove_prefix(valueEnd + 1);
    }
    return std::nullopt;
}

}  // namespace

extern "C" {

// The request buffer, at least `size` bytes; JavaScript writes the
// symbology, the data and the options into it one after the other.
EMSCRIPTEN_KEEPALIVE char* kv_request(int32_t size) {
    if (request.size() < static_cast<size_t>(size)) request.resize(static_cast<size_t>(size));
    return request.data();
}

EMSCRIPTEN_KEEPALIVE const Answer* kv_answer() { return &answer; }

// Renders the symbology named by the first `symbologySize` bytes of the
// request with the data of the next `dataSize` and the options of the next
// `optionsSize`, and writes the label in `format` (a label::Format), or
// nothing more for -1. Returns the status of the answer.
EMSCRIPTEN_KEEPALIVE int32_t kv_make(int32_t format, int32_t symbologySize, int32_t dataSize,
                                     int32_t optionsSize) {
    const std::string_view all(request.data(), request.size());
    const std::string_view symbology = all.substr(0, static_cast<size_t>(symbologySize));
    const std::string_view data =
        all.substr(static_cast<size_t>(symbologySize), static_cast<size_t>(dataSize));
    const std::string_view pairs = all.substr(static_cast<size_t>(symbologySize + dataSize),
                                              static_cast<size_t>(optionsSize));
    label::Options options;
    if (auto error = ParseOptions(pairs, options)) {
        SetError(*error);
        return answer.status;
    }
    // SVG and PDF are drawn from the layout: no bitmap for them (drawing it
    // was about a third of an EAN-13's SVG).
    const bool vector = format == static_cast<int32_t>(label::Format::kSvg) ||
                        format == static_cast<int32_t>(label::Format::kPdf);
    // The raster formats render into the label of the call before, which
    // keeps its buffers.
    if (vector) {
        label::Result<label::Label> made = label::RenderLayout(symbology, data, options);
        if (!made) {
            SetError(made.error());
            return answer.status;
        }
        lastLabel = std::move(made).value();
    } else if (auto error = label::RenderInto(lastLabel, symbology, data, options)) {
        SetError(*error);
        return answer.status;
    }
    answer = Answer{};
    SetLabel(lastLabel);
    if (format < 0) return 0;
    if (auto error = label::WriteInto(lastBytes, lastLabel, static_cast<label::Format>(format))) {
        SetError(*error);
        return answer.status;
    }
    answer.bytes = Address(lastBytes.data());
    answer.size = static_cast<int32_t>(lastBytes.size());
    return 0;
}

// The protocol code of the symbology named by the first `size` bytes of the
// request, -1 when there is none of that name.
EMSCRIPTEN_KEEPALIVE int32_t kv_protocol(int32_t size) {
    const label::SymbologyInfo* info =
        label::FindSymbology(std::string_view(request.data(), static_cast<size_t>(size)));
    return info != nullptr ? info->protocol : -1;
}

EMSCRIPTEN_KEEPALIVE int32_t kv_can_write(int32_t format) {
    const auto f = static_cast<label::Format>(format);
    return label::CanWrite(f) ? 1 : 0;
}

// The symbologies as a JSON array in the answer's bytes: name, protocol,
// lengths and the options that apply, in the order of `kivbcd --list`.
EMSCRIPTEN_KEEPALIVE int32_t kv_symbologies() {
    std::string json = "[";
    for (const label::SymbologyInfo& s : label::Symbologies()) {
        if (json.size() > 1) json += ',';
        json += "{\"name\":\"" + std::string(s.name) + "\",\"protocol\":" +
                std::to_string(s.protocol) + ",\"lengths\":\"" + s.lengths + "\"";
        for (const auto& [name, applies] :
             {std::pair{"width", s.width}, std::pair{"ratio", s.ratio}, std::pair{"check", s.check},
              std::pair{"escapes", s.escapes}, std::pair{"twoHeights", s.twoHeights}})
            json += std::string(",\"") + name + "\":" + (applies ? "true" : "false");
        json += '}';
    }
    json += ']';
    lastMessage = std::move(json);
    answer = Answer{};
    answer.bytes = Address(lastMessage.data());
    answer.size = static_cast<int32_t>(lastMessage.size());
    return 0;
}

}  // extern "C"
