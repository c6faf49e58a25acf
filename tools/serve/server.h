// The HTTP/1.1 listener of `kivbcd serve` (Boost.Beast over Asio).
//
// Every thread runs an event loop of its own; one of them accepts and hands
// the connections round in turn, so that a connection stays on one thread
// and needs no locks. A label of ordinary size is drawn on the thread that
// read its request: that takes microseconds, less than handing it on would
// cost. A picture whose layout shows it to be large (over 256 KiB of
// bitmap and answer) is drawn by the render pool (pool.h), so that it never
// holds up the small requests of a network thread; a full queue, or large
// answers in flight beyond the memory budget, get 503 at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "access_log.h"
#include "handler.h"

namespace kivbcd::serve {

struct ServerConfig {
    std::string host = "127.0.0.1";
    uint16_t port = 8080;           // 0: a free port of the system's choosing
    int threads = 1;
    int maxConnections = 10000;     // beyond them a connection gets 503 and is closed
    // From one address at most; beyond them, 503 and closed.
    int maxConnectionsPerClient = 1000;
    int renderThreads = 2;          // the render pool, at least 2
    size_t queued = 128;            // jobs waiting in each of the pool's queues at most
    // Bytes of answers drawn but not yet taken by their clients: a large
    // picture that would take the total beyond it gets 503.
    size_t answerMemory = size_t{256} << 20;
    // Addresses of proxies in front of the server: their connections are
    // not limited per address, and the client of a request on one is the
    // last address of its X-Forwarded-For (the one the proxy added).
    std::vector<std::string> trustedProxies;
    // A request must arrive whole within this time of the connection or the
    // previous answer, and an answer must be taken within it: slow and idle
    // clients are cut off.
    std::chrono::milliseconds timeout{10000};
    LogFormat log = LogFormat::kCombined;  // kNone: no access log
    // The access log and the "listening on" line.
    std::FILE* logTo = stderr;
};

// Listens, serves until SIGTERM or SIGINT, then stops accepting, finishes
// the requests in flight and returns. On start it writes "listening on
// http://HOST:PORT" to config.logTo. An error (the address in use, ...)
// is returned as a message before anything is served.
std::optional<std::string> RunServer(const ServerConfig& config, const Handler& handler);

}  // namespace kivbcd::serve
