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

// What an escape stands for: a function character, which has no character
// of its own and goes into the record as its byte, or a character, taken as
// if it had been typed.
struct Escaped {
    bool function;  // `value` is then the record's byte
    char32_t value;
    size_t span;    // the bytes of the escape
};

// The escapes of zint and of C beside the function characters: \xHH is the
// character U+00HH (\xE9 is é), \t \n \r \e and \G are TAB, LF, CR, ESC and
// GS, \\ a backslash.
constexpr struct {
    char letter;
    char32_t character;
} kCharacterEscapes[] = {{'t', 0x09}, {'n', 0x0A}, {'r', 0x0D}, {'e', 0x1B}, {'G', 0x1D},
                         {'\\', '\\'}};

// One escape at byte `i` (a backslash); an error for anything else.
Result<Escaped> Escape(std::string_view text, size_t i, int character) {
    const std::string_view rest = text.substr(i + 1);
    if (rest.size() >= 2 && rest[0] == 'F' && rest[1] >= '1' && rest[1] <= '4')
        return Escaped{true, static_cast<char32_t>(0xD1 + (rest[1] - '1')), 3};
    if (rest.size() >= 3 && rest[0] == 'x' && HexValue(rest[1]) >= 0 && HexValue(rest[2]) >= 0)
        return Escaped{false, static_cast<char32_t>(HexValue(rest[1]) * 16 + HexValue(rest[2])),
                       4};
    for (const auto& e : kCharacterEscapes)
        if (!rest.empty() && rest[0] == e.letter) return Escaped{false, e.character, 2};
    return DataError("unknown escape at position " + std::to_string(character) +
                         "; the escapes are \\F1 to \\F4, \\xHH, \\t, \\n, \\r, \\e, \\G "
                         "and \\\\",
                     character);
}

// The record's byte for an ASCII control character in Code 128: NUL is
// 0xB0, US 0xCF.
constexpr char ControlByte(char32_t c) { return static_cast<char>(0xB0 + c); }
static_assert(ControlByte(0x00) == static_cast<char>(0xB0) &&
              ControlByte(0x1F) == static_cast<char>(0xCF));

}  // namespace

std::string_view Code39FullAscii(unsigned char c) { return c < 128 ? kFullAscii[c] : ""; }

std::optional<Error> MapText(std::string_view text, const TextOptions& options,
                             std::string& bytes) {
    const bool code128 = options.protocol == BCD_CODE128;
    const bool fullAscii = options.fullAscii && options.protocol == BCD_CODE39;
    bytes.clear();
    int character = 0;
    size_t start = 0;
    char32_t c = 0;
    const auto refuse = [&](std::string_view why) {
        return DataError(ShowCharacter(c, static_cast<unsigned char>(text[start])) +
                             " at character " + std::to_string(character) + ": " +
                             std::string(why),
                         character);
    };
    // ASCII that goes into the record as it is: every character but an
    // escape's backslash, Code 128's control characters and full ASCII's.
    const auto plain = [&](char b) {
        const auto u = static_cast<unsigned char>(b);
        return !fullAscii && u < 0x80 && !(options.escapes && u == '\\') && !(code128 && u < 0x20);
    };
    for (size_t i = 0; i < text.size();) {
        // A stretch of plain characters at once (a character at a time
        // through the tests below, an EAN-13's mapping took 490 -> 250
        // instructions).
        size_t end = i;
        while (end < text.size() && plain(text[end])) ++end;
        if (end > i) {
            bytes.append(text, i, end - i);
            character += static_cast<int>(end - i);
            i = end;
            continue;
        }
        ++character;
        start = i;
        if (options.escapes && text[i] == '\\') {
            const auto escape = Escape(text, i, character);
            if (!escape.ok()) return escape.error();
            i += escape.value().span;
            if (escape.value().function) {
                bytes += static_cast<char>(escape.value().value);
                continue;
            }
            c = escape.value().value;
        } else {
            c = NextCharacter(text, i);
        }
        if (c == kNotUtf8) return refuse("the data is not UTF-8 text");
        if (fullAscii) {
            if (c >= 128) return refuse("full ASCII Code 39 takes ASCII (U+0000 to U+007F)");
            bytes += Code39FullAscii(static_cast<unsigned char>(c));
            continue;
        }
        // A control character as it is typed (a TAB in a shell's $'A\tB', a
        // NUL from a binding): the record's byte for it. (UCC/EAN-128 data
        // has none but GS, which the GS1 reading takes for FNC1, as it is.)
        if (code128 && c < 0x20) {
            bytes += ControlByte(c);
            continue;
        }
        if (code128) {
            if (c >= 0x100)
                return refuse("code128 takes ASCII and Latin-1 (U+0020 to U+00FF)");
            if (c >= 0x80) {
                // FNC4 adds 128 to the character after it; a control
                // character of the upper half is its record byte.
                const char32_t low = c - 0x80;
                bytes += kFnc4;
                bytes += low < 0x20 ? ControlByte(low) : static_cast<char>(low);
                continue;
            }
            bytes += static_cast<char>(c);
            continue;
        }
        if (c >= 0x80) return refuse(options.takes);
        bytes += static_cast<char>(c);
    }
    return std::nullopt;
}

Result<std::string> MapText(std::string_view text, const TextOptions& options) {
    std::string bytes;
    if (auto error = MapText(text, options, bytes)) return *std::move(error);
    return bytes;
}

}  // namespace kivbcd::label
