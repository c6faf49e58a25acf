// The label library's input side (Prepare): GS1 element strings, escapes,
// the EAN/UPC number forms and UTF-8 text, for every symbology and the
// options that change how the data is read. Whatever the data, Prepare
// gives the record's bytes or an error, never reads or writes out of bounds,
// and what it gives holds:
// - the core takes the bytes: Bcd_CheckData accepts their characters, their
//   length is the label's, and kivbcd::core::Encode renders them at the
//   narrowest width in the largest row, or finds the row too short; where
//   the record's lengths take them, Bcd_CheckData accepts them with the
//   length test too and Bcd_GetBarcode renders them;
// - GS1 element strings in parentheses read back from their human-readable
//   form give the same bytes (in square brackets the data may hold
//   parentheses, which the human-readable form keeps as they are);
// - the record's bytes of any GS1-128 data read back as element strings
//   without brackets give the same bytes: FNC1 only between element
//   strings, never at the start or the end, never two in a row;
// - an error has a message of one line.
//
// The same bytes also go through the option table: byte 0 picks an entry,
// the rest is its value as text (NULs, huge numbers and all) and as each
// typed value a binding may give. Whatever the value, SetOption sets the
// option or refuses it for that very entry, with a one-line message that
// names no front end's spelling; an option of a group, once set, refuses
// the others of its group; and CheckOptions answers for every format.
//
// Input layout:
//   byte 0  the symbology (an index into Symbologies()), and the option
//           (an index into OptionTable())
//   byte 1  bit 0 escapes, bit 1 gs1-nocheck, bit 2 full-ascii, bit 3 check
//   then    the data, and the option's value
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "input/gs1/element_strings.h"
#include "input/input.h"
#include "input/lengths.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"

namespace {

using kivbcd::fuzz::Require;
namespace label = kivbcd::label;

void CheckOptionTable(const uint8_t* data, size_t size) {
    const auto table = label::OptionTable();
    const label::OptionInfo& option = table[data[0] % table.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    long long whole = 0;
    double decimal = 0;
    std::memcpy(&whole, data + 1, std::min(sizeof whole, size - 1));
    std::memcpy(&decimal, data + 1, std::min(sizeof decimal, size - 1));
    const label::OptionValue values[] = {text, whole, decimal, (data[1] & 1) != 0,
                                         static_cast<long long>(whole % 100000)};
    for (const label::OptionValue& value : values) {
        label::Options options;
        std::optional<label::Error> error = label::SetOption(options, option, value);
        if (error) {
            Require(error->kind == label::ErrorKind::kOption && error->option == &option,
                    "a value is refused for its own option");
            Require(error->message.find("--") == std::string::npos, "no front end's spelling");
            for (const auto spelling : {label::Spelling::kTool, label::Spelling::kPython})
                Require(label::Describe(*error, spelling).find('\n') == std::string::npos,
                        "the message is one line");
            continue;
        }
        Require(label::IsGiven(options, option), "a value set is given");
        // Another option that sets the same thing is refused now.
        for (const label::OptionInfo& other : table)
            if (&other != &option && other.sets != nullptr && option.sets != nullptr &&
                std::string_view(other.sets) == option.sets) {
                label::Options both = options;
                Require(label::SetOption(both, other.name, "2").has_value(),
                        "two options of one thing are refused together");
            }
        const label::SymbologyInfo& s = label::Symbologies()[data[1] % label::Symbologies().size()];
        for (int f = 0; f < 8; ++f) {
            const auto checked = label::CheckOptions(s, options, static_cast<label::Format>(f));
            Require(!checked || checked->kind == label::ErrorKind::kOption,
                    "CheckOptions refuses options only");
        }
    }
    // The same value by name, as the tool and the service give it.
    label::Options byName;
    if (const auto error = label::SetOption(byName, option.name, text))
        Require(error->option == &option, "text is refused for its own option");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    CheckOptionTable(data, size);
    const auto& symbologies = label::Symbologies();
    const label::SymbologyInfo& s = symbologies[data[0] % symbologies.size()];
    label::Options options;
    options.escapes = (data[1] & 1) != 0 && s.escapes;
    options.gs1NoCheck = (data[1] & 2) != 0;
    options.fullAscii = (data[1] & 4) != 0 && s.protocol == BCD_CODE39;
    options.check = (data[1] & 8) != 0 && s.check;
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    const label::Result<label::Prepared> prepared = label::Prepare(s, text, options);
    if (!prepared.ok()) {
        const std::string& message = prepared.error().message;
        Require(!message.empty() && message.find('\n') == std::string::npos,
                "an error has a message of one line");
        return 0;
    }
    const label::Prepared& p = prepared.value();
    Require(p.symbology != nullptr, "a symbology");
    const std::string& bytes = p.bytes;
    // UPC-E with an add-on: the bytes are UPC-E's, the add-on's digits apart.
    const int protocol = p.addOn.empty() ? p.symbology->protocol : BCD_UPCE;
    Require(p.addOn.empty() || ((p.addOn.size() == 2 || p.addOn.size() == 5) &&
                                p.addOn.find_first_not_of("0123456789") == std::string::npos),
            "an add-on of 2 or 5 digits");
    const auto length = static_cast<int32_t>(bytes.size());
    Require(length > 0 && length <= label::MostSymbolCharacters(protocol), "the bytes fit the core");
    Require(label::AcceptsShortest(protocol, length), "the label's length");
    Require(bytes.find('\0') == std::string::npos, "no NUL in the bytes");

    std::string copied(bytes.size() + 1, '\0');
    Require(Bcd_CheckData(protocol, bytes.c_str(), copied.data(), 0, 0) == 1,
            "Bcd_CheckData takes the characters");
    kivbcd::core::Request request;
    request.protocol = static_cast<int16_t>(protocol);
    request.checkDigit = options.check ? 1 : 0;
    request.data = reinterpret_cast<const uint8_t*>(bytes.data());
    request.length = length;
    static uint8_t row[kivbcd::core::kMaxRowBytes];
    static uint8_t humanText[kivbcd::core::kMaxTextLength];
    kivbcd::core::Symbol symbol{row, kivbcd::core::kMaxRowBytes, humanText,
                                kivbcd::core::kMaxTextLength};
    const kivbcd::Refusal why = kivbcd::core::Encode(request, symbol);
    Require(why == kivbcd::Refusal::kNone || why == kivbcd::Refusal::kRow,
            "the core renders the bytes or finds the row too short");
    if (Bcd_CheckDataLength(protocol, length) == 1) {
        copied.assign(bytes.size() + 1, '\0');
        Require(Bcd_CheckData(protocol, bytes.c_str(), copied.data(), 1, 0) == 1,
                "Bcd_CheckData takes the bytes");
        BcdBarcode record{};
        record.protocol = static_cast<int16_t>(protocol);
        record.checkDigit = options.check ? 1 : 0;
        record.length = static_cast<int16_t>(bytes.size());
        bytes.copy(reinterpret_cast<char*>(record.data), bytes.size());
        Require(Bcd_GetBarcode(&record) == 1, "Bcd_GetBarcode renders the bytes");
    }

    if (s.protocol == BCD_EAN128 && !options.escapes && !text.empty() && text[0] == '(') {
        const auto again = label::gs1::ParseElementStrings(p.humanText, !options.gs1NoCheck);
        Require(again.ok() && again.value().bytes == bytes,
                "the human-readable form reads back to the same bytes");
    }
    if (s.protocol == BCD_EAN128) {
        constexpr char kFnc1 = label::gs1::kFnc1;
        Require(bytes.front() != kFnc1 && bytes.back() != kFnc1 &&
                    bytes.find(std::string(2, kFnc1)) == std::string::npos,
                "FNC1 only between element strings");
        const auto bare = label::gs1::ParseBareElementStrings(bytes, !options.gs1NoCheck);
        Require(bare.ok() && bare.value().bytes == bytes,
                "the record's bytes read back as element strings to the same bytes");
    }
    return 0;
}
