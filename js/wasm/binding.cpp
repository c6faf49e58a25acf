// The WebAssembly module's face to JavaScript: a handful of C functions over
// the label library, beside the six functions of kivbcd.h, which the module
// exports as they are.
//
// A small C interface rather than embind: a call passes a few numbers, the
// strings go through one buffer that JavaScript writes with
// TextEncoder.encodeInto, and the answer is one record of integers that
// JavaScript reads straight from memory. Options go one call each, typed
// (a flag, a whole number, a decimal or text), into the options of the
// next kv_make, so that no value can be split into others. Nothing is converted or allocated
// per call on the JavaScript side beyond the copy of the result, and the
// glue stays a page of JavaScript that the package owns.
//
// The module runs on one thread, so the request buffer and the last answer
// are kept here between calls; every call replaces the answer before.
#include <emscripten/emscripten.h>

#include <climits>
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

// The answer to the last call, read by JavaScript at kv_answer(): fifteen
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
    int32_t option;     // the entry of the option table the error is about; -1 none
    int32_t wrongType;  // 1: the value is of a type the option does not take
    int32_t warnings;   // address of the label's warnings (UTF-8), one a line
    int32_t warningsSize;
};
static_assert(sizeof(Answer) == 15 * 4, "JavaScript reads the answer as 15 words");
static_assert(offsetof(Answer, dpi) == 40, "the words in the order of the struct");
static_assert(offsetof(Answer, wrongType) == 48, "the words in the order of the struct");
static_assert(sizeof(void*) == 4, "addresses are 32-bit words in wasm32");

Answer answer;
label::Label lastLabel;
label::Bytes lastBytes;
std::string lastMessage;
std::string lastWarnings;
std::vector<char> request;
label::Options pending;  // the options of the next kv_make, set by kv_option

int32_t Address(const void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

int32_t TableIndex(const label::OptionInfo* option) {
    return option == nullptr ? -1 : static_cast<int32_t>(option - label::OptionTable().data());
}

// A text answer (a message, a JSON table): kept in lastMessage until the
// next call, its bytes and size in a fresh answer.
void SetText(std::string text) {
    lastMessage = std::move(text);
    answer = Answer{};
    answer.bytes = Address(lastMessage.data());
    answer.size = static_cast<int32_t>(lastMessage.size());
}

void SetError(const label::Error& error) {
    // The message names its option as JavaScript spells it, widthIndex.
    SetText(label::Describe(error, label::Spelling::kJavaScript));
    answer.option = TableIndex(error.option);
    answer.wrongType = error.wrongType ? 1 : 0;
    answer.status = 1 + static_cast<int32_t>(error.kind);
    answer.position = error.position;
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

}  // namespace

extern "C" {

// The request buffer, at least `size` bytes; JavaScript writes the
// symbology, the data and the options into it one after the other.
EMSCRIPTEN_KEEPALIVE char* kv_request(int32_t size) {
    if (request.size() < static_cast<size_t>(size)) request.resize(static_cast<size_t>(size));
    return request.data();
}

EMSCRIPTEN_KEEPALIVE const Answer* kv_answer() { return &answer; }

// Starts the options of the next kv_make afresh.
EMSCRIPTEN_KEEPALIVE void kv_begin() { pending = label::Options{}; }

// Sets the option whose JavaScript name is the first `nameSize` bytes of
// the request to a value of `kind`: 0 a flag (`number` 0 or 1), 1 a whole
// number, 2 a decimal, 3 text (the `textSize` bytes after the name), 4 a
// JavaScript value of no kind the table takes (an object, say). Returns
// the status of the answer: 0, or the error, wrongType set for a value of
// a type the option does not take.
EMSCRIPTEN_KEEPALIVE int32_t kv_option(int32_t nameSize, int32_t kind, double number,
                                       int32_t textSize) {
    const std::string_view all(request.data(), request.size());
    const std::string_view name = all.substr(0, static_cast<size_t>(nameSize));
    const std::string_view text =
        all.substr(static_cast<size_t>(nameSize), static_cast<size_t>(textSize));
    answer = Answer{};
    answer.option = -1;
    const label::OptionInfo* option = label::FindOption(name, label::Spelling::kJavaScript);
    if (option == nullptr) {
        // The library's own words for a name it does not know.
        label::Options scratch;
        SetError(*label::SetOption(scratch, name, ""));
        return answer.status;
    }
    // Whole numbers beyond a long long are beyond every range of the table.
    const auto whole = [](double n) -> long long {
        if (n >= 9.2e18) return LLONG_MAX;
        if (n <= -9.2e18) return LLONG_MIN;
        return static_cast<long long>(n);
    };
    const bool textual = option->type == label::OptionType::kChoice ||
                         option->type == label::OptionType::kSize ||
                         option->type == label::OptionType::kPoint ||
                         option->type == label::OptionType::kColour;
    label::OptionValue value = textual ? label::OptionValue(false) : label::OptionValue(std::string_view());
    if (kind == 0) value = number != 0;
    if (kind == 1) value = whole(number);
    if (kind == 2) value = number;
    if (kind == 3) value = text;
    if (auto error = label::SetOption(pending, *option, value)) {
        SetError(*error);
        return answer.status;
    }
    return 0;
}

// Renders the symbology named by the first `symbologySize` bytes of the
// request with the data of the next `dataSize` and the options set since
// kv_begin, and writes the label in `format` (a label::Format), or nothing
// more for -1; -2 checks the data and options only, drawing nothing.
// Returns the status of the answer.
EMSCRIPTEN_KEEPALIVE int32_t kv_make(int32_t format, int32_t symbologySize, int32_t dataSize) {
    const std::string_view all(request.data(), request.size());
    const std::string_view symbology = all.substr(0, static_cast<size_t>(symbologySize));
    const std::string_view data =
        all.substr(static_cast<size_t>(symbologySize), static_cast<size_t>(dataSize));
    const label::Options options = pending;
    // SVG and PDF are drawn from the layout: no bitmap for them (drawing it
    // was about a third of an EAN-13's SVG).
    const bool vector = format == -2 || format == static_cast<int32_t>(label::Format::kSvg) ||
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
    answer.option = -1;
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

// The entry of Symbologies() of the name (or alias) of the first `size`
// bytes of the request; -1 with the error in the answer when unknown.
EMSCRIPTEN_KEEPALIVE int32_t kv_symbology(int32_t size) {
    const std::string_view name(request.data(), static_cast<size_t>(size));
    const label::SymbologyInfo* info = label::FindSymbology(name);
    if (info == nullptr) {
        SetError(label::UnknownSymbology(name));
        return -1;
    }
    return static_cast<int32_t>(info - label::Symbologies().data());
}

namespace {

void AppendJsonString(std::string& json, std::string_view text) {
    json += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') json += '\\';
        json += c;
    }
    json += '"';
}

}  // namespace

// The option table as a JSON array in the answer's bytes, in its order:
// the JavaScript name, the library's, the type, the range and values, the
// formats and symbologies it applies to, what it sets, the default and the
// help.
EMSCRIPTEN_KEEPALIVE int32_t kv_options() {
    static constexpr const char* kTypes[] = {"flag", "int", "decimal", "choice", "size", "point",
                                             "colour"};
    std::string json = "[";
    for (const label::OptionInfo& o : label::OptionTable()) {
        if (json.size() > 1) json += ',';
        json += "{\"name\":";
        AppendJsonString(json, o.javascript);
        json += ",\"option\":";
        AppendJsonString(json, o.name);
        json += std::string(",\"type\":\"") + kTypes[static_cast<int>(o.type)] + "\"";
        json += ",\"low\":" + std::to_string(o.low) + ",\"high\":" + std::to_string(o.high);
        json += ",\"values\":";
        AppendJsonString(json, o.values);
        json += ",\"formats\":[";
        bool first = true;
        for (int f = 0; f < 8; ++f) {
            if ((o.formats >> f & 1) == 0) continue;
            if (!first) json += ',';
            first = false;
            AppendJsonString(json, label::FormatName(static_cast<label::Format>(f)));
        }
        json += "],\"symbologies\":[";
        first = true;
        for (const label::SymbologyInfo& s : label::Symbologies()) {
            if (!label::AppliesTo(o, s)) continue;
            if (!first) json += ',';
            first = false;
            AppendJsonString(json, s.name);
        }
        json += "],\"sets\":";
        if (o.sets == nullptr) json += "null"; else AppendJsonString(json, o.sets);
        json += ",\"default\":";
        AppendJsonString(json, o.byDefault);
        json += ",\"help\":";
        AppendJsonString(json, o.help);
        json += '}';
    }
    json += ']';
    SetText(std::move(json));
    return 0;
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
    SetText(std::move(json));
    return 0;
}

}  // extern "C"
