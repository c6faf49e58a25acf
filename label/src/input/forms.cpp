#include "input/forms.h"

#include <algorithm>
#include <span>
#include <vector>

#include "input/gs1/rules.h"
#include "kivbcd.h"

namespace kivbcd::label {

namespace {

bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

Error DataError(std::string message, size_t position = 0) {
    return Error{ErrorKind::kData, std::move(message), static_cast<int>(position)};
}

// The check digit at the end of `number` (position `at` from 1 in the
// user's data), verified against the digits before it.
std::optional<Error> VerifyCheckDigit(std::string_view number, size_t at) {
    const int expected = gs1::CheckDigit(number.substr(0, number.size() - 1));
    if (number.back() - '0' == expected) return std::nullopt;
    return DataError("check digit " + std::string(1, number.back()) + " given, " +
                         std::to_string(expected) + " expected",
                     at);
}

// The digits of the main number without a given check digit, for the
// lengths `bare` (no check digit) and `bare + 1` (with it), into `digits`;
// anything else unchanged.
std::optional<Error> StripCheckDigit(std::string_view number, size_t bare, std::string& digits) {
    if (number.size() != bare + 1 || !AllDigits(number)) {
        digits.assign(number);
        return std::nullopt;
    }
    if (auto error = VerifyCheckDigit(number, number.size())) return error;
    digits.assign(number.substr(0, bare));
    return std::nullopt;
}

// ISBN-13 (978 or 979 and 10 more digits) or ISBN-10 (9 digits and a check
// digit or X), hyphens allowed: the 12 digits of the EAN-13 without its
// check digit.
Result<std::string> ReadIsbn(std::string_view text) {
    std::string isbn;
    std::vector<size_t> at;  // where each character of `isbn` stands in `text`, from 1
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != '-') {
            isbn += text[i];
            at.push_back(i + 1);
        }
    if (isbn.size() == 13 && AllDigits(isbn)) {
        if (isbn.compare(0, 3, "978") != 0 && isbn.compare(0, 3, "979") != 0)
            return DataError("an ISBN-13 begins with 978 or 979, " + isbn.substr(0, 3) +
                                 " given",
                             at[0]);
        if (auto error = VerifyCheckDigit(isbn, at[12])) return *error;
        return isbn.substr(0, 12);
    }
    const bool tenForm = isbn.size() == 10 && AllDigits(isbn.substr(0, 9)) &&
                         (AllDigits(isbn.substr(9)) || isbn[9] == 'X' || isbn[9] == 'x');
    if (!tenForm)
        return DataError("isbn takes an ISBN-13 (13 digits) or an ISBN-10 (10 characters, "
                         "the last a digit or X), hyphens allowed");
    // ISBN-10: weights 10 down to 1 give a multiple of 11; X stands for 10.
    int sum = 0;
    for (size_t i = 0; i < 9; ++i) sum += (isbn[i] - '0') * static_cast<int>(10 - i);
    const int expected = (11 - sum % 11) % 11;
    const int given = isbn[9] == 'X' || isbn[9] == 'x' ? 10 : isbn[9] - '0';
    if (given != expected)
        return DataError(std::string("ISBN-10 check digit ") + isbn[9] + " given, " +
                             (expected == 10 ? std::string("X") : std::to_string(expected)) +
                             " expected",
                         at[9]);
    return "978" + isbn.substr(0, 9);
}

// The number system digit of a 7- or 8-digit UPC-E, which must be 0.
std::optional<Error> NumberSystemZero(std::string_view number) {
    if (number[0] == '0') return std::nullopt;
    return DataError("number system " + std::string(1, number[0]) +
                         " at position 1; upce takes number system 0",
                     1);
}

// Six UPC-E digits in the one form the zero suppression gives their UPC-A
// number: a last digit of 3 needs a third digit of 3 to 9, a 4 a fourth of 1
// to 9, and 5 to 9 a fifth of 1 to 9, or the same number has two symbols.
// `at` is the position of the last of the six in the user's data.
std::optional<Error> SuppressedForm(std::string_view six, size_t at) {
    const std::string upca = ExpandUpcE(six);
    const std::string suppressed = SuppressToUpcE(upca);
    if (suppressed == six) return std::nullopt;
    return DataError("UPC-E " + std::string(six) + " stands for UPC-A " + upca +
                         ", whose UPC-E is " + suppressed,
                     at);
}

Result<std::string> ReadUpcE(std::string_view number) {
    if (!AllDigits(number)) return std::string(number);
    switch (number.size()) {
    case 6:
        if (auto error = SuppressedForm(number, 6)) return *error;
        return std::string(number);
    case 7:
        if (auto error = NumberSystemZero(number)) return *error;
        if (auto error = SuppressedForm(number.substr(1), 7)) return *error;
        return std::string(number.substr(1));
    case 8: {
        if (auto error = NumberSystemZero(number)) return *error;
        if (auto error = SuppressedForm(number.substr(1, 6), 7)) return *error;
        const std::string upca = ExpandUpcE(number.substr(1, 6));
        const int expected = gs1::CheckDigit(upca);
        if (number[7] - '0' != expected)
            return DataError("check digit " + std::string(1, number[7]) + " given, " +
                                 std::to_string(expected) + " expected",
                             8);
        return std::string(number.substr(1, 6));
    }
    case 11:
    case 12: {
        std::string digits;
        if (auto error = StripCheckDigit(number, 11, digits)) return *error;
        if (digits[0] != '0')
            return DataError("number system " + digits.substr(0, 1) +
                                 " at position 1; upce takes number system 0",
                             1);
        std::string six = SuppressToUpcE(digits);
        if (six.empty())
            return DataError("UPC-A " + digits +
                             " does not zero-suppress into UPC-E; upca carries it");
        return six;
    }
    default: return std::string(number);
    }
}

// The groups of digits a number is printed in under its bars, as the
// label's text line shows it: EAN-13 "4 006381 333931", UPC-A
// "0 36000 29145 2", UPC-E "0 654321 7", EAN-8 "1234 5670".
std::span<const size_t> PrintedGroups(int protocol) {
    static constexpr size_t kEan13[] = {1, 6, 6};
    static constexpr size_t kUpcA[] = {1, 5, 5, 1};
    static constexpr size_t kUpcE[] = {1, 6, 1};
    static constexpr size_t kEan8[] = {4, 4};
    switch (protocol) {
    case BCD_EAN13:
    case BCD_EAN13_ADDON2:
    case BCD_EAN13_ADDON5: return kEan13;
    case BCD_UPCA: return kUpcA;
    case BCD_UPCE: return kUpcE;
    case BCD_EAN8: return kEan8;
    default: return {};
    }
}

bool AddOnFamily(int protocol) {
    return protocol == BCD_EAN13 || protocol == BCD_EAN13_ADDON2 ||
           protocol == BCD_EAN13_ADDON5 || protocol == BCD_UPCA || protocol == BCD_UPCE;
}

const char* PrintedExample(int protocol) {
    switch (protocol) {
    case BCD_UPCA: return "0 36000 29145 2";
    case BCD_UPCE: return "0 654321 7";
    case BCD_EAN8: return "1234 5670";
    default: return "4 006381 333931";
    }
}

// A number as printed, its groups joined (and an add-on after a last
// space kept as it is), with where each character of the joined number
// stood in `data`, from 1; nothing when `data` is not in that form.
bool JoinPrinted(int protocol, std::string_view data, std::string& joined,
                 std::vector<int>& at) {
    const std::span<const size_t> groups = PrintedGroups(protocol);
    if (groups.empty() || data.find(' ') == std::string_view::npos) return false;
    joined.clear();
    at.clear();
    size_t i = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            if (i >= data.size() || data[i] != ' ') return false;
            ++i;
        }
        const std::string_view group = data.substr(i, groups[g]);
        if (group.size() != groups[g] || !AllDigits(group)) return false;
        for (size_t k = 0; k < group.size(); ++k) at.push_back(static_cast<int>(i + k + 1));
        joined += group;
        i += groups[g];
        if (i < data.size() && data[i] >= '0' && data[i] <= '9') return false;
    }
    // What follows is the add-on after its space, read as any add-on is.
    for (; i < data.size(); ++i) {
        joined += data[i];
        at.push_back(static_cast<int>(i + 1));
    }
    return true;
}

std::optional<Error> ReadJoinedNumber(int protocol, bool isbn, std::string_view data, int family,
                                      NumberForm& form);

}  // namespace

std::string ExpandUpcE(std::string_view x) {
    // Built by appends: GCC 12 warns falsely (-Wrestrict) on "0" + ... + ...
    std::string e = "0";
    switch (x[5]) {
    case '0':
    case '1':
    case '2':
        e.append(x.substr(0, 2)).append(1, x[5]).append("0000").append(x.substr(2, 3));
        break;
    case '3': e.append(x.substr(0, 3)).append("00000").append(x.substr(3, 2)); break;
    case '4': e.append(x.substr(0, 4)).append("00000").append(1, x[4]); break;
    default: e.append(x.substr(0, 5)).append("0000").append(1, x[5]); break;
    }
    return e;
}

std::string SuppressToUpcE(std::string_view eleven) {
    // The manufacturer's digits 1-5, the product's 6-10; each form keeps
    // the digits its expansion does not fill with zeros.
    const std::string m(eleven.substr(1, 5));
    const std::string p(eleven.substr(6, 5));
    std::string six;
    if (m[2] <= '2' && m.compare(3, 2, "00") == 0 && p.compare(0, 2, "00") == 0)
        six = m.substr(0, 2) + p.substr(2, 3) + m[2];
    else if (m.compare(3, 2, "00") == 0 && p.compare(0, 3, "000") == 0)
        six = m.substr(0, 3) + p.substr(3, 2) + "3";
    else if (m[4] == '0' && p.compare(0, 4, "0000") == 0)
        six = m.substr(0, 4) + p[4] + "4";
    else if (p.compare(0, 4, "0000") == 0 && p[4] >= '5')
        six = m + p[4];
    // Every form is checked by expanding it back.
    return !six.empty() && eleven[0] == '0' && ExpandUpcE(six) == eleven ? six : "";
}

std::optional<Error> ReadNumber(int protocol, bool isbn, std::string_view data, int family,
                                NumberForm& form) {
    // The main symbol: UPC-A or UPC-E asked for by name or by an add-on
    // symbology of theirs, else EAN-13 and the others by protocol.
    if (protocol == BCD_UPCA || protocol == BCD_UPCE) family = protocol;
    const int printed = family == BCD_EAN13 ? protocol : family;
    // Spaces after the number (a caption copied with its line end, a
    // spreadsheet cell) are no data.
    while (!data.empty() && data.back() == ' ') data.remove_suffix(1);
    const size_t first = data.find(' ');
    std::string joined;
    std::vector<int> at;
    if (isbn || first == std::string_view::npos || !JoinPrinted(printed, data, joined, at)) {
        // Two spaces or more are no add-on: a number grouped some other way.
        if (!isbn && !PrintedGroups(printed).empty() && first != std::string_view::npos &&
            data.find(' ', first + 1) != std::string_view::npos)
            return DataError(std::string("spaces stand between the groups the number is printed "
                                         "in (") +
                                 PrintedExample(printed) + ")" +
                                 (AddOnFamily(printed) ? ", and before an add-on" : ""),
                             first + 1);
        return ReadJoinedNumber(protocol, isbn, data, family, form);
    }
    std::optional<Error> error = ReadJoinedNumber(protocol, isbn, joined, family, form);
    // The error's position is where the user typed the character.
    if (error && error->position > 0 && static_cast<size_t>(error->position) <= at.size())
        error->position = at[static_cast<size_t>(error->position) - 1];
    return error;
}

Result<NumberForm> ReadNumber(int protocol, bool isbn, std::string_view data, int family) {
    NumberForm form;
    if (auto error = ReadNumber(protocol, isbn, data, family, form)) return *std::move(error);
    return form;
}

namespace {

std::optional<Error> ReadJoinedNumber(int protocol, bool isbn, std::string_view data, int family,
                                      NumberForm& form) {
    const char* name = family == BCD_UPCA ? "upca" : family == BCD_UPCE ? "upce" : "ean13";
    const bool addOnFamily = family == BCD_UPCA || family == BCD_UPCE || protocol == BCD_EAN13 ||
                             protocol == BCD_EAN13_ADDON2 || protocol == BCD_EAN13_ADDON5;
    // The lengths of the main number in its forms: EAN-13 with its check
    // digit or without, UPC-A 11 or 12, UPC-E 6, 7 or 8 (or the UPC-A number
    // it zero-suppresses).
    static constexpr size_t kUpcAForms[] = {11, 12};
    static constexpr size_t kUpcEForms[] = {6, 7, 8, 11, 12};
    static constexpr size_t kEan13Forms[] = {12, 13};
    const std::span<const size_t> forms = family == BCD_UPCA   ? std::span<const size_t>(kUpcAForms)
                                          : family == BCD_UPCE ? std::span<const size_t>(kUpcEForms)
                                                               : std::span<const size_t>(kEan13Forms);
    std::string_view number = data;
    std::string_view addOn;
    // By hand: find_first_of looks each byte up in the set with memchr.
    const size_t split = static_cast<size_t>(
        std::find_if(data.begin(), data.end(), [](char c) { return c == '+' || c == ' '; }) -
        data.begin());
    if (split < data.size()) {
        if (!addOnFamily)
            return DataError("an add-on after '" + std::string(1, data[split]) +
                                 "' goes with ean13, upca and upce only",
                             split + 1);
        number = data.substr(0, split);
        addOn = data.substr(split + 1);
        // "+12" alone, or a space before the number, is no add-on.
        if (number.empty())
            return DataError("the number is missing before '" + std::string(1, data[split]) + "'",
                             1);
        if (!AllDigits(addOn) || (addOn.size() != 2 && addOn.size() != 5))
            return DataError("the add-on after '" + std::string(1, data[split]) +
                                 "' takes 2 or 5 digits",
                             split + 2);
        // The number before an add-on is whole, in one of its forms.
        if (AllDigits(number) &&
            std::find(forms.begin(), forms.end(), number.size()) == forms.end()) {
            std::string lengths;
            for (size_t i = 0; i < forms.size(); ++i)
                lengths += (i == 0 ? "" : i + 1 == forms.size() ? " or " : ", ") +
                           std::to_string(forms[i]);
            return DataError(std::to_string(number.size()) +
                                 (number.size() == 1 ? " digit" : " digits") + " before '" +
                                 std::string(1, data[split]) + "'; " + name + " takes " +
                                 lengths + " digits, then an add-on of 2 or 5 after '+' or a space",
                             1);
        }
        const int picked = addOn.size() == 2 ? BCD_EAN13_ADDON2 : BCD_EAN13_ADDON5;
        const bool plain = protocol == BCD_EAN13 || protocol == BCD_UPCA || protocol == BCD_UPCE;
        if (!plain && protocol != picked)
            return DataError(std::string(name) + (protocol == BCD_EAN13_ADDON2 ? "+2" : "+5") +
                                 " takes a " + (protocol == BCD_EAN13_ADDON2 ? "2" : "5") +
                                 "-digit add-on, " + std::to_string(addOn.size()) + " given",
                             split + 2);
        protocol = picked;
    } else if (protocol == BCD_EAN13_ADDON2 || protocol == BCD_EAN13_ADDON5) {
        // The add-on digits run on after the number in one of its forms
        // (EAN-13 with its check digit; UPC-A of 11 or 12 digits; UPC-E of
        // 6, 7 or 8).
        const size_t addOnDigits = protocol == BCD_EAN13_ADDON2 ? 2 : 5;
        static constexpr size_t kUpcARunOn[] = {11, 12};
        static constexpr size_t kUpcERunOn[] = {6, 7, 8};
        static constexpr size_t kEan13RunOn[] = {13};
        const std::span<const size_t> runOn = family == BCD_UPCA   ? std::span<const size_t>(kUpcARunOn)
                                              : family == BCD_UPCE ? std::span<const size_t>(kUpcERunOn)
                                                                   : std::span<const size_t>(kEan13RunOn);
        for (const size_t whole : runOn)
            if (data.size() == whole + addOnDigits && AllDigits(data)) {
                number = data.substr(0, whole);
                addOn = data.substr(whole);
            }
    }
    std::string& main = form.data;
    if (isbn) {
        Result<std::string> read = ReadIsbn(number);
        if (!read.ok()) return read.error();
        main.assign(read.value());
    } else {
        switch (family == BCD_EAN13 ? protocol : family) {
        case BCD_EAN13:
        case BCD_EAN13_ADDON2:
        case BCD_EAN13_ADDON5:
            if (auto error = StripCheckDigit(number, 12, main)) return error;
            break;
        case BCD_UPCA:
            if (auto error = StripCheckDigit(number, 11, main)) return error;
            break;
        case BCD_EAN8:
            if (auto error = StripCheckDigit(number, 7, main)) return error;
            break;
        case BCD_UPCE: {
            Result<std::string> read = ReadUpcE(number);
            if (!read.ok()) return read.error();
            main.assign(read.value());
            break;
        }
        default: main.assign(number); break;
        }
    }
    form.protocol = protocol;
    form.addOn.clear();
    const bool withAddOn = protocol == BCD_EAN13_ADDON2 || protocol == BCD_EAN13_ADDON5;
    // UPC-A with an add-on: the bars of EAN-13 with number system 0 first.
    if (family == BCD_UPCA && withAddOn) main.insert(0, 1, '0');
    // UPC-E's add-on goes in a record of its own.
    if (family == BCD_UPCE && withAddOn) form.addOn.assign(addOn);
    else main.append(addOn);
    return std::nullopt;
}

}  // namespace

}  // namespace kivbcd::label
