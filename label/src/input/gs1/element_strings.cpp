#include "input/gs1/element_strings.h"

#include <array>
#include <optional>

#include "input/gs1/ai_table.h"
#include "input/gs1/rules.h"
#include "input/utf8.h"

namespace kivbcd::label::gs1 {

namespace {

// The longest data of an identifier the table does not know (with the
// content checks off): the longest any identifier takes.
constexpr size_t kUnknownMax = 90;

// The text element strings are read from: UTF-8 as typed in the bracketed
// form; bytes in the bare form, one character each (an escape gave one).
struct Source {
    std::string_view text;
    bool bare;

    int Position(size_t offset) const {
        return bare ? static_cast<int>(offset) + 1 : CharacterPosition(text, offset);
    }
};

struct Element {
    std::string_view ai;
    std::string_view data;
    size_t aiOffset;    // bytes into the text
    size_t dataOffset;
    const Ai* entry;    // nullptr when the table does not know it
};

Error Fail(const Source& src, size_t offset, std::string message) {
    return Error{ErrorKind::kData, std::move(message), src.Position(offset)};
}

// Built by appends: GCC 12 warns falsely (-Wrestrict) on "'" + s + "'".
std::string Quoted(std::string_view s) {
    std::string quoted(1, '\'');
    quoted.append(s);
    quoted += '\'';
    return quoted;
}

// Built by appends: GCC 12 warns falsely (-Wrestrict) on "(" + ai + ")".
std::string Bracketed(std::string_view ai) {
    std::string bracketed(1, '(');
    bracketed.append(ai);
    bracketed += ')';
    return bracketed;
}

// The length of each part when the data is `length` characters long, or
// nothing when no split fits.
struct Split {
    std::array<size_t, kMaxParts> lengths{};
    int count = 0;
};

std::optional<Split> SplitParts(const Ai& ai, size_t length) {
    Split split;
    size_t remaining = length;
    for (int k = 0; k < ai.partCount; ++k) {
        const Part& p = ai.parts[k];
        if (remaining == 0 && p.optional) break;
        const size_t take = p.min == p.max ? p.min : std::min<size_t>(remaining, p.max);
        if (take > remaining || take < p.min) return std::nullopt;
        split.lengths[static_cast<size_t>(split.count++)] = take;
        remaining -= take;
    }
    if (remaining != 0) return std::nullopt;
    return split;
}

// The most characters of data an identifier takes.
size_t DataLongest(const Ai& ai) {
    size_t longest = 0;
    for (int k = 0; k < ai.partCount; ++k) longest += ai.parts[k].max;
    return longest;
}

// "14", "1 to 20", "8, 10 or 12": the data lengths an identifier takes.
std::string DescribeLengths(const Ai& ai) {
    const size_t longest = DataLongest(ai);
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t n = 1; n <= longest; ++n) {
        if (!SplitParts(ai, n)) continue;
        if (!runs.empty() && runs.back().second + 1 == n)
            runs.back().second = n;
        else
            runs.emplace_back(n, n);
    }
    std::vector<std::string> pieces;
    for (const auto& [from, to] : runs) {
        if (to >= from + 2) {
            pieces.push_back(std::to_string(from) + " to " + std::to_string(to));
        } else {
            for (size_t n = from; n <= to; ++n) pieces.push_back(std::to_string(n));
        }
    }
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) out += i + 1 == pieces.size() ? " or " : ", ";
        out += pieces[i];
    }
    return out;
}

std::string CharsetName(Charset set) {
    switch (set) {
    case Charset::kDigits: return "a digit expected";
    case Charset::kCset82: return "not in GS1 character set 82";
    case Charset::kCset39: return "not in GS1 character set 39";
    case Charset::kCset64: return "not in GS1 character set 64 (file-safe base64)";
    }
    return "";
}

// A byte of the bare form as a message shows it: 'A', or 0xB0.
std::string ShowByte(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[c >> 4] + kHex[c & 15];
}

// "'~' at position 6 is not in GS1 character set 82", "'a' at position 1, a
// digit expected".
Error CharacterError(const Source& src, const Element& e, size_t at, Charset set) {
    const std::string shown = src.bare ? ShowByte(static_cast<unsigned char>(e.data[at]))
                                       : ShowCharacterAt(src.text, e.dataOffset + at);
    const int position = src.bare ? static_cast<int>(at) + 1 : CharacterPosition(e.data, at);
    const std::string what = set == Charset::kDigits ? ", " : " is ";
    return Fail(src, e.dataOffset + at,
                Bracketed(e.ai) + ": " + shown + " at position " + std::to_string(position) +
                    what + CharsetName(set));
}

bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

// Base64 padding: '=' only at the end, at most kMaxPadding of them, and only
// on a whole number of kPaddedGroup-character groups. The offset of the
// first '=' within the part and the fault told from there.
std::optional<std::pair<size_t, std::string>> PaddingFault(std::string_view part) {
    const size_t first = part.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    const auto fault = [&](std::string what) { return std::pair{first, std::move(what)}; };
    const std::string at = " at position " + std::to_string(first + 1);
    for (size_t i = first; i < part.size(); ++i)
        if (part[i] != '=') return fault(Quoted("=") + at + " pads the end of base64 data only");
    const size_t pads = part.size() - first;
    if (pads > kMaxPadding)
        return fault(Quoted(part.substr(first)) + at + ", at most " +
                     std::to_string(kMaxPadding) + " '=' pad base64 data");
    if (part.size() % kPaddedGroup != 0)
        return fault(Quoted("=") + at + ", padded base64 data is a whole number of " +
                     std::to_string(kPaddedGroup) + "-character groups, " +
                     std::to_string(part.size()) + " given");
    return std::nullopt;
}

std::optional<Error> CheckKnown(const Source& src, const Element& e, bool checkContent) {
    const Ai& ai = *e.entry;
    // A character no set has, named before the length, which would count
    // the bytes of a UTF-8 character.
    for (size_t i = 0; i < e.data.size(); ++i) {
        if (IsPrintableAscii(e.data[i])) continue;
        size_t start = 0;
        int k = 0;
        while (k + 1 < ai.partCount && start + ai.parts[k].max <= i) start += ai.parts[k++].max;
        return CharacterError(src, e, i, ai.parts[k].charset);
    }
    const std::optional<Split> split = SplitParts(ai, e.data.size());
    if (!split) {
        std::string message = Bracketed(e.ai) + " takes " + DescribeLengths(ai) +
                              " characters of data, " + std::to_string(e.data.size()) + " given";
        // Without brackets, data of variable length runs on to the next FNC1.
        if (src.bare && !ai.predefined && e.data.size() > DataLongest(ai))
            message += "; FNC1 (\\F1 with escapes, or GS) ends data of variable length";
        return Fail(src, e.dataOffset, message);
    }
    size_t start = 0;
    for (int k = 0; k < split->count; ++k) {
        const Part& p = ai.parts[k];
        const std::string_view part = e.data.substr(start, split->lengths[static_cast<size_t>(k)]);
        for (size_t i = 0; i < part.size(); ++i)
            if (!InCharset(p.charset, static_cast<unsigned char>(part[i])))
                return CharacterError(src, e, start + i, p.charset);
        if (p.charset == Charset::kCset64)
            if (const auto fault = PaddingFault(part))
                return Fail(src, e.dataOffset + start + fault->first,
                            Bracketed(e.ai) + ": " + fault->second);
        start += part.size();
    }
    if (!checkContent) return std::nullopt;
    start = 0;
    for (int k = 0; k < split->count; ++k) {
        const Part& p = ai.parts[k];
        const std::string_view part = e.data.substr(start, split->lengths[static_cast<size_t>(k)]);
        for (const Rule rule : p.rules) {
            const std::optional<Fault> fault = CheckRule(rule, part);
            if (!fault) continue;
            const size_t at = start + fault->offset;
            return Fail(src, e.dataOffset + at,
                        Bracketed(e.ai) + ": " + fault->what + " at position " +
                            std::to_string(at + 1) + fault->rest);
        }
        start += part.size();
    }
    return std::nullopt;
}

std::optional<Error> CheckUnknown(const Source& src, const Element& e, bool checkContent) {
    if (checkContent) {
        std::string message = Bracketed(e.ai) + ": no such application identifier";
        if (const Ai* range = FindAiRange(e.ai))
            message += "; " + std::string(range->first.substr(0, 3)) + "n takes n = " +
                       std::string(range->first.substr(3)) + " to " +
                       std::string(range->last.substr(3));
        return Fail(src, e.aiOffset, message);
    }
    // Its length as every identifier of its first two digits has, or a
    // reader of the symbol takes its data for part of the identifier.
    const int length = AiLength(e.ai.substr(0, 2));
    if (length == 0)
        return Fail(src, e.aiOffset,
                    Bracketed(e.ai) + ": no application identifier begins with " +
                        std::string(e.ai.substr(0, 2)));
    if (static_cast<size_t>(length) != e.ai.size())
        return Fail(src, e.aiOffset,
                    Bracketed(e.ai) + ": the application identifiers beginning with " +
                        std::string(e.ai.substr(0, 2)) + " have " + std::to_string(length) +
                        " digits");
    for (size_t i = 0; i < e.data.size(); ++i)
        if (!InCharset(Charset::kCset82, static_cast<unsigned char>(e.data[i])))
            return CharacterError(src, e, i, Charset::kCset82);
    const int predefined = PredefinedLength(e.ai);
    const size_t fixed = predefined == 0 ? 0 : static_cast<size_t>(predefined) - e.ai.size();
    if (predefined != 0 && e.data.size() != fixed)
        return Fail(src, e.dataOffset,
                    Bracketed(e.ai) + " takes " + std::to_string(fixed) +
                        " characters of data, " + std::to_string(e.data.size()) + " given");
    if (e.data.size() > kUnknownMax)
        return Fail(src, e.dataOffset,
                    Bracketed(e.ai) + " takes 1 to " + std::to_string(kUnknownMax) +
                        " characters of data, " + std::to_string(e.data.size()) + " given");
    return std::nullopt;
}

bool Given(const std::vector<Element>& elements, std::string_view pattern) {
    for (const Element& e : elements)
        if (MatchesPattern(e.ai, pattern)) return true;
    return false;
}

// Every identifier of "01+21" among the elements.
bool AllGiven(const std::vector<Element>& elements, std::string_view alternative) {
    while (!alternative.empty()) {
        const size_t plus = alternative.find('+');
        if (!Given(elements, alternative.substr(0, plus))) return false;
        if (plus == std::string_view::npos) break;
        alternative.remove_prefix(plus + 1);
    }
    return true;
}

// Calls f for each piece of `list` between separators.
template <class F>
void ForEach(std::string_view list, char separator, F f) {
    while (!list.empty()) {
        const size_t at = list.find(separator);
        f(list.substr(0, at));
        if (at == std::string_view::npos) break;
        list.remove_prefix(at + 1);
    }
}

// "(01)", "(01) with (21)", "31nn" as "(31nn)".
std::string ShowAlternative(std::string_view alternative) {
    std::string out;
    ForEach(alternative, '+', [&](std::string_view ai) {
        if (!out.empty()) out += " with ";
        out += Bracketed(ai);
    });
    return out;
}

// Identifiers the same item must carry (maybe in another barcode) become
// warnings; pairs that may not stand together and one identifier given
// twice with different data are errors.
std::optional<Error> CheckPairs(const Source& src, const std::vector<Element>& elements,
                                std::vector<std::string>& warnings) {
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        for (size_t j = 0; j < i; ++j)
            if (elements[j].ai == a.ai && elements[j].data != a.data)
                return Fail(src, a.aiOffset,
                            Bracketed(a.ai) + " is given twice with different data");
        if (a.entry == nullptr) continue;
        std::optional<Error> error;
        ForEach(a.entry->excludes, ' ', [&](std::string_view pattern) {
            for (const Element& b : elements) {
                if (error || b.ai == a.ai || !MatchesPattern(b.ai, pattern)) continue;
                const bool aFirst = a.aiOffset < b.aiOffset;
                error = Fail(src, std::max(a.aiOffset, b.aiOffset),
                             Bracketed(aFirst ? a.ai : b.ai) + " and " +
                                 Bracketed(aFirst ? b.ai : a.ai) + " may not stand together");
            }
        });
        if (error) return error;
        if (!a.entry->completeBeside.empty() && Given(elements, a.entry->completeBeside) &&
            SplitParts(*a.entry, a.data.size())->count < a.entry->partCount)
            return Fail(src, a.aiOffset,
                        Bracketed(a.ai) + " beside " + Bracketed(a.entry->completeBeside) +
                            " needs its serial component");
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        bool seen = false;
        for (size_t j = 0; j < i; ++j) seen = seen || elements[j].ai == a.ai;
        if (a.entry == nullptr || seen) continue;
        ForEach(a.entry->requires_, ';', [&](std::string_view group) {
            bool met = false;
            std::vector<std::string> shown;
            ForEach(group, '|', [&](std::string_view alternative) {
                met = met || AllGiven(elements, alternative);
                shown.push_back(ShowAlternative(alternative));
            });
            if (met) return;
            std::string list;
            for (size_t k = 0; k < shown.size(); ++k) {
                if (k > 0) list += k + 1 == shown.size() ? " or " : ", ";
                list += shown[k];
            }
            warnings.push_back(Bracketed(a.ai) + " goes with " + list +
                               " on the same item, and none is in this symbol");
        });
    }
    return std::nullopt;
}

bool IsPredefined(const Element& e) { return PredefinedLength(e.ai) != 0; }

bool IsFnc1(char c) { return c == kFnc1 || c == kGroupSeparator; }

// The checks of every element string, then the pairs, then the bytes of the
// record: FNC1 after each of variable length but the last.
Result<ElementStrings> Finish(const Source& src, const std::vector<Element>& elements,
                              bool checkContent) {
    for (const Element& e : elements) {
        const std::optional<Error> error =
            e.entry ? CheckKnown(src, e, checkContent) : CheckUnknown(src, e, checkContent);
        if (error) return *error;
    }
    ElementStrings out;
    if (checkContent)
        if (auto error = CheckPairs(src, elements, out.warnings)) return *error;
    for (size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        out.bytes += e.ai;
        out.bytes += e.data;
        out.humanText += Bracketed(e.ai);
        out.humanText += e.data;
        if (!IsPredefined(e) && k + 1 < elements.size()) out.bytes += kFnc1;
    }
    return out;
}

}  // namespace

bool LooksLikeElementStrings(std::string_view text) {
    return !text.empty() && (text[0] == '(' || text[0] == '[');
}

Result<ElementStrings> ParseElementStrings(std::string_view text, bool checkContent) {
    const Source src{text, false};
    const char open = !text.empty() && text[0] == '[' ? '[' : '(';
    const char close = open == '[' ? ']' : ')';
    const std::string form = open == '[' ? "\"[AI]\"" : "\"(AI)\"";
    std::vector<Element> elements;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = text.find(close, i);
        if (text[i] != open || end == std::string_view::npos)
            return Fail(src, i, "GS1 form: expected " + form + " at position " +
                                    std::to_string(CharacterPosition(text, i)));
        const std::string_view ai = text.substr(i + 1, end - i - 1);
        bool digits = ai.size() >= 2 && ai.size() <= 4;
        for (const char c : ai) digits = digits && c >= '0' && c <= '9';
        if (!digits)
            return Fail(src, i + 1, "GS1 form: the application identifier at position " +
                                        std::to_string(CharacterPosition(text, i + 1)) +
                                        " must be 2 to 4 digits");
        const size_t next = text.find(open, end + 1);
        const size_t stop = next == std::string_view::npos ? text.size() : next;
        const std::string_view data = text.substr(end + 1, stop - end - 1);
        if (data.empty()) return Fail(src, i, "GS1 form: " + Bracketed(ai) + " has no data");
        elements.push_back({ai, data, i + 1, end + 1, FindAi(ai)});
        i = stop;
    }
    if (elements.empty()) return Fail(src, 0, "GS1 form: no element string");
    return Finish(src, elements, checkContent);
}

Result<ElementStrings> ParseBareElementStrings(std::string_view bytes, bool checkContent) {
    const Source src{bytes, true};
    std::vector<Element> elements;
    // The FNC1 that marks a GS1-128 symbol comes with the symbology; one
    // given with the data is the same.
    size_t i = !bytes.empty() && IsFnc1(bytes[0]) ? 1 : 0;
    while (i < bytes.size()) {
        const size_t start = i;
        if (IsFnc1(bytes[i]))
            return Fail(src, i, "FNC1 at position " + std::to_string(i + 1) +
                                    " stands where an application identifier begins");
        size_t digits = 0;
        while (digits < 4 && i + digits < bytes.size() && bytes[i + digits] >= '0' &&
               bytes[i + digits] <= '9')
            ++digits;
        const int length = digits >= 2 ? AiLength(bytes.substr(i, 2)) : 0;
        if (length == 0 || static_cast<size_t>(length) > digits) {
            const size_t at = std::min(i + digits, bytes.size() - 1);
            std::string what;
            if (digits >= 2 && length == 0)
                what = "no application identifier begins with " + std::string(bytes.substr(i, 2));
            else if (i + digits >= bytes.size())
                what = "the data ends within the application identifier at position " +
                       std::to_string(i + 1);
            else
                what = ShowByte(static_cast<unsigned char>(bytes[at])) + " at position " +
                       std::to_string(at + 1) + " is not a digit";
            const size_t fault = digits >= 2 && length == 0 ? i : at;
            if (elements.empty())
                return Fail(src, fault,
                            "the data is not GS1 element strings (an application identifier of 2 "
                            "to 4 digits, then its data, as 0109501101530003 or "
                            "(01)09501101530003): " + what + "; for plain data use code128");
            return Fail(src, fault,
                        "an application identifier expected at position " +
                            std::to_string(i + 1) + " after " +
                            Bracketed(elements.back().ai) + ": " + what);
        }
        const std::string_view ai = bytes.substr(i, static_cast<size_t>(length));
        i += ai.size();
        const Ai* entry = FindAi(ai);
        const int predefined = PredefinedLength(ai);
        // Data of predefined length stops after that many characters, other
        // data at an FNC1 or the end; either stops at an FNC1 (too short).
        size_t stop = i;
        const size_t most = predefined != 0 ? static_cast<size_t>(predefined) - ai.size()
                                            : bytes.size();
        while (stop < bytes.size() && stop - i < most && !IsFnc1(bytes[stop])) ++stop;
        const std::string_view data = bytes.substr(i, stop - i);
        if (data.empty())
            return Fail(src, start, Bracketed(ai) + " at position " + std::to_string(start + 1) +
                                        " has no data");
        elements.push_back({ai, data, start, i, entry});
        i = stop;
        // An FNC1 ends data of variable length; after data of predefined
        // length it is allowed and needs no place in the symbol.
        if (i < bytes.size() && IsFnc1(bytes[i])) ++i;
    }
    if (elements.empty())
        return Fail(src, 0, "the data is not GS1 element strings (as 0109501101530003 or "
                            "(01)09501101530003): FNC1 alone is none; for plain data use code128");
    return Finish(src, elements, checkContent);
}

}  // namespace kivbcd::label::gs1
