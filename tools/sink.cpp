#include "sink.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "output_file.h"

namespace kivbcd::tool {

namespace {

constexpr std::string_view kScheme = "tcp://";

struct Address {
    std::string host;
    std::string port;
};

std::optional<Address> ParseAddress(std::string_view target) {
    std::string_view rest = target.substr(kScheme.size());
    Address a;
    if (!rest.empty() && rest.front() == '[') {  // [IPv6]:port
        const size_t close = rest.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        a.host = std::string(rest.substr(1, close - 1));
        rest.remove_prefix(close + 1);
        if (!rest.empty() && rest.front() != ':') return std::nullopt;
    } else {
        const size_t colon = rest.rfind(':');
        a.host = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon);
    }
    a.port = rest.empty() ? "9100" : std::string(rest.substr(1));
    if (a.host.empty() || a.port.empty() || a.port.size() > 5) return std::nullopt;
    long port = 0;
    for (const char c : a.port) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return a;
}

std::string Seconds(int ms) {
    std::string s = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string frac = std::to_string(1000 + ms % 1000).substr(1);
        while (frac.back() == '0') frac.pop_back();
        s += "." + frac;
    }
    return s + " s";
}

// Walks a job's parts: the bytes of the part at hand not yet sent, the
// next part once it is done.
class Cursor {
public:
    explicit Cursor(const NextPart& next) : next_(next) {}
    // Makes the bytes left those of the next part when the part at hand is
    // done; left() is 0 at the end of the job.
    std::optional<std::string> Fill() {
        while (at_ == part_.size() && !done_) {
            part_.clear();
            at_ = 0;
            if (std::optional<std::string> fault = next_(part_)) return fault;
            done_ = part_.empty();
        }
        return std::nullopt;
    }
    const uint8_t* data() const { return part_.data() + at_; }
    size_t left() const { return part_.size() - at_; }
    void Advance(size_t n) { at_ += n; }

private:
    const NextPart& next_;
    std::vector<uint8_t> part_;
    size_t at_ = 0;
    bool done_ = false;
};

// A job in memory in parts of 1 MiB, so that no second copy of it is made.
NextPart OnePart(const std::vector<uint8_t>& job) {
    return [&job, at = size_t{0}](std::vector<uint8_t>& part) mutable -> std::optional<std::string> {
        const size_t n = std::min(job.size() - at, size_t{1} << 20);
        part.assign(job.begin() + static_cast<std::ptrdiff_t>(at),
                    job.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        return std::nullopt;
    };
}

class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// 1 ready, 0 timed out, -1 an error in errno.
int Wait(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = poll(&p, 1, timeoutMs);
        if (n >= 0 || errno != EINTR) return n > 0 ? 1 : n;
    }
}

// A connected non-blocking socket, or -1 with the reason in `error`.
int Connect(const Address& a, int timeoutMs, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found); rc != 0) {
        error = gai_strerror(rc);
        return -1;
    }
    error = "no address";
    int connected = -1;
    for (addrinfo* ai = found; ai != nullptr && connected < 0; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              ai->ai_protocol);
        if (fd < 0) {
            error = std::strerror(errno);
            continue;
        }
        int rc = connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc < 0 && errno == EINPROGRESS) {
            rc = Wait(fd, POLLOUT, timeoutMs);
            if (rc == 0) {
                error = "no connection within " + Seconds(timeoutMs);
                close(fd);
                continue;
            }
            int soError = 0;
            socklen_t size = sizeof soError;
            if (rc > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &size) == 0 && soError != 0)
                errno = soError;
            rc = rc > 0 && soError == 0 ? 0 : -1;
        }
        if (rc == 0) {
            connected = fd;
        } else {
            error = std::strerror(errno);
            close(fd);
        }
    }
    freeaddrinfo(found);
    return connected;
}

std::optional<std::string> SendTcp(const std::string& target, size_t size, const NextPart& next,
                                   int timeoutMs) {
    const std::optional<Address> address = ParseAddress(target);
    if (!address) return target + ": not tcp://HOST:PORT";
    std::string error;
    const Socket socket(Connect(*address, timeoutMs, error));
    if (socket.fd() < 0) return target + ": " + error;

    size_t sent = 0;
    Cursor cursor(next);
    for (;;) {
        if (std::optional<std::string> fault = cursor.Fill()) return *fault;
        if (cursor.left() == 0) break;
        const ssize_t n = send(socket.fd(), cursor.data(), cursor.left(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            cursor.Advance(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return target + ": " + std::strerror(errno);
        const int rc = Wait(socket.fd(), POLLOUT, timeoutMs);
        if (rc < 0) return target + ": " + std::strerror(errno);
        if (rc == 0)
            return target + ": the printer took nothing for " + Seconds(timeoutMs) + " (" +
                   std::to_string(sent) + " of " + std::to_string(size) + " bytes sent)";
    }
    if (shutdown(socket.fd(), SHUT_WR) < 0) return target + ": " + std::strerror(errno);
    // Whatever the printer says back (some send a status) is read and dropped
    // until it closes.
    for (;;) {
        uint8_t reply[512];
        const ssize_t n = recv(socket.fd(), reply, sizeof reply, 0);
        if (n == 0) return std::nullopt;
        if (n > 0 || errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return target + ": " + std::strerror(errno);
        const int rc = Wait(socket.fd(), POLLIN, timeoutMs);
        if (rc < 0) return target + ": " + std::strerror(errno);
        if (rc > 0) continue;
        // Many printers keep the connection open after a job. One that has
        // acknowledged every byte holds the whole job, which is all a raw
        // port can tell; bytes still unacknowledged never reached it.
        int unacknowledged = 0;
        if (ioctl(socket.fd(), SIOCOUTQ, &unacknowledged) < 0)
            return target + ": " + std::strerror(errno);
        if (unacknowledged == 0) return std::nullopt;
        return target + ": the printer took " +
               std::to_string(size - static_cast<size_t>(unacknowledged)) + " of " +
               std::to_string(size) + " bytes and then nothing for " + Seconds(timeoutMs);
    }
}

std::optional<std::string> WriteDevice(const std::string& path, size_t size, const NextPart& next) {
    // A FIFO whose reader went away is an error to report, not a signal
    // that ends the run without a word.
    signal(SIGPIPE, SIG_IGN);
    // Opening a FIFO for writing waits for a reader, for ever if none comes:
    // opened without waiting, a FIFO nobody reads is an error at once.
    struct stat st;
    const bool fifo = stat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
    if (fd < 0 && fifo && errno == ENXIO) return path + ": no program reads this FIFO";
    if (fd < 0) return path + ": " + std::strerror(errno);
    if (fifo && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0) {
        const int fault = errno;
        close(fd);
        return path + ": " + std::strerror(fault);
    }
    size_t written = 0;
    Cursor cursor(next);
    for (;;) {
        if (std::optional<std::string> fault = cursor.Fill()) {
            close(fd);
            return *fault;
        }
        if (cursor.left() == 0) break;
        const ssize_t n = write(fd, cursor.data(), cursor.left());
        if (n > 0) {
            written += static_cast<size_t>(n);
            cursor.Advance(static_cast<size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            const int fault = errno;
            close(fd);
            return path + ": " + std::strerror(fault) + " (" + std::to_string(written) + " of " +
                   std::to_string(size) + " bytes written)";
        }
    }
    if (close(fd) < 0) return path + ": " + std::strerror(errno);
    return std::nullopt;
}

}  // namespace

bool IsNetworkTarget(std::string_view target) { return target.substr(0, kScheme.size()) == kScheme; }

bool IsWellFormedNetworkTarget(std::string_view target) {
    return IsNetworkTarget(target) && ParseAddress(target).has_value();
}

bool IsDeviceTarget(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
    // Missing under /dev: an unplugged printer is an error to report, not a
    // file name without an extension. /dev/shm is a folder of plain files.
    return path.rfind("/dev/", 0) == 0 && path.rfind("/dev/shm/", 0) != 0;
}

bool IsStreamTarget(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode));
}

std::optional<std::string> SendJob(const std::string& target, const std::vector<uint8_t>& job,
                                   int timeoutMs) {
    const NextPart next = OnePart(job);
    return IsNetworkTarget(target) ? SendTcp(target, job.size(), next, timeoutMs)
                                   : WriteDevice(target, job.size(), next);
}

std::optional<std::string> Deliver(const std::string& target, const std::vector<uint8_t>& bytes,
                                   int timeoutMs, std::FILE* out) {
    if (target == "-") {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() &&
            std::fflush(out) == 0)
            return std::nullopt;
        return std::string("cannot write to standard output: ") + std::strerror(errno);
    }
    // A device or FIFO (a link to one too) takes the bytes as a stream, in
    // place: it has no name to replace.
    if (IsNetworkTarget(target) || IsDeviceTarget(target)) return SendJob(target, bytes, timeoutMs);
    return WriteWhole(target, bytes.data(), bytes.size());
}

std::optional<std::string> DeliverInParts(const std::string& target, size_t size,
                                          const NextPart& next, int timeoutMs, std::FILE* out) {
    if (target == "-") {
        Cursor cursor(next);
        for (;;) {
            if (std::optional<std::string> fault = cursor.Fill()) return fault;
            if (cursor.left() == 0) break;
            if (std::fwrite(cursor.data(), 1, cursor.left(), out) != cursor.left()) break;
            cursor.Advance(cursor.left());
        }
        if (std::fflush(out) == 0 && std::ferror(out) == 0) return std::nullopt;
        return std::string("cannot write to standard output: ") + std::strerror(errno);
    }
    if (IsNetworkTarget(target)) return SendTcp(target, size, next, timeoutMs);
    if (IsDeviceTarget(target)) return WriteDevice(target, size, next);
    return WriteWholeInParts(target, next);
}

}  // namespace kivbcd::tool
