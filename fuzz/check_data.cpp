// Bcd_CheckData with a fuzzed text, a fuzzed prefix already in output, and
// output allocated with exactly the room that the header promises: its
// current contents, strlen(input) more bytes and a terminator.
//
// Input layout:
//   byte 0  the protocol (an index into kProtocols)
//   byte 1  bits 0-1 checkLength, bits 2-3 markerStyle, bits 4-6 code page
//   byte 2  the length of the prefix
//   then    the prefix, then the text (each ends at its first zero byte)
//
// The appended bytes and the result are compared with a model of the filter
// written here from the character tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "check/check.h"
#include "check/lead_byte.h"
#include "fuzz_util.h"
#include "kivbcd.h"

namespace {

using kivbcd::LeadByteSet;
using kivbcd::fuzz::Require;

constexpr int32_t kProtocols[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                  13, 130, 132, 137, -1, INT32_MIN, 0x10007};
constexpr int32_t kCheckLengths[] = {0, 1, -1, 256};
constexpr int32_t kMarkerStyles[] = {0, 1, -7, 0x100};
// 0: the exported function with the process's code page (the C locale here,
// no lead bytes); the others through the lead-byte seam.
constexpr uint32_t kCodePages[] = {0, 1252, 932, 936, 949, 950, 65001, 932};

bool IsLead(uint32_t codePage, uint8_t c) {
    switch (codePage) {
        case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        case 936: case 949: case 950: return c >= 0x81 && c <= 0xFE;
        default: return false;
    }
}

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool Accepts(int32_t protocol, uint8_t c) {
    switch (protocol) {
        case BCD_CODE39:
            return IsDigit(c) || (c >= 'A' && c <= 'Z') || std::strchr(" $%+-./", c) != nullptr;
        case BCD_CODABAR:
            return IsDigit(c) || (c >= 'A' && c <= 'D') || std::strchr("$+-./:", c) != nullptr;
        case BCD_CODE128:
        case BCD_EAN128:
            return (c >= 0x20 && c <= 0x7F) || (c >= 0xB0 && c <= 0xCF) || (c >= 0xD1 && c <= 0xD4);
        default:
            return IsDigit(c);
    }
}

bool StartStop(uint8_t c) { return c >= 'A' && c <= 'D'; }

// True when the Codabar start and stop characters are misplaced.
bool CodabarEndsMisplaced(const std::string& s, uint8_t opening, uint8_t closing) {
    const size_t n = s.size();
    if (n == 0) return false;
    auto at = [&](size_t i) { return i < n ? static_cast<uint8_t>(s[i]) : uint8_t{0}; };
    const size_t start = at(0) == opening ? 1 : 0;
    if (!StartStop(at(start))) return true;
    const size_t stop = at(n - 1) == closing ? n - 2 : n - 1;
    if (!StartStop(at(stop))) return true;
    for (size_t i = start + 1; i < stop; ++i)
        if (StartStop(at(i))) return true;
    return false;
}

struct Expected {
    std::string appended;
    bool refused = false;
    int32_t markers = 0;
};

Expected Filter(int32_t protocol, const std::string& text, int32_t markerStyle,
                uint32_t codePage) {
    const uint8_t opening = markerStyle == 0 ? 0xD5 : '>';
    const uint8_t closing = markerStyle == 0 ? 0xD6 : '<';
    const bool upper = protocol == BCD_CODE39 || protocol == BCD_CODABAR;
    Expected e;
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (upper && c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        if (IsLead(codePage, c)) {
            e.refused = true;
            ++i;
        } else if (Accepts(protocol, c)) {
            e.appended += static_cast<char>(c);
        } else if (c == opening || c == closing) {
            e.appended += static_cast<char>(c);
            ++e.markers;
        } else {
            e.refused = true;
        }
    }
    return e;
}

// A terminated copy of `s` in a heap block of exactly `room` bytes.
std::unique_ptr<char[]> Exact(const std::string& s, size_t room) {
    auto block = std::make_unique<char[]>(room);
    std::memcpy(block.get(), s.c_str(), s.size() + 1);
    return block;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t protocol = kProtocols[data[0] % std::size(kProtocols)];
    const int32_t checkLength = kCheckLengths[data[1] & 3];
    const int32_t markerStyle = kMarkerStyles[(data[1] >> 2) & 3];
    const size_t codePageIndex = (data[1] >> 4) & 7;
    const uint32_t codePage = kCodePages[codePageIndex];
    const size_t prefixBytes = data[2] < size - 3 ? data[2] : size - 3;
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::string prefix = rest.substr(0, prefixBytes).c_str();
    const std::string text = rest.substr(prefixBytes).c_str();

    auto input = Exact(text, text.size() + 1);
    const size_t room = prefix.size() + text.size() + 1;
    auto output = Exact(prefix, room);
    const int result =
        codePageIndex == 0
            ? Bcd_CheckData(protocol, input.get(), output.get(), checkLength, markerStyle)
            : (kivbcd::CheckData(protocol, input.get(), output.get(), checkLength, markerStyle,
                                 LeadByteSet::OfCodePage(codePage))
                   ? 1
                   : 0);

    Require(result == 0 || result == 1, "the result is 0 or 1");
    Require(text == input.get(), "input is not changed");
    const size_t outputLength = strnlen(output.get(), room);
    Require(outputLength < room, "output stays terminated within its room");
    const std::string out(output.get(), outputLength);
    Require(out.compare(0, prefix.size(), prefix) == 0, "what output held stays in front");

    if (static_cast<uint32_t>(protocol) > BCD_EAN13_ADDON5) {
        Require(result == 0, "codes above 12 are refused");
        for (size_t i = prefix.size(); i < room; ++i)
            Require(output[i] == 0, "output is not touched for codes above 12");
        return 0;
    }

    const Expected e = Filter(protocol, text, markerStyle, codePage);
    Require(out.substr(prefix.size()) == e.appended, "every accepted character is appended");
    bool expected = !e.refused;
    if (expected && checkLength != 0) {
        if (protocol == BCD_CODABAR &&
            CodabarEndsMisplaced(out, markerStyle == 0 ? 0xD5 : '>', markerStyle == 0 ? 0xD6 : '<'))
            expected = false;
        else
            expected = Bcd_CheckDataLength(protocol,
                                           static_cast<int32_t>(text.size()) - e.markers) == 1;
    }
    Require(result == (expected ? 1 : 0), "the result follows the characters and the length");
    return 0;
}
