#include "input/symbology.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <vector>

#include "input/lengths.h"
#include "input/utf8.h"

namespace kivbcd::label {

namespace {

struct Entry {
    std::string_view name;  // of a literal: terminated
    int protocol;
    SymbologyDetail detail;
};

constexpr const char* kCode128Accepts =
    "the ASCII characters, control characters included, Latin-1 (U+00A0 to U+00FF) and "
    "FNC1-FNC4 as \\F1-\\F4 (with escapes on)";

constexpr Entry kEntries[] = {
    {"code39", BCD_CODE39,
     {Shape::kLinear,
      "the digits, A-Z, space and - . $ / + % (lower case is read as upper case)", 10, 10}},
    {"itf", BCD_ITF, {Shape::kLinear, "the digits 0-9", 10, 10}},
    {"itf-sum", BCD_ITF_SUM, {Shape::kLinear, "the digits 0-9", 10, 10}},
    {"upca", BCD_UPCA, {Shape::kUpcA, "the digits 0-9", 9, 9}},
    {"upce", BCD_UPCE, {Shape::kUpcE, "the digits 0-9", 9, 7}},
    {"ean13", BCD_EAN13, {Shape::kEan13, "the digits 0-9", 11, 7}},
    {"ean8", BCD_EAN8, {Shape::kEan8, "the digits 0-9", 7, 7}},
    {"ean13+2", BCD_EAN13_ADDON2, {Shape::kEan13AddOn, "the digits 0-9", 11, 5}},
    {"ean13+5", BCD_EAN13_ADDON5, {Shape::kEan13AddOn, "the digits 0-9", 11, 5}},
    {"upca+2", BCD_EAN13_ADDON2, {Shape::kUpcAAddOn, "the digits 0-9", 9, 5}},
    {"upca+5", BCD_EAN13_ADDON5, {Shape::kUpcAAddOn, "the digits 0-9", 9, 5}},
    {"upce+2", BCD_EAN13_ADDON2, {Shape::kUpcEAddOn, "the digits 0-9", 9, 5}},
    {"upce+5", BCD_EAN13_ADDON5, {Shape::kUpcEAddOn, "the digits 0-9", 9, 5}},
    {"isbn", BCD_EAN13,
     {Shape::kEan13, "an ISBN-13 or ISBN-10 (X as its check digit), hyphens allowed", 11, 7,
      true}},
    {"codabar", BCD_CODABAR,
     {Shape::kLinear,
      "the digits, - $ : / . + and the start/stop characters A-D (lower case is read as upper "
      "case)",
      10, 10}},
    {"code128", BCD_CODE128, {Shape::kLinear, kCode128Accepts, 10, 10}},
    {"ean128", BCD_EAN128,
     {Shape::kLinear,
      "GS1 element strings, as (01)...(10)... or without brackets with FNC1 as \\F1 (with "
      "escapes on) or GS",
      10, 10}},
    {"postnet", BCD_POSTNET, {Shape::kPostnet, "the digits 0-9", 10, 10}},
};

// The protocols of the table, BCD_CODE39 to BCD_EAN13_ADDON5.
constexpr int kProtocols = BCD_EAN13_ADDON5 + 1;
static_assert([] {
    for (const Entry& e : kEntries)
        if (e.protocol < 0 || e.protocol >= kProtocols) return false;
    return true;
}());

// Slot meanings of BcdControlParam as the options name the settings.
constexpr int kSlotRatio = 1;
constexpr int kSlotCheck = 2;
constexpr int kSlotWidth = 3;
constexpr int kSlotSingleRow = 4;
constexpr int kSlotFunctionBytes = 6;
constexpr int32_t kApplies = 5;

// The text, filled with spaces to `width` characters when it is shorter.
std::string PadTo(std::string text, size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

std::string JoinChoices(const std::vector<int>& values) {
    std::string words;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) words += i + 1 == values.size() ? " or " : ", ";
        words += std::to_string(values[i]);
    }
    return words;
}

// The lengths of the data people type: the label's (input/lengths.h), and
// for EAN/UPC the forms with the check digit and the others ReadNumber takes.
std::string LengthsInWords(std::string_view name, int protocol) {
    if (name == "isbn") return "10 or 13";
    if (name == std::string_view("upca+2")) return "13 or 14";
    if (name == std::string_view("upca+5")) return "16 or 17";
    if (name == std::string_view("upce+2")) return "8, 9 or 10";
    if (name == std::string_view("upce+5")) return "11, 12 or 13";
    switch (protocol) {
    case BCD_UPCA: return "11 or 12";
    case BCD_UPCE: return "6, 7, 8, 11 or 12";
    case BCD_EAN13: return "12 or 13";
    case BCD_EAN8: return "7 or 8";
    case BCD_EAN13_ADDON2: return "14 or 15";
    case BCD_EAN13_ADDON5: return "17 or 18";
    default: return DataLengthsInWords(protocol);
    }
}

std::vector<SymbologyInfo> MakeInfos() {
    std::vector<SymbologyInfo> infos;
    for (const Entry& e : kEntries) {
        BcdControlParam param{};
        Bcd_GetControlParam(e.protocol, &param);
        infos.push_back(SymbologyInfo{
            .name = e.name.data(),
            .protocol = e.protocol,
            .lengths = LengthsInWords(e.name, e.protocol),
            .width = param.slot[kSlotWidth] == kApplies,
            .ratio = param.slot[kSlotRatio] == kApplies,
            .check = param.slot[kSlotCheck] == kApplies,
            .escapes = param.slot[kSlotFunctionBytes] == kApplies,
            .twoHeights = param.slot[kSlotSingleRow] != kApplies,
        });
    }
    return infos;
}

}  // namespace

const std::vector<SymbologyInfo>& Symbologies() {
    // Built once, on first use; the initialisation of a local static is
    // thread-safe.
    static const std::vector<SymbologyInfo> infos = MakeInfos();
    return infos;
}

namespace {

// The names people give the symbologies, beside their own, as FindSymbology
// compares them: lower case with '-', '_', ' ' and '.' left out. From the
// names zint (its -b names), bwip-js and python-barcode use, and those of
// the standards (ISO/IEC 15420 "EAN/UPC", 16388 "Code 39", 16390
// "Interleaved 2 of 5", "USD-4"/"NW-7" for Codabar, "UCC/EAN-128").
constexpr SymbologyAlias kAliases[] = {
    {"code39", "code39"},         {"c39", "code39"},           {"code3of9", "code39"},
    {"3of9", "code39"},           {"itf", "itf"},              {"interleaved2of5", "itf"},
    {"i2of5", "itf"},             {"int2of5", "itf"},          {"itf25", "itf"},
    {"interleaved25", "itf"},     {"itfsum", "itf-sum"},       {"upca", "upca"},
    {"upc", "upca"},              {"upce", "upce"},            {"ean13", "ean13"},
    {"ean", "ean13"},             {"jan", "ean13"},            {"jan13", "ean13"},
    {"ean8", "ean8"},             {"jan8", "ean8"},            {"ean13+2", "ean13+2"},
    {"ean13addon2", "ean13+2"},   {"ean13+5", "ean13+5"},      {"ean13addon5", "ean13+5"},
    {"isbn", "isbn"},             {"isbn13", "isbn"},          {"bookland", "isbn"},
    {"codabar", "codabar"},       {"nw7", "codabar"},          {"usd4", "codabar"},
    {"code2of7", "codabar"},      {"code128", "code128"},      {"c128", "code128"},
    {"ean128", "ean128"},         {"gs1128", "ean128"},        {"ucc128", "ean128"},
    {"uccean128", "ean128"},      {"postnet", "postnet"},
};

constexpr bool Compared(std::string_view alias) {
    for (const char c : alias)
        if ((c >= 'A' && c <= 'Z') || c == '-' || c == '_' || c == ' ' || c == '.') return false;
    return true;
}

constexpr bool AliasesAreCompared() {
    for (const SymbologyAlias& a : kAliases)
        if (!Compared(a.alias)) return false;
    return true;
}
static_assert(AliasesAreCompared(), "aliases are written as FindSymbology compares them");

// The longest name worth comparing: none of the table is longer than 16.
constexpr size_t kLongestName = 32;

}  // namespace

std::span<const SymbologyAlias> SymbologyAliases() { return kAliases; }

const SymbologyInfo* FindSymbology(std::string_view name) {
    // The symbology's own name as it is, before any other spelling (from
    // the table, whose names know their lengths).
    // The first and last characters before the rest, which spares the
    // others a call to memcmp (a Code 128 label compared three names).
    for (size_t i = 0; i < std::size(kEntries); ++i) {
        const std::string_view own = kEntries[i].name;
        if (name.size() == own.size() && name.front() == own.front() &&
            name.back() == own.back() && name == own)
            return &Symbologies()[i];
    }
    if (name.size() > kLongestName) return nullptr;
    std::string key;
    for (const char c : name) {
        if (c == '-' || c == '_' || c == ' ' || c == '.') continue;
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const SymbologyAlias& a : kAliases) {
        if (key != a.alias) continue;
        for (const SymbologyInfo& s : Symbologies())
            if (std::string_view(a.name) == s.name) return &s;
    }
    return nullptr;
}

Error UnknownSymbology(std::string_view name) {
    const std::string quoted = QuoteName(name);
    std::string known;
    for (const SymbologyInfo& s : Symbologies()) known += std::string(known.empty() ? "" : ", ") + s.name;
    return Error{ErrorKind::kOption, "unknown symbology '" + quoted + "'; the symbologies are " + known, 0};
}

const SymbologyInfo* SymbologyOf(int protocol) {
    // The first entry of each protocol, found once: every EAN/UPC label
    // looks its symbology up by the protocol its data picks.
    static const std::array<const SymbologyInfo*, kProtocols> first = [] {
        std::array<const SymbologyInfo*, kProtocols> found{};
        for (const SymbologyInfo& s : Symbologies()) {
            const auto p = static_cast<size_t>(s.protocol);
            if (found[p] == nullptr) found[p] = &s;
        }
        return found;
    }();
    // The table has no other protocols.
    return protocol >= 0 && protocol < kProtocols ? first[static_cast<size_t>(protocol)] : nullptr;
}

const SymbologyDetail& DetailOf(const SymbologyInfo& symbology) {
    const std::vector<SymbologyInfo>& infos = Symbologies();
    return kEntries[&symbology - infos.data()].detail;
}

std::string DescribeLengths(int protocol) {
    int32_t shortest = 0;
    int32_t longest = 0;
    Bcd_GetProtocolLimit(protocol, &shortest, &longest);
    if (shortest == longest) return "exactly " + std::to_string(shortest);
    std::vector<int> accepted;
    for (int32_t n = shortest; n <= longest; ++n)
        if (Bcd_CheckDataLength(protocol, n) == 1) accepted.push_back(n);
    if (static_cast<int32_t>(accepted.size()) == longest - shortest + 1)
        return std::to_string(shortest) + " to " + std::to_string(longest);
    return JoinChoices(accepted);
}

std::string ListSymbologies() {
    std::string out = "symbology  code  data length               options that apply\n";
    for (const SymbologyInfo& s : Symbologies()) {
        // The options that apply to some symbologies only, from the table.
        // Options that set one thing are joined by '/'.
        std::string options;
        const char* sets = nullptr;
        for (const OptionInfo& o : OptionTable()) {
            if (o.symbologies == AppliesTo::kAll || !AppliesTo(o, s)) continue;
            const bool joined = sets != nullptr && o.sets != nullptr && std::string_view(sets) == o.sets;
            options += std::string(joined ? "/--" : " --") + o.name;
            sets = o.sets;
        }
        if (s.twoHeights) options += " (two bar heights)";
        out += PadTo(s.name, 11) + PadTo(std::to_string(s.protocol), 6) + PadTo(s.lengths, 26) +
               (options.empty() ? std::string() : options.substr(1)) + "\n";
    }
    // The other names, a line a symbology that has some.
    out += "Names are taken in any case, with or without '-', '_', ' ' and '.'; other names:\n";
    for (const SymbologyInfo& s : Symbologies()) {
        std::string names;
        for (const SymbologyAlias& a : kAliases)
            if (std::string_view(a.name) == s.name && std::string_view(a.alias) != s.name &&
                !(std::string_view(s.name) == "itf-sum" && std::string_view(a.alias) == "itfsum"))
                names += std::string(names.empty() ? "" : ", ") + a.alias;
        if (!names.empty()) out += "  " + PadTo(s.name, 9) + names + "\n";
    }
    return out;
}

}  // namespace kivbcd::label
