// `kivbcd serve`: the command, its options and its exit statuses.
#pragma once

namespace kivbcd::serve {

// The arguments after "serve". Returns the exit status: 0 after a stop by
// SIGTERM or SIGINT, 1 when it cannot listen or read the web page's files,
// 2 for a usage error.
int ServeCommand(int argc, char** argv);

}  // namespace kivbcd::serve
