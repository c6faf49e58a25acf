#include "input.h"

#include <cstdio>
#include <vector>

namespace kivbcd::label {

namespace {

// Element strings of predefined length (the GS1 standard's table of them,
// figure 5.10.1-2): the first two digits of the application identifier and the
// length of the whole element string, identifier included.
struct PredefinedLength {
    char first;
    char second;
    int length;
};

constexpr PredefinedLength kPredefinedLengths[] = {
    {'0', '0', 20}, {'0', '1', 16}, {'0', '2', 16}, {'0', '3', 16}, {'0', '4', 18},
    {'1', '1', 8},  {'1', '2', 8},  {'1', '3', 8},  {'1', '4', 8},  {'1', '5', 8},
    {'1', '6', 8},  {'1', '7', 8},  {'1', '8', 8},  {'1', '9', 8},  {'2', '0', 4},
    {'3', '1', 10}, {'3', '2', 10}, {'3', '3', 10}, {'3', '4', 10}, {'3', '5', 10},
    {'3', '6', 10}, {'4', '1', 16},
};

// The length of the element string for the identifier `ai`, 0 when it is
// of variable length.
int PredefinedLengthOf(std::string_view ai) {
    for (const PredefinedLength& p : kPredefinedLengths)
        if (ai[0] == p.first && ai[1] == p.second) return p.length;
    return 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 1 when Bcd_CheckData takes the byte on its own as a data character; the
// marker bytes it lets through are no data.
bool AcceptsByte(int protocol, unsigned char c) {
    if (c == 0xD5 || c == 0xD6) return false;
    const char input[2] = {static_cast<char>(c), '\0'};
    char output[2] = {'\0', '\0'};
    return Bcd_CheckData(protocol, input, output, 0, 0) == 1;
}

bool IsCodabarStartStop(char c) { return c >= 'A' && c <= 'D'; }

// The position (from 0) of the first start/stop character out of place, or
// -1 when they all stand at the ends.
int MisplacedCodabarEnd(const std::string& text) {
    const int n = static_cast<int>(text.size());
    if (n == 0) return -1;
    if (!IsCodabarStartStop(text[0])) return 0;
    if (!IsCodabarStartStop(text[static_cast<size_t>(n - 1)])) return n - 1;
    for (int i = 1; i < n - 1; ++i)
        if (IsCodabarStartStop(text[static_cast<size_t>(i)])) return i;
    return -1;
}

std::string Takes(const SymbologyInfo& s) {
    return std::string(s.name) + " takes " + DetailOf(s).accepts + ", " + s.lengths +
           " characters";
}

Error DataError(std::string message, size_t position = 0) {
    return Error{ErrorKind::kData, std::move(message), static_cast<int>(position)};
}

}  // namespace

std::string ShowByte(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    return hex;
}

std::string PrintableText(std::string_view text) {
    std::string printable;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
            printable += c;
    return printable;
}

std::optional<Error> DecodeEscapes(std::string_view text, std::string& bytes) {
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        if (!rest.empty() && rest[0] == '\\') {
            bytes += '\\';
            i += 1;
        } else if (rest.size() >= 2 && rest[0] == 'F' && rest[1] >= '1' && rest[1] <= '4') {
            bytes += static_cast<char>(0xD1 + (rest[1] - '1'));
            i += 2;
        } else if (rest.size() >= 3 && rest[0] == 'x' && HexValue(rest[1]) >= 0 &&
                   HexValue(rest[2]) >= 0) {
            const int value = HexValue(rest[1]) * 16 + HexValue(rest[2]);
            if (value == 0) {
                return DataError("escape \\x00 at position " + std::to_string(i + 1) +
                                     " cannot be passed on (NUL is \\xB0)",
                                 i + 1);
            }
            bytes += static_cast<char>(value);
            i += 3;
        } else {
            return DataError("unknown escape at position " + std::to_string(i + 1) +
                                 "; the escapes are \\F1 to \\F4, \\xHH and \\\\",
                             i + 1);
        }
    }
    return std::nullopt;
}

bool LooksLikeGs1(std::string_view text) { return !text.empty() && text[0] == '('; }

std::optional<Error> ParseGs1(std::string_view text, std::string& bytes) {
    struct Element {
        std::string_view ai;
        std::string_view data;
    };
    std::vector<Element> elements;
    size_t i = 0;
    while (i < text.size()) {
        const size_t close = text.find(')', i);
        if (text[i] != '(' || close == std::string_view::npos)
            return DataError("GS1 form: expected \"(AI)\" at position " + std::to_string(i + 1),
                             i + 1);
        const std::string_view ai = text.substr(i + 1, close - i - 1);
        bool digits = ai.size() >= 2 && ai.size() <= 4;
        for (const char c : ai) digits = digits && IsDigit(c);
        if (!digits)
            return DataError("GS1 form: the application identifier at position " +
                                 std::to_string(i + 2) + " must be 2 to 4 digits",
                             i + 2);
        const size_t next = text.find('(', close + 1);
        const size_t end = next == std::string_view::npos ? text.size() : next;
        const std::string_view data = text.substr(close + 1, end - close - 1);
        if (data.empty()) return DataError("GS1 form: (" + std::string(ai) + ") has no data", i + 1);
        const int predefined = PredefinedLengthOf(ai);
        if (predefined != 0 && static_cast<int>(ai.size() + data.size()) != predefined)
            return DataError("GS1 form: (" + std::string(ai) + ") takes " +
                                 std::to_string(predefined - static_cast<int>(ai.size())) +
                                 " characters of data, " + std::to_string(data.size()) + " given",
                             close + 2);
        elements.push_back({ai, data});
        i = end;
    }
    if (elements.empty()) return DataError("GS1 form: no element string");
    bytes.clear();
    for (size_t k = 0; k < elements.size(); ++k) {
        bytes += elements[k].ai;
        bytes += elements[k].data;
        const bool last = k + 1 == elements.size();
        if (!last && PredefinedLengthOf(elements[k].ai) == 0) bytes += kFnc1;
    }
    return std::nullopt;
}

std::optional<Error> CheckInput(const SymbologyInfo& symbology, const std::string& data,
                                std::string& accepted) {
    const int protocol = symbology.protocol;
    for (size_t i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (!AcceptsByte(protocol, c))
            return DataError(ShowByte(c) + " at position " + std::to_string(i + 1) +
                                 " is not accepted; " + Takes(symbology),
                             i + 1);
    }
    std::vector<char> output(data.size() + 1, '\0');
    if (Bcd_CheckData(protocol, data.c_str(), output.data(), 1, 0) == 1) {
        accepted.assign(output.data());
        return std::nullopt;
    }
    const int32_t length = static_cast<int32_t>(data.size());
    if (Bcd_CheckDataLength(protocol, length) != 1)
        return DataError(std::to_string(length) + " character" + (length == 1 ? "" : "s") +
                         " given; " + Takes(symbology));
    std::vector<char> upper(data.size() + 1, '\0');
    Bcd_CheckData(protocol, data.c_str(), upper.data(), 0, 0);
    const int misplaced = protocol == BCD_CODABAR ? MisplacedCodabarEnd(upper.data()) : -1;
    if (misplaced >= 0)
        return DataError(
            ShowByte(static_cast<unsigned char>(upper[static_cast<size_t>(misplaced)])) +
                " at position " + std::to_string(misplaced + 1) +
                " is out of place; codabar data begins and ends with a start/stop character "
                "A-D and holds none between, " +
                symbology.lengths + " characters",
            static_cast<size_t>(misplaced) + 1);
    return DataError("the data is not accepted; " + Takes(symbology));
}

Result<Prepared> Prepare(const SymbologyInfo& symbology, std::string_view data,
                         const Options& options) {
    Prepared prepared{&symbology, std::string(data), std::string()};
    std::string decoded;
    if (options.escapes) {
        if (auto error = DecodeEscapes(data, decoded)) return *std::move(error);
    } else if (symbology.protocol == BCD_EAN128 && LooksLikeGs1(data)) {
        if (auto error = ParseGs1(data, decoded)) return *std::move(error);
        prepared.humanText = std::string(data);
    } else {
        decoded = std::string(data);
    }
    if (auto error = CheckInput(symbology, decoded, prepared.bytes)) return *std::move(error);
    return prepared;
}

}  // namespace kivbcd::label
