// Where a printer job goes besides a file or standard output: a printer's
// device file, or a network printer's raw port (tcp://HOST:PORT).
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output_file.h"

namespace kivbcd::tool {

// How long a printer may keep us waiting for a connection or for taking
// more of the job before the run gives up (--timeout).
constexpr int kDefaultTimeoutMs = 10000;

// "tcp://HOST:PORT" (PORT 9100 when left out, HOST in brackets for IPv6).
bool IsNetworkTarget(std::string_view target);
// Whether a network target names a host and a port from 1 to 65535.
bool IsWellFormedNetworkTarget(std::string_view target);
// Any existing character device or FIFO, or a missing path under /dev (a
// USB printer's /dev/usb/lp0 unplugged) but for /dev/shm's plain files: it
// is written in place, not under a temporary name.
bool IsDeviceTarget(const std::string& path);
// An existing character device or FIFO (through its links): a picture is
// written to it as a stream, as to standard output.
bool IsStreamTarget(const std::string& path);

// Writes the whole file or job where `target` says: the run's standard
// output `out` ("-"), a network printer, a device or a FIFO (SendJob), or
// else a file, written whole before it takes its name, through a symbolic
// link to its target. The error in one line; nullopt when done.
std::optional<std::string> Deliver(const std::string& target, const std::vector<uint8_t>& bytes,
                                   int timeoutMs, std::FILE* out);

// Deliver for a job that comes in parts (NextPart), `size` bytes in all.
std::optional<std::string> DeliverInParts(const std::string& target, size_t size,
                                          const NextPart& next, int timeoutMs, std::FILE* out);

// Sends the whole job to a network printer or a device. The error names the
// target and the fault in one line; nullopt when the job went through.
//
// A network job: connect within the timeout, write it all (the timeout
// counts from the last byte the printer took), half-close, and wait for the
// printer to close its side, as it does once it has read the job. A printer
// that keeps the connection open for the timeout has the job if it has
// acknowledged every byte.
std::optional<std::string> SendJob(const std::string& target, const std::vector<uint8_t>& job,
                                   int timeoutMs);

}  // namespace kivbcd::tool
