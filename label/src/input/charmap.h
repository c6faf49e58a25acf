// The data as text: UTF-8 characters mapped to the bytes each symbology's
// record carries, and a character it cannot carry named as a character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label {

constexpr char kFnc4 = static_cast<char>(0xD4);  // the record's FNC4 byte

struct TextOptions {
    int protocol = 0;
    bool escapes = false;    // \F1..\F4, \xHH (U+00HH), \t \n \r \e \G, \\ (a backslash)
    bool fullAscii = false;  // Code 39: all of ASCII as pairs of characters
    // What the symbology takes, for the messages: "code39 takes the digits, A-Z, ...".
    std::string_view takes;
};

// The record bytes for `text`:
// - Code 128: ASCII as it is, the control characters as the record's bytes
//   for them (0xB0 to 0xCF), U+0080 to U+00FF as FNC4 and the character
//   128 below (a control byte for U+0080 to U+009F).
// - UCC/EAN-128: ASCII as it is, GS among it for the GS1 reading's FNC1.
// - With escapes, \xHH is the character U+00HH and \t \n \r \e \G are
//   TAB, LF, CR, ESC and GS, each mapped as if typed; \F1 to \F4 are the
//   function characters, which no typed character gives.
// - Code 39 with fullAscii: every ASCII character, those outside the 43
//   of Code 39 as a pair of a shift ($, %, / or +) and a letter.
// - Every other symbology: ASCII as it is, for the checks of the record.
// A character beyond what the symbology carries is an error that names it
// and its place among the characters.
// Into `bytes`, which keeps its memory (cleared first).
std::optional<Error> MapText(std::string_view text, const TextOptions& options,
                             std::string& bytes);
Result<std::string> MapText(std::string_view text, const TextOptions& options);

// Code 39's pair (or single character) for an ASCII character.
std::string_view Code39FullAscii(unsigned char c);

}  // namespace kivbcd::label
