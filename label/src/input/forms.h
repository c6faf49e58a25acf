// EAN/UPC numbers in the forms people type them: with or without the check
// digit printed under the bars, a UPC-A number that zero-suppresses into
// UPC-E, an add-on after '+' or a space, ISBN-10 and ISBN-13.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kivbcd.h"
#include "kivbcd/label.h"

namespace kivbcd::label {

struct NumberForm {
    int protocol = 0;  // the one asked, or the add-on symbology an add-on picks
    std::string data;  // as the record takes it: no check digit, add-on digits after
    std::string addOn; // UPC-E's add-on digits, which go in a record of their own
};

// `protocol` is BCD_EAN13, BCD_UPCA, BCD_EAN8, BCD_UPCE, BCD_EAN13_ADDON2 or
// BCD_EAN13_ADDON5; `isbn` reads the number as an ISBN first. With an
// add-on protocol, `family` BCD_UPCA reads the number as UPC-A (its add-on
// symbol is EAN-13's with a leading 0) and BCD_UPCE as UPC-E. A given check
// digit is verified. Data in none of these forms (a character that is not a
// digit, a length no form has) comes back unchanged for the ordinary
// character and length checks.
// Into `form`, whose strings keep their memory.
std::optional<Error> ReadNumber(int protocol, bool isbn, std::string_view data, int family,
                                NumberForm& form);
// The same into a NumberForm of its own.
Result<NumberForm> ReadNumber(int protocol, bool isbn, std::string_view data,
                              int family = BCD_EAN13);

// The 11 digits of the UPC-A number (number system 0, no check digit)
// that the 6 digits of a UPC-E symbol stand for.
std::string ExpandUpcE(std::string_view six);

// The 6 digits of UPC-E for an 11-digit UPC-A number without its check
// digit, or "" when it does not zero-suppress.
std::string SuppressToUpcE(std::string_view eleven);

}  // namespace kivbcd::label
