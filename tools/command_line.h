// The kivbcd command line as a library: the tool's main, the Python module's
// `python -m kivbcd` and any other caller run the very same options,
// messages and exit statuses, each with standard streams of its own.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kivbcd::tool {

// The standard input, output and error of one run. Messages and the
// terminal's preview are text; a picture or job to "-o -" is bytes, both
// written to `out`. A stream that is not a terminal (fileno -1, or not a tty)
// gets no progress line, and the preview's width is checked against COLUMNS.
struct Streams {
    std::FILE* in;
    std::FILE* out;
    std::FILE* err;
};

// Runs the command line `args` (without the program's name) and returns
// its exit status: 0 done, 1 refused data or a failed write, 2 a usage
// error. Everything the run writes goes to `streams`, flushed on return;
// an allocation failure is a message and status 1.
int RunCommandLine(const std::vector<std::string>& args, const Streams& streams);

}  // namespace kivbcd::tool
