#include "input/utf8.h"

#include <cstdio>

namespace kivbcd::label {

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

char32_t NextMultiByte(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The number of continuation bytes and the smallest value each length
    // may carry (anything below is an overlong form).
    int more = 0;
    char32_t c = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        more = 1, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        more = 2, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        more = 3, c = lead & 0x07, smallest = 0x10000;
    } else {
        ++i;
        return kNotUtf8;
    }
    if (text.size() - i <= static_cast<size_t>(more)) {
        ++i;
        return kNotUtf8;
    }
    for (int k = 1; k <= more; ++k) {
        const auto b = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        if (!IsContinuation(b)) {
            ++i;
            return kNotUtf8;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return kNotUtf8;
    }
    i += static_cast<size_t>(more) + 1;
    return c;
}

int CharacterPosition(std::string_view text, size_t offset) {
    int position = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++position) NextCharacter(text, i);
    return position;
}

std::string ShowCharacter(char32_t c, unsigned char byte) {
    char buffer[16];
    if (c == kNotUtf8) {
        std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
        return buffer;
    }
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return buffer;
    std::string shown = "'";
    AppendUtf8(shown, c);
    return shown + "' (" + buffer + ")";
}

std::string ShowCharacterAt(std::string_view text, size_t offset) {
    size_t i = offset;
    const char32_t c = NextCharacter(text, i);
    return ShowCharacter(c, static_cast<unsigned char>(text[offset]));
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string QuoteName(std::string_view name, size_t most) {
    std::string quoted;
    for (const char c : name.substr(0, most)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            quoted += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            quoted += hex;
        }
    }
    if (name.size() > most) quoted += "...";
    return quoted;
}

}  // namespace kivbcd::label
