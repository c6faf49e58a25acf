#include "input/input.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "input/charmap.h"
#include "input/forms.h"
#include "input/gs1/element_strings.h"
#include "input/lengths.h"
#include "input/utf8.h"
#include "layout/per_thread.h"

#ifndef _WIN32
#include <langinfo.h>
#endif

namespace kivbcd::label {

namespace {

// What Bcd_CheckData makes of a byte on its own: the byte it writes for it
// (Code 39 and Codabar upper-case letters), or 0 when it refuses it. The
// marker bytes it lets through are no data, and a NUL ends its text.
uint8_t TakenAlone(int protocol, unsigned char c) {
    if (c == 0 || c == 0xD5 || c == 0xD6) return 0;
    const char input[2] = {static_cast<char>(c), '\0'};
    char output[2] = {'\0', '\0'};
    if (Bcd_CheckData(protocol, input, output, 0, 0) != 1) return 0;
    return static_cast<uint8_t>(output[0]);
}

// The codeset the core reads its lead bytes from (those of the double-byte
// code pages, which it refuses): the LC_CTYPE locale's; on Windows the
// system's ANSI code page, which is the process's for its life.
const char* Codeset() {
#ifdef _WIN32
    return "";
#else
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr ? codeset : "";
#endif
}

// TakenAlone of the base protocols, a row made the first time a thread asks
// for its protocol under its codeset. The core filters a text byte by byte,
// and a lead byte is one it refuses alone: a text whose every byte it takes
// alone it takes whole, as those bytes. So the table answers for the whole
// text too, with the position of the first byte at fault, and the core's
// own check of the text, which looks its code page up in the locale on each
// call, is not needed (an EAN-13's CheckInput: 1 540 -> 390 instructions).
constexpr int kBaseProtocols = BCD_EAN13_ADDON5 + 1;
using Row = std::array<uint8_t, 256>;
const Row& TakenRow(int protocol) {
    struct Rows {
        std::string codeset;
        std::array<Row, kBaseProtocols> rows{};
        std::array<bool, kBaseProtocols> made{};
    };
    KIVBCD_PER_THREAD Rows table;
    const char* codeset = Codeset();
    if (std::strcmp(table.codeset.c_str(), codeset) != 0) {
        table.codeset = codeset;
        table.made.fill(false);
    }
    const auto p = static_cast<size_t>(protocol);
    if (!table.made[p]) {
        for (int b = 0; b < 256; ++b)
            table.rows[p][static_cast<size_t>(b)] = TakenAlone(protocol, static_cast<unsigned char>(b));
        table.made[p] = true;
    }
    return table.rows[p];
}

bool IsCodabarStartStop(char c) { return c >= 'A' && c <= 'D'; }

// The position (from 0) of the first start/stop character out of place, or
// -1 when they all stand at the ends.
int MisplacedCodabarEnd(const std::string& text) {
    const int n = static_cast<int>(text.size());
    if (n == 0) return -1;
    if (!IsCodabarStartStop(text[0])) return 0;
    if (!IsCodabarStartStop(text[static_cast<size_t>(n - 1)])) return n - 1;
    for (int i = 1; i < n - 1; ++i)
        if (IsCodabarStartStop(text[static_cast<size_t>(i)])) return i;
    return -1;
}

// What a symbology takes, for the messages; made once for all, since every
// request hands it to MapText (made each time, it was a twentieth of a Code
// 128's SVG in WebAssembly, 0.28 us).
const std::string& Takes(const SymbologyInfo& s) {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> texts;
        for (const SymbologyInfo& info : Symbologies())
            texts.push_back(std::string(info.name) + " takes " + DetailOf(info).accepts + ", " +
                            info.lengths + " characters");
        return texts;
    }();
    return all[static_cast<size_t>(&s - Symbologies().data())];
}

Error DataError(std::string message, size_t position = 0) {
    return Error{ErrorKind::kData, std::move(message), static_cast<int>(position)};
}

}  // namespace

std::string ShowByte(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    return hex;
}

void PrintableText(std::string_view text, std::string& printable) {
    // Written in place and cut to length (appended a byte at a time, a Code
    // 128's caption took 400 instructions, now 250).
    printable.resize(text.size());
    size_t kept = 0;
    for (const char c : text) {
        printable[kept] = c;
        kept += static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    }
    printable.resize(kept);
}

std::optional<Error> CheckInput(const SymbologyInfo& symbology, const std::string& data,
                                std::string& accepted) {
    const int protocol = symbology.protocol;
    const Row& taken = TakenRow(protocol);
    accepted.resize(data.size());
    for (size_t i = 0; i < data.size(); ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        const uint8_t as = taken[c];
        if (as == 0)
            return DataError(ShowByte(c) + " at position " + std::to_string(i + 1) +
                                 " is not accepted; " + Takes(symbology),
                             i + 1);
        accepted[i] = static_cast<char>(as);
    }
    // The length and Codabar's start and stop characters here: the core's
    // own length test is the record's.
    const int32_t length = static_cast<int32_t>(data.size());
    if (!AcceptsShortest(protocol, length))
        return DataError(std::to_string(length) + " character" + (length == 1 ? "" : "s") +
                         " given; " + Takes(symbology));
    const int misplaced = protocol == BCD_CODABAR ? MisplacedCodabarEnd(accepted) : -1;
    if (misplaced >= 0)
        return DataError(
            ShowByte(static_cast<unsigned char>(accepted[static_cast<size_t>(misplaced)])) +
                " at position " + std::to_string(misplaced + 1) +
                " is out of place; codabar data begins and ends with a start/stop character "
                "A-D and holds none between, " +
                symbology.lengths + " characters",
            static_cast<size_t>(misplaced) + 1);
    return std::nullopt;
}

namespace {

// The human-readable line of Code 128 data that holds FNC4: each FNC4 and
// the printable character after it are the Latin-1 character 128 above;
// control and function bytes are not printed.
std::string Code128Text(std::string_view bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == static_cast<unsigned char>(kFnc4) && i + 1 < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1]);
            if (next >= 0x20 && next < 0x80) {
                AppendUtf8(text, next + 0x80u);
                ++i;
            }
        } else if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        }
    }
    return text;
}

// The human-readable line of full ASCII Code 39: the characters the pairs
// stand for between the start and stop characters, and the check character
// (over the symbol's characters) when asked for.
std::string FullAsciiText(std::string_view text, std::string_view symbolCharacters, bool check) {
    static constexpr std::string_view kValues = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    std::string human = "*";
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) human += c;
    if (check) {
        size_t sum = 0;
        for (const char c : symbolCharacters) sum += kValues.find(c);
        human += kValues[sum % 43];
    }
    return human + "*";
}

size_t MostBytes(int protocol) {
    return 4 * static_cast<size_t>(MostSymbolCharacters(protocol)) + 32;
}

bool IsNumberSymbology(int protocol) {
    return protocol == BCD_EAN13 || protocol == BCD_UPCA || protocol == BCD_EAN8 ||
           protocol == BCD_UPCE || protocol == BCD_EAN13_ADDON2 || protocol == BCD_EAN13_ADDON5;
}

// A length the record cannot take, told in the characters given when the
// symbol needs more characters than the data has (FNC4, full ASCII pairs).
std::optional<Error> CheckSymbolLength(const SymbologyInfo& s, std::string_view data,
                                       const std::string& bytes) {
    const auto needed = static_cast<int32_t>(bytes.size());
    if (AcceptsShortest(s.protocol, needed)) return std::nullopt;
    const int characters = CharacterPosition(data, data.size()) - 1;
    if (needed <= characters) return std::nullopt;
    const char* why = s.protocol == BCD_CODE39 ? "its full ASCII pairs" : "FNC4 before Latin-1";
    return DataError(std::to_string(characters) + " characters given, " +
                     std::to_string(needed) + " in the symbol with " + why + "; " + Takes(s));
}

}  // namespace

std::optional<Error> Prepare(const SymbologyInfo& symbology, std::string_view data,
                             const Options& options, Prepared& prepared) {
    prepared.symbology = &symbology;
    prepared.bytes.clear();
    prepared.humanText.clear();
    prepared.warnings.clear();
    prepared.addOn.clear();
    const int protocol = symbology.protocol;
    // Data far longer than the symbol can hold is refused before any work
    // on it (100 MB of Code 128 took 1.4 s and 400 MB to be refused). No
    // form of the data takes more than 4 bytes a symbol character (an
    // escape \xHH), and a few more go to spaces, hyphens and brackets.
    if (data.size() > MostBytes(protocol))
        return DataError(std::to_string(data.size()) + " bytes given; " + Takes(symbology));
    // The thread's own, which keeps its memory from label to label.
    KIVBCD_PER_THREAD std::string decoded;
    decoded.clear();
    // The record's bytes before their check: the decoded text, or the
    // number form read from it.
    const std::string* record = &decoded;
    // Escaped data is element strings without brackets: a bracket at the
    // start begins no identifier.
    if (protocol == BCD_EAN128 && options.escapes && gs1::LooksLikeElementStrings(data)) {
        Error error{ErrorKind::kOption,
                    "does not read the GS1 form (01)... or [01]...: leave it out, or "
                    "give the element strings without brackets, \\F1 after each one of "
                    "variable length",
                    0};
        error.option = FindOption("escapes");
        return error;
    }
    if (protocol == BCD_EAN128) {
        // Bracketed element strings as people write them, or bare ones as
        // the symbol carries them (FNC1 as \F1 with escapes, or GS).
        Result<gs1::ElementStrings> parsed = [&]() -> Result<gs1::ElementStrings> {
            if (!options.escapes && gs1::LooksLikeElementStrings(data))
                return gs1::ParseElementStrings(data, !options.gs1NoCheck);
            const TextOptions textOptions{protocol, options.escapes, false, Takes(symbology)};
            if (auto error = MapText(data, textOptions, decoded)) return *std::move(error);
            return gs1::ParseBareElementStrings(decoded, !options.gs1NoCheck);
        }();
        if (!parsed) return parsed.error();
        decoded.swap(parsed.value().bytes);
        prepared.humanText.swap(parsed.value().humanText);
        prepared.warnings.swap(parsed.value().warnings);
        // The count the record takes is of the symbol's characters, not of
        // what was typed: the brackets go and FNC1s come in.
        const auto length = static_cast<int32_t>(decoded.size());
        if (!AcceptsShortest(protocol, length))
            return DataError("the element strings come to " + std::to_string(length) +
                             " characters in the symbol" +
                             (decoded.find(gs1::kFnc1) != std::string::npos ? ", FNC1 included"
                                                                             : "") +
                             "; " + symbology.name + " takes " + symbology.lengths + " characters");
    } else {
        const TextOptions textOptions{protocol, options.escapes, options.fullAscii,
                                      Takes(symbology)};
        if (auto error = MapText(data, textOptions, decoded)) return *std::move(error);
        if (IsNumberSymbology(protocol)) {
            const SymbologyDetail& detail = DetailOf(symbology);
            const bool isbn = detail.isbn;
            const Shape shape = detail.shape;
            const int family = shape == Shape::kUpcA || shape == Shape::kUpcAAddOn   ? BCD_UPCA
                               : shape == Shape::kUpcE || shape == Shape::kUpcEAddOn ? BCD_UPCE
                                                                                     : BCD_EAN13;
            // The thread's own, which keeps its memory from label to label.
            KIVBCD_PER_THREAD NumberForm form;
            if (auto error = ReadNumber(protocol, isbn, decoded, family, form))
                return *std::move(error);
            const int picked = form.protocol;
            const bool addOn = picked == BCD_EAN13_ADDON2 || picked == BCD_EAN13_ADDON5;
            const char* withAddOn[2][2] = {{"upca+2", "upca+5"}, {"upce+2", "upce+5"}};
            prepared.symbology =
                family == BCD_EAN13 || !addOn
                    ? SymbologyOf(picked)
                    : FindSymbology(withAddOn[family == BCD_UPCE][picked == BCD_EAN13_ADDON5]);
            record = &form.data;
            prepared.addOn.assign(form.addOn);
        } else if (protocol == BCD_CODE128 && decoded.find(kFnc4) != std::string::npos) {
            prepared.humanText = Code128Text(decoded);
        }
        if (auto error = CheckSymbolLength(symbology, data, *record)) return *std::move(error);
    }
    // The core reads the record as a terminated string: a NUL that no form
    // turned into a record byte (Code 128's 0xB0, full ASCII's %U) would cut
    // it short.
    if (record->find('\0') != std::string::npos) {
        const size_t nul = data.find('\0');
        const size_t at = nul == std::string_view::npos ? 0 : nul + 1;
        return DataError("0x00 at position " + std::to_string(at) + " cannot be passed on; " +
                             Takes(symbology),
                         at);
    }
    // UPC-E's digits with an add-on are checked as UPC-E's (the add-on's are
    // digits by now).
    const SymbologyInfo& checked =
        prepared.addOn.empty() ? *prepared.symbology : *SymbologyOf(BCD_UPCE);
    if (auto error = CheckInput(checked, *record, prepared.bytes)) return *std::move(error);
    if (protocol == BCD_CODE39 && options.fullAscii)
        prepared.humanText = FullAsciiText(data, prepared.bytes, options.check);
    return std::nullopt;
}

Result<Prepared> Prepare(const SymbologyInfo& symbology, std::string_view data,
                         const Options& options) {
    Prepared prepared;
    if (auto error = Prepare(symbology, data, options, prepared)) return *std::move(error);
    return prepared;
}

}  // namespace kivbcd::label
