#include "target.h"

#include <cctype>

namespace kivbcd::serve {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text from the client quoted for a message, kept short so that the
// answer stays one readable line.
std::string Quoted(std::string_view text) {
    std::string out = "'";
    AppendEscaped(out, text, 64, false);
    return out + "'";
}

Refusal NotFound(std::string message, std::optional<Fault> fault) {
    return {404, std::move(message), fault};
}
Refusal BadRequest(std::string message, std::optional<Fault> fault) {
    return {400, std::move(message), fault};
}
// The label library's refusal, its option named as the query names it.
Refusal Refused(int status, const label::Error& error) {
    return {status, OneLine(label::Describe(error, label::Spelling::kService)), FaultOf(error)};
}

constexpr Fault kOptionFault{label::ErrorKind::kOption};
constexpr Fault kDataFault{label::ErrorKind::kData};

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, size_t most, bool escapeSpace) {
    for (size_t i = 0; i < text.size() && i < most; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool printable = (c > 0x20 || (c == 0x20 && !escapeSpace)) && c < 0x7f && c != '\\';
        if (printable) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    if (text.size() > most) out += "...";
}

std::string OneLine(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (const char c : message) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        }
    }
    return out;
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

TargetParts SplitTarget(std::string_view target) {
    const size_t question = target.find('?');
    if (question == std::string_view::npos) return {target, {}};
    return {target.substr(0, question), target.substr(question + 1)};
}

std::variant<SymbolRequest, Refusal> ParseSymbolTarget(std::string_view path,
                                                       std::string_view query) {
    constexpr std::string_view kForm = "use /SYMBOLOGY/DATA.EXT";
    if (path.empty() || path[0] != '/')
        return BadRequest("the path does not start with '/'", std::nullopt);
    path.remove_prefix(1);
    const size_t slash = path.find('/');
    if (slash == std::string_view::npos)
        return NotFound("no such page: " + std::string(kForm), std::nullopt);

    // From here the path asks for a picture: every refusal says what of the
    // request it is about, as the label library's error kinds have it (the
    // symbology and the format are the request's choices, as options are).
    SymbolRequest request;
    const auto name = PercentDecode(path.substr(0, slash), false);
    if (!name) return BadRequest("malformed percent-encoding in the symbology", kOptionFault);
    request.symbology = label::FindSymbology(*name);
    if (request.symbology == nullptr) return Refused(404, label::UnknownSymbology(*name));

    const std::string_view file = path.substr(slash + 1);
    const size_t dot = file.rfind('.');
    if (dot == std::string_view::npos) {
        return NotFound("no format: " + std::string(kForm) + " with EXT png, svg, pdf, pbm, ...",
                        kOptionFault);
    }
    std::string extension(file.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto format = label::FormatFromName(extension);
    if (!format) return NotFound("unknown format " + Quoted(file.substr(dot + 1)), kOptionFault);
    request.format = *format;

    auto data = PercentDecode(file.substr(0, dot), false);
    if (!data) return BadRequest("malformed percent-encoding in the data", kDataFault);
    request.data = std::move(*data);

    // Options by the library's table, under the tool's names without the
    // dashes; the same option again replaces its value, as on the command
    // line, and two that set one thing are refused.
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        const auto option = PercentDecode(pair.substr(0, equals), true);
        const auto value = PercentDecode(
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1), true);
        if (!option || !value) {
            // A value that cannot be read still names its option.
            Fault fault = kOptionFault;
            if (option) fault.option = label::FindOption(*option, label::Spelling::kService);
            return BadRequest("malformed percent-encoding in the query", fault);
        }
        if (option->empty()) return BadRequest("an option without a name in the query", kOptionFault);
        if (auto error = label::SetOption(request.options, *option, *value)) return Refused(400, *error);
    }
    // Every rule of the options at once, the format's among them.
    if (auto error = label::CheckOptions(*request.symbology, request.options, request.format))
        return Refused(400, *error);
    return request;
}

}  // namespace kivbcd::serve
