// Batch mode: one label a line of a file, every line checked before any file
// is written, the work spread over all cores.
#pragma once

#include <string>
#include <string_view>

#include "command_line.h"
#include "kivbcd/label.h"

namespace kivbcd::tool {

struct Batch {
    const label::SymbologyInfo* symbology = nullptr;
    label::Options options;
    std::string input;    // the file of data lines; "-" standard input
    std::string pattern;  // the output names: {n} the line number, {data} the data
    label::Format format = label::Format::kPng;
    bool keepGoing = false;  // write the good lines when some are refused
    // Printer jobs: every label, in the order of the lines, in one job to
    // `pattern` (a file, "-", a device or tcp://), sent once all are made.
    bool oneJob = false;
    int timeoutMs = 0;       // for a device or network printer
    Streams streams{stdin, stdout, stderr};  // "-" reads `in`, or writes `out`; messages to `err`
};

// The name line `number` of `data` writes: {n} the number zero-padded to
// `width` digits, {data} the data with every character but A-Z, a-z, 0-9,
// '.', '_' and '-' made '_'.
std::string OutputName(const std::string& pattern, int number, int width, std::string_view data);

// Runs the batch and returns the exit status: 0 when every line was written,
// 1 when a line was refused or a file could not be written or read, 2 when a
// line was refused for an option (a label too small for it, say).
int RunBatch(const Batch& batch);

}  // namespace kivbcd::tool
