// `kivbcd serve`: the command, its options and its exit statuses.
#pragma once

#include <cstdio>

namespace kivbcd::serve {

// The arguments after "serve", the help written to `out`, messages and the
// access log to `err`. Returns the exit status: 0 after a stop by SIGTERM or
// SIGINT, 1 when it cannot listen or read the web page's files, 2 for a
// usage error.
int ServeCommand(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace kivbcd::serve
