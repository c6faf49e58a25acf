// How long the data of each symbology may be on a label. The symbologies of
// fixed or short length keep the core record's limits (Bcd_CheckDataLength).
// Code 39, Codabar and Code 128 have no limit of their own in their
// standards, and GS1-128 takes 48 data characters: their symbols are as long
// as the standard allows and the row holds at the chosen width, which the
// render finds out (render.cpp).
#pragma once

#include <cstdint>
#include <string>

namespace kivbcd::label {

// GS1 General Specifications, the GS1-128 chapter: at most 48 data
// characters in one symbol, the element strings' FNC1 separators counted,
// the FNC1 after the start character not.
constexpr int32_t kGs1MaxDataCharacters = 48;

// True for the symbologies whose length the row tells.
bool LengthByRow(int protocol);

// True when `length` characters in the symbol are a length the symbology
// takes, the row aside.
bool AcceptsLength(int protocol, int32_t length);

// AcceptsLength but for the longest: the length checks of the data, which
// leave a symbol too long to the render, whose message names the row too.
bool AcceptsShortest(int protocol, int32_t length);

// The most characters any symbol of the symbology holds: the core's most
// data for those whose length the row tells, the record's longest for the
// others.
int32_t MostSymbolCharacters(int protocol);

// The lengths in words, as messages and the list of symbologies give them:
// "1 or more", "1 to 48", "exactly 12", "5, 9 or 11".
std::string DataLengthsInWords(int protocol);

// The standard's own limit in words, for the message of a symbol too long:
// "GS1-128 takes at most 48 data characters", "Code 128 sets no limit".
std::string StandardLimit(int protocol);

}  // namespace kivbcd::label
