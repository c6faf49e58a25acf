// The data as text: UTF-8 characters mapped to the bytes each symbology's
// record carries, and a character it cannot carry named as a character.
#pragma once

#include <string>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label {

constexpr char kFnc4 = static_cast<char>(0xD4);  // the record's FNC4 byte

struct TextOptions {
    int protocol = 0;
    bool escapes = false;    // \F1..\F4, \xHH, \\ give record bytes as they are
    bool fullAscii = false;  // Code 39: all of ASCII as pairs of characters
    // What the symbology takes, for the messages: "code39 takes the digits, A-Z, ...".
    std::string_view takes;
};

// The record bytes for `text`:
// - Code 128: ASCII as it is, U+0080 to U+00FF as FNC4 and the character
//   128 below (a control byte for U+0080 to U+009F); control characters
//   only through --escapes, since the record takes them as the bytes 0xB0
//   to 0xCF.
// - Code 39 with fullAscii: every ASCII character, those outside the 43
//   of Code 39 as a pair of a shift ($, %, / or +) and a letter.
// - Every other symbology: ASCII as it is, for the checks of the record.
// A character beyond what the symbology carries is an error that names it
// and its place among the characters.
Result<std::string> MapText(std::string_view text, const TextOptions& options);

// Code 39's pair (or single character) for an ASCII character.
std::string_view Code39FullAscii(unsigned char c);

}  // namespace kivbcd::label
