// The input filter: which characters of a user's text each protocol accepts.
#include <array>
#include <cstddef>
#include <cstring>

#include "check/check.h"
#include "encoders/code128_bytes.h"

namespace kivbcd {

namespace {

struct Markers {
    uint8_t opening;
    uint8_t closing;
};

// markerStyle 0: the bytes 0xD5 and 0xD6; any other value: ">" and "<".
constexpr Markers MarkersOf(int32_t markerStyle) {
    return markerStyle == 0 ? Markers{0xD5, 0xD6} : Markers{'>', '<'};
}

enum class CharacterGroup : uint8_t { kCode39, kCodabar, kCode128, kDigits };

constexpr CharacterGroup GroupOf(int32_t protocol) {
    switch (protocol) {
        case BCD_CODE39: return CharacterGroup::kCode39;
        case BCD_CODABAR: return CharacterGroup::kCodabar;
        case BCD_CODE128:
        case BCD_EAN128: return CharacterGroup::kCode128;
        default: return CharacterGroup::kDigits;
    }
}

constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

constexpr bool IsIn(uint8_t c, const char* set) {
    for (; *set != '\0'; ++set)
        if (static_cast<uint8_t>(*set) == c) return true;
    return false;
}

// ISO/IEC 16388 without the start/stop character "*", which the encoder adds.
constexpr bool IsCode39Character(uint8_t c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || IsIn(c, " $%+-./");
}

constexpr bool IsCodabarStartStop(uint8_t c) { return c >= 'A' && c <= 'D'; }

// EN 798, start/stop characters "A" to "D" included: the caller supplies them.
constexpr bool IsCodabarCharacter(uint8_t c) {
    return IsDigit(c) || IsCodabarStartStop(c) || IsIn(c, "$+-./:");
}

// One row per character group, in the order of CharacterGroup: true for the
// bytes that the group takes.
using ByteSet = std::array<bool, 256>;

template <typename Predicate>
constexpr ByteSet MakeByteSet(Predicate accepts) {
    ByteSet set{};
    for (unsigned b = 0; b < set.size(); ++b) set[b] = accepts(static_cast<uint8_t>(b));
    return set;
}

constexpr std::array<ByteSet, 4> kAccepted = {
    MakeByteSet(IsCode39Character),
    MakeByteSet(IsCodabarCharacter),
    MakeByteSet([](uint8_t c) { return ClassifyCode128Byte(c) != Code128Class::kNone; }),
    MakeByteSet(IsDigit),
};

// Code 39 and Codabar take lower-case letters as capitals; nothing else,
// whatever the code page, changes.
constexpr bool UpperCases(CharacterGroup group) {
    return group == CharacterGroup::kCode39 || group == CharacterGroup::kCodabar;
}

constexpr uint8_t UpperCase(uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

uint8_t ByteAt(const char* text, size_t i) { return static_cast<uint8_t>(text[i]); }

// A terminated string that grows one byte at a time, each byte followed by a
// new terminator.
class Appender {
public:
    explicit Appender(char* text) : end_(text + std::strlen(text)) {}
    void Append(uint8_t c) {
        *end_++ = static_cast<char>(c);
        *end_ = '\0';
    }

private:
    char* end_;
};

// A count of characters as the length test takes it; every count beyond the
// 32-bit range is far over every limit.
int32_t CountForLengthTest(size_t count) {
    constexpr size_t kLargest = 0x7FFFFFFF;
    return static_cast<int32_t>(count < kLargest ? count : kLargest);
}

}  // namespace

CharKind CharKindAt(const char* text, int32_t position, const LeadByteSet& leadBytes) {
    if (position < 0) return CharKind::kBeforeText;
    for (int32_t j = 0;;) {
        if (leadBytes.Contains(ByteAt(text, static_cast<size_t>(j)))) {
            if (j == position) return CharKind::kLeadByte;
            if (j + 1 == position) return CharKind::kTrailByte;
            j += 2;
        } else {
            if (j == position) return CharKind::kSingleByte;
            j += 1;
        }
    }
}

bool CheckCodabarEnds(const char* text, int32_t markerStyle) {
    const Markers markers = MarkersOf(markerStyle);
    const size_t length = std::strlen(text);
    if (length == 0) return false;

    size_t insideBegin = 1;
    size_t start = 0;
    if (ByteAt(text, 0) == markers.opening) {
        start = 1;
        insideBegin = 2;
    }
    // The terminator stands in for a missing start character.
    if (!IsCodabarStartStop(ByteAt(text, start))) return true;

    // Here length >= 2 whenever the last byte is the closing marker: a lone
    // closing marker has failed as the start character.
    size_t insideEnd = length - 1;
    if (ByteAt(text, length - 1) == markers.closing) insideEnd = length - 2;
    if (!IsCodabarStartStop(ByteAt(text, insideEnd))) return true;

    for (size_t i = insideBegin; i < insideEnd; ++i)
        if (IsCodabarStartStop(ByteAt(text, i))) return true;
    return false;
}

bool CheckData(int32_t protocol, const char* input, char* output, int32_t checkLength,
               int32_t markerStyle) {
    if (static_cast<uint32_t>(protocol) > BCD_EAN13_ADDON5) return false;
    return CheckData(protocol, input, output, checkLength, markerStyle, LeadByteSet::Current());
}

bool CheckData(int32_t protocol, const char* input, char* output, int32_t checkLength,
               int32_t markerStyle, const LeadByteSet& leadBytes) {
    if (static_cast<uint32_t>(protocol) > BCD_EAN13_ADDON5) return false;
    const CharacterGroup group = GroupOf(protocol);
    const ByteSet& accepts = kAccepted[static_cast<size_t>(group)];
    const bool upperCase = UpperCases(group);
    const Markers markers = MarkersOf(markerStyle);

    bool accepted = true;
    size_t markerCount = 0;
    Appender out(output);
    // Every position the walk reaches starts a character: a single byte
    // moves it on by one, a lead byte by two, so the lead-byte test at i
    // alone tells where a double-byte character starts.
    size_t i = 0;
    for (; ByteAt(input, i) != 0; ++i) {
        uint8_t c = ByteAt(input, i);
        if (upperCase) c = UpperCase(c);
        if (leadBytes.Contains(c)) {
            accepted = false;
            if (ByteAt(input, i + 1) == 0) break;  // a lone lead byte ends the text
            ++i;
            continue;
        }
        if (accepts[c]) {
            out.Append(c);
        } else if (c == markers.opening || c == markers.closing) {
            out.Append(c);
            ++markerCount;
        } else {
            accepted = false;
        }
    }

    if (accepted && checkLength != 0 && group == CharacterGroup::kCodabar &&
        CheckCodabarEnds(output, markerStyle))
        accepted = false;
    if (!accepted) return false;
    if (checkLength == 0) return true;
    // Every byte was taken, so the walk ended at the terminator: i is the
    // length of input.
    return CheckDataLength(protocol, CountForLengthTest(i - markerCount));
}

}  // namespace kivbcd
