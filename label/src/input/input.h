// Turning the data as people type it into the bytes of a record: GS1
// element strings checked against the AI table, EAN/UPC numbers with or
// without their check digit, UTF-8 text mapped to what the symbology
// carries (escapes, Latin-1 in Code 128, full ASCII Code 39), and the check
// through Bcd_CheckData with a message that says what is wrong.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kivbcd/label.h"
#include "input/symbology.h"

namespace kivbcd::label {

struct Prepared {
    const SymbologyInfo* symbology = nullptr;  // may differ from the one asked (ean13 + add-on picks ean13+5)
    std::string bytes;               // the record's data bytes
    std::string humanText;           // printed in place of the record's text when not empty
    std::vector<std::string> warnings;  // see Label::warnings
    std::string addOn;               // UPC-E's add-on digits, for a record of their own
};

// The data checked and turned into the bytes of the record, into `prepared`,
// whose strings keep their memory; an error of kind kData names the fault
// and, where there is one, the character at fault.
std::optional<Error> Prepare(const SymbologyInfo& symbology, std::string_view data,
                             const Options& options, Prepared& prepared);
// The same into a Prepared of its own.
Result<Prepared> Prepare(const SymbologyInfo& symbology, std::string_view data,
                         const Options& options);

// Runs the data through Bcd_CheckData with the length test. On success
// `accepted` holds the characters as the record takes them (Code 39 and
// Codabar upper-cased); otherwise the error names the first character
// refused, its position (from 1), what the symbology accepts and the lengths
// it takes.
std::optional<Error> CheckInput(const SymbologyInfo& symbology, const std::string& data,
                                std::string& accepted);

// A byte as a message shows it: 'A', or 0xD7 when it is not printable.
std::string ShowByte(unsigned char c);

// The human-readable form of Code 128 data into `printable`: control and
// function bytes are not printed.
void PrintableText(std::string_view text, std::string& printable);

}  // namespace kivbcd::label
