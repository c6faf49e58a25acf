#include "input/charmap.h"

#include <cstdio>

#include "kivbcd.h"
#include "input/utf8.h"

namespace kivbcd::label {

namespace {

// Full ASCII Code 39, code by code from NUL to DEL, as the Code 39
// standard's table gives it: the 43 characters of Code 39 stand for
// themselves (but '*', the start/stop, and the shifts $ % / +), the rest
// are a shift and a letter.
constexpr std::string_view kFullAscii[128] = {
    "%U", "$A", "$B", "$C", "$D", "$E", "$F", "$G", "$H", "$I", "$J", "$K", "$L", "$M", "$N", "$O",
    "$P", "$Q", "$R", "$S", "$T", "$U", "$V", "$W", "$X", "$Y", "$Z", "%A", "%B", "%C", "%D", "%E",
    " ",  "/A", "/B", "/C", "/D", "/E", "/F", "/G", "/H", "/I", "/J", "/K", "/L", "-",  ".",  "/O",
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "/Z", "%F", "%G", "%H", "%I", "%J",
    "%V", "A",  "B",  "C",  "D",  "E",  "F",  "G",  "H",  "I",  "J",  "K",  "L",  "M",  "N",  "O",
    "P",  "Q",  "R",  "S",  "T",  "U",  "V",  "W",  "X",  "Y",  "Z",  "%K", "%L", "%M", "%N", "%O",
    "%W", "+A", "+B", "+C", "+D", "+E", "+F", "+G", "+H", "+I", "+J", "+K", "+L", "+M", "+N", "+O",
    "+P", "+Q", "+R", "+S", "+T", "+U", "+V", "+W", "+X", "+Y", "+Z", "%P", "%Q", "%R", "%S", "%T",
};

constexpr bool IsCode39Character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.' ||
           c == ' ' || c == '$' || c == '/' || c == '+' || c == '%';
}

// Every entry is a Code 39 character standing for itself, or a shift and
// a capital; each character that stands for itself is its own entry.
constexpr bool FullAsciiIsSound() {
    for (int c = 0; c < 128; ++c) {
        const std::string_view e = kFullAscii[c];
        if (e.size() == 1 && (e[0] != c || !IsCode39Character(e[0]) || e[0] == '$' ||
                              e[0] == '%' || e[0] == '/' || e[0] == '+'))
            return false;
        if (e.size() == 2 && (std::string_view("$%/+").find(e[0]) == std::string_view::npos ||
                              e[1] < 'A' || e[1] > 'Z'))
            return false;
        if (e.size() != 1 && e.size() != 2) return false;
    }
    return true;
}
static_assert(FullAsciiIsSound());

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

Error DataError(std::string message, int position) {
    return Error{ErrorKind::kData, std::move(message), position};
}

// One escape at byte `i` (a backslash): the record byte it gives, and the
// bytes it spans; an error for anything else.
Result<std::pair<char, size_t>> Escape(std::string_view text, size_t i, int character) {
    const std::string_view rest = text.substr(i + 1);
    if (!rest.empty() && rest[0] == '\\') return std::pair<char, size_t>{'\\', 2};
    if (rest.size() >= 2 && rest[0] == 'F' && rest[1] >= '1' && rest[1] <= '4')
        return std::pair<char, size_t>{static_cast<char>(0xD1 + (rest[1] - '1')), 3};
    if (rest.size() >= 3 && rest[0] == 'x' && HexValue(rest[1]) >= 0 && HexValue(rest[2]) >= 0) {
        const int value = HexValue(rest[1]) * 16 + HexValue(rest[2]);
        if (value == 0)
            return DataError("escape \\x00 at position " + std::to_string(character) +
                                 " cannot be passed on (NUL is \\xB0)",
                             character);
        return std::pair<char, size_t>{static_cast<char>(value), 4};
    }
    return DataError("unknown escape at position " + std::to_string(character) +
                         "; the escapes are \\F1 to \\F4, \\xHH and \\\\",
                     character);
}

}  // namespace

std::string_view Code39FullAscii(unsigned char c) { return c < 128 ? kFullAscii[c] : ""; }

Result<std::string> MapText(std::string_view text, const TextOptions& options) {
    const bool code128 = options.protocol == BCD_CODE128;
    const bool fullAscii = options.fullAscii && options.protocol == BCD_CODE39;
    std::string bytes;
    int character = 0;
    for (size_t i = 0; i < text.size();) {
        ++character;
        if (options.escapes && text[i] == '\\') {
            const auto escape = Escape(text, i, character);
            if (!escape.ok()) return escape.error();
            bytes += escape.value().first;
            i += escape.value().second;
            continue;
        }
        const size_t start = i;
        const char32_t c = NextCharacter(text, i);
        const auto refuse = [&](std::string_view why) {
            return DataError(ShowCharacter(c, static_cast<unsigned char>(text[start])) +
                                 " at character " + std::to_string(character) + ": " +
                                 std::string(why),
                             character);
        };
        if (c == kNotUtf8) return refuse("the data is not UTF-8 text");
        if (fullAscii) {
            if (c >= 128) return refuse("code39 --full-ascii takes ASCII (U+0000 to U+007F)");
            bytes += Code39FullAscii(static_cast<unsigned char>(c));
            continue;
        }
        if (code128) {
            if (c < 0x20) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(0xB0 + c));
                return refuse(std::string("code128 takes control characters through --escapes (") +
                              hex + " for " + ShowCharacter(c) + ")");
            }
            if (c >= 0x100)
                return refuse("code128 takes ASCII and Latin-1 (U+0020 to U+00FF)");
            if (c >= 0x80) {
                // FNC4 adds 128 to the character after it; a control
                // character of the upper half is its record byte.
                const unsigned low = static_cast<unsigned>(c) - 0x80;
                bytes += kFnc4;
                bytes += static_cast<char>(low < 0x20 ? 0xB0 + low : low);
                continue;
            }
            bytes += static_cast<char>(c);
            continue;
        }
        if (c >= 0x80) return refuse(options.takes);
        bytes += static_cast<char>(c);
    }
    return bytes;
}

}  // namespace kivbcd::label
