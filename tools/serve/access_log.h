// The access log of `kivbcd serve` and the clock of its answers.
//
// One line a request, in the combined log format of Apache and nginx (the
// one log tools read without being told), with the microseconds from the
// request read to the answer written at its end:
//
//   127.0.0.1 - - [04/Jan/2027:05:00:00 +0000] "GET /ean13/400638133393.png HTTP/1.1" 200 1393 "-" "curl/7.88.1" 180
//
// or the same fields as one JSON object a line. Bytes of a client's text
// outside printable ASCII, '"' and '\' are escaped (\xNN, JSON's \u00NN),
// so that a request cannot forge a line; a request line is cut after 1 KiB.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>

namespace kivbcd::serve {

enum class LogFormat { kNone, kCombined, kJson };

struct LogEntry {
    std::string_view client;       // the address, "-" when unknown
    std::time_t time = 0;          // when the request was read
    std::string_view requestLine;  // as sent, "-" when none was read
    int status = 0;
    size_t bytes = 0;              // of the body
    std::string_view referer;      // empty when absent
    std::string_view userAgent;
    long long micros = 0;
};

// The line, newline included.
std::string FormatLogLine(LogFormat format, const LogEntry& entry);

// The Date field of an answer for the current second: "Mon, 04 Jan 2027
// 05:00:00 GMT". Formatted once a second on each thread.
std::string_view HttpDate(std::time_t now);

}  // namespace kivbcd::serve
