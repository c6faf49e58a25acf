// Turning the data as people type it into the bytes of a record: escapes,
// the GS1 form of UCC/EAN-128, and the check through Bcd_CheckData with a
// message that says what is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kivbcd/label.h"
#include "symbology.h"

namespace kivbcd::label {

struct Prepared {
    const SymbologyInfo* symbology;  // may differ from the one asked (ean13 + add-on picks ean13+5)
    std::string bytes;               // the record's data bytes
    std::string humanText;           // printed in place of the record's text when not empty
};

// The data checked and turned into the bytes of the record; an error of kind
// kData names the fault and, where there is one, the character at fault.
Result<Prepared> Prepare(const SymbologyInfo& symbology, std::string_view data,
                         const Options& options);

constexpr char kFnc1 = static_cast<char>(0xD1);

// \F1 to \F4 become the function bytes 0xD1 to 0xD4, \xHH the byte HH and
// \\ a backslash. False with a message for any other backslash sequence and
// for \x00, which cannot travel in a terminated string.
std::optional<Error> DecodeEscapes(std::string_view text, std::string& bytes);

// The GS1 form "(01)09501101530003(10)ABC123": the application identifiers
// and their data without the parentheses, with FNC1 after every element
// string of variable length that is not the last. False with a message when
// the form is broken or an element string of predefined length has the
// wrong length.
std::optional<Error> ParseGs1(std::string_view text, std::string& bytes);

// True when `text` is meant as the GS1 form: it begins with "(".
bool LooksLikeGs1(std::string_view text);

// Runs the data through Bcd_CheckData with the length test. On success
// `accepted` holds the characters as the record takes them (Code 39 and
// Codabar upper-cased); otherwise the error names the first character
// refused, its position (from 1), what the symbology accepts and the lengths
// it takes.
std::optional<Error> CheckInput(const SymbologyInfo& symbology, const std::string& data,
                                std::string& accepted);

// A byte as a message shows it: 'A', or 0xD7 when it is not printable.
std::string ShowByte(unsigned char c);

// The human-readable form of Code 128 data: control and function bytes are
// not printed.
std::string PrintableText(std::string_view text);

}  // namespace kivbcd::label
