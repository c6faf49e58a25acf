// Protocol information and input checking: length limits, the input filter
// and the settings that apply to each protocol.
#pragma once

#include <cstdint>

#include "check/lead_byte.h"
#include "kivbcd.h"

namespace kivbcd {

bool GetProtocolLimit(int32_t protocol, int32_t& minLength, int32_t& maxLength);
bool CheckDataLength(int32_t protocol, int32_t dataLength);

// Appends the accepted characters of `input` to the terminated string in
// `output`, in the current ANSI code page.
bool CheckData(int32_t protocol, const char* input, char* output, int32_t checkLength,
               int32_t markerStyle);
// The same with the lead bytes given.
bool CheckData(int32_t protocol, const char* input, char* output, int32_t checkLength,
               int32_t markerStyle, const LeadByteSet& leadBytes);

bool GetControlParam(int32_t protocol, BcdControlParam& param);

// What starts at a position of a text, scanning from its first byte.
enum class CharKind : uint8_t {
    kBeforeText = 0,   // a negative position
    kSingleByte = 1,   // a single-byte character
    kLeadByte = 2,     // the first byte of a double-byte character
    kTrailByte = 3,    // the second byte of a double-byte character
};

// Reads the bytes from 0 up to `position` and none beyond.
CharKind CharKindAt(const char* text, int32_t position, const LeadByteSet& leadBytes);

// True when the start and stop characters "A" to "D" of a Codabar text are
// misplaced: the first and the last character (inside an optional opening
// and closing marker) must be one of them and no other character may be.
bool CheckCodabarEnds(const char* text, int32_t markerStyle);

}  // namespace kivbcd
