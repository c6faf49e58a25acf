// UTF-8 as the data arrives from a command line, a web form or a binding:
// characters decoded one at a time, and a character shown in a message as
// the user typed it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kivbcd::label {

// A character that is no UTF-8: a stray continuation byte, a lead byte
// without its continuation, an overlong form, a surrogate or a value above
// U+10FFFF. NextCharacter gives it for the byte at fault and steps one byte.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// NextCharacter for a byte of 0x80 or more.
char32_t NextMultiByte(std::string_view text, size_t& i);

// The character that begins at byte `i` of `text`; `i` steps past it.
// `i` must be below text.size(). ASCII inline: most data is nothing else.
inline char32_t NextCharacter(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x80) return NextMultiByte(text, i);
    ++i;
    return lead;
}

// The position, from 1, of the character that begins at byte `offset`.
int CharacterPosition(std::string_view text, size_t offset);

// 'A' for a printable ASCII character, 'ü' (U+00FC) for any other printable
// one, U+0009 for a control character, and for bytes that are no UTF-8 the
// byte as 0xFF.
std::string ShowCharacter(char32_t c, unsigned char byte = 0);

// The character at byte `offset` of `text` as ShowCharacter shows it.
std::string ShowCharacterAt(std::string_view text, size_t offset);

// A name the caller typed (an option, a symbology) for a message: printable
// ASCII as it is, every other byte as \xHH, at most `most` bytes and "..."
// after them, so that the message stays one readable line.
std::string QuoteName(std::string_view name, size_t most = 64);

// Appends the UTF-8 form of `c`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace kivbcd::label
