// GS1 element strings as people write them, "(01)09501101530003(10)ABC123"
// or "[01]09501101530003[10]ABC123", or as a symbol carries them,
// "0109501101530003" "10ABC123" with FNC1 between, checked against the AI
// table and turned into the bytes of a GS1-128 record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label::gs1 {

constexpr char kFnc1 = static_cast<char>(0xD1);  // the record's FNC1 byte
constexpr char kGroupSeparator = 0x1D;            // GS, which GS1 readers send for FNC1

struct ElementStrings {
    std::string bytes;      // identifiers and data, FNC1 after each that needs one
    std::string humanText;  // "(01)09501101530003(10)ABC123"
    // Rules that another barcode on the same item may satisfy: an
    // identifier that needs another one not given here.
    std::vector<std::string> warnings;
};

// True when `text` is meant as bracketed element strings: it begins with
// "(" or "[".
bool LooksLikeElementStrings(std::string_view text);

// Parses and checks. Lengths and characters are always checked, since a
// wrong length puts the FNC1 in the wrong place; `checkContent` adds the
// check digits, dates, codes, flags, the identifiers the table does not
// know and the pairs that may not stand together. The error's position is
// the character of `text` at fault.
Result<ElementStrings> ParseElementStrings(std::string_view text, bool checkContent);

// The same for element strings without brackets, "0109501101530003" "10ABC"
// with an FNC1 after each of variable length that another follows: the
// identifier's length comes from its first two digits, data of predefined
// length from the identifier, other data runs to an FNC1 (the record's byte
// kFnc1 or GS) or the end. An FNC1 at the start (the symbol's own) and one
// after data of predefined length are allowed; the bytes put FNC1 only
// where it is needed. Data that is no element strings is refused with a
// message that names code128 for plain data. `bytes` hold one character
// each, and the error's position is the byte at fault, from 1.
Result<ElementStrings> ParseBareElementStrings(std::string_view bytes, bool checkContent);

}  // namespace kivbcd::label::gs1
