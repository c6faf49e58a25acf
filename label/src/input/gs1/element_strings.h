// GS1 element strings as people write them, "(01)09501101530003(10)ABC123"
// or "[01]09501101530003[10]ABC123", checked against the AI table and
// turned into the bytes of a GS1-128 record.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::label::gs1 {

constexpr char kFnc1 = static_cast<char>(0xD1);  // the record's FNC1 byte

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

}  // namespace kivbcd::label::gs1
