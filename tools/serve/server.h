// The HTTP/1.1 listener of `kivbcd serve` (Boost.Beast over Asio).
//
// Every thread runs an event loop of its own; one of them accepts and hands
// the connections round in turn, so that a connection stays on one thread
// and needs no locks. A request is answered on the thread that read it:
// rendering a label takes microseconds, less than handing it on would cost.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "handler.h"

namespace kivbcd::serve {

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;           // 0: a free port of the system's choosing
    int threads = 1;
    int maxConnections = 10000;     // beyond them a connection gets 503 and is closed
    // A request must arrive whole within this time of the connection or the
    // previous answer, and an answer must be taken within it: slow and idle
    // clients are cut off.
    std::chrono::milliseconds timeout{10000};
    bool quiet = false;             // no access log
};

// Listens, serves until SIGTERM or SIGINT, then stops accepting, finishes
// the requests in flight and returns. On start it writes "listening on
// http://HOST:PORT" to standard error. An error (the address in use, ...)
// is returned as a message before anything is served.
std::optional<std::string> RunServer(const ServerConfig& config, const Handler& handler);

}  // namespace kivbcd::serve
