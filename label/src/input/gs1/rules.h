// The content checks of one part of an element string's data: check
// digits, dates and times, codes from the ISO lists, flags.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/gs1/ai_table.h"

namespace kivbcd::label::gs1 {

// A fault is told as "<what> at position <offset + 1 in the data><rest>":
// "check digit 4" at position 14 ", 3 expected".
struct Fault {
    size_t offset;  // within the part
    std::string what;
    std::string rest;
};

// Nothing when `part` (of the right characters and length) keeps `rule`.
std::optional<Fault> CheckRule(Rule rule, std::string_view part);

// The GS1 mod-10 check digit of `digits`: weight 3 on the last, 1 on the
// one before, and so on.
int CheckDigit(std::string_view digits);

// The two check characters of the alphanumeric keys (GMN) for `data`.
std::string CheckPair(std::string_view data);

// Whether `c` is in the character set.
bool InCharset(Charset set, unsigned char c);

}  // namespace kivbcd::label::gs1
