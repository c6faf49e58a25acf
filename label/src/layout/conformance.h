// Whether a label can scan, and whether it stays within GS1's table of sizes
// for its symbology: what no scanner reads is refused, what GS1 does not
// allow is told as a warning (an error with the option "compliant").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kivbcd/label.h"
#include "layout/layout.h"

namespace kivbcd::label {

// The least bar height GS1 gives an EAN/UPC symbol of `module` dots, in
// whole dots (69.24 modules, 55.24 for EAN-8); 0 for the others.
int Gs1BarHeight(const SymbologyInfo& symbology, int module);

// An error of kind kOption when the bars cannot scan: a bar reduction of
// more than a third of the narrowest bar, bars shorter than the guard
// bars' descent (5 modules).
std::optional<Error> CheckScannable(const LaidOut& laidOut, const Options& options);

// The ways the label leaves the GS1 table of its symbology (EAN/UPC, ITF-14
// given 13 or 14 digits, GS1-128); none for the symbologies GS1 has no
// table for. `dataDigits` counts the digits of the symbol's text. The
// thread's own vector, valid until its next call.
const std::vector<std::string>& Gs1TableWarnings(const SymbologyInfo& symbology,
                                                 size_t dataDigits, const LaidOut& laidOut,
                                                 const Options& options);

}  // namespace kivbcd::label
