// A `kivbcd serve` of its own for each test, and a plain HTTP/1.1 client
// over a socket, so that a test can send exactly the bytes a fault needs.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kivbcd::serve::testing {

// Built with AddressSanitizer, whose allocator keeps freed memory aside and
// ends the process where memory runs out: the memory figures of a test
// then say nothing about the server.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// `kivbcd serve --listen 127.0.0.1:0 --threads 4 ARGS...`, standard error
// kept in a file; started by the constructor, which waits for the port.
class TestServer {
public:
    explicit TestServer(const std::vector<std::string>& args = {});
    ~TestServer();  // kills the server if it still runs
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // Standard error so far: the listening line and the access log.
    std::string Log() const;
    // Sends SIGTERM and waits: the exit status, or -1 when the server did not
    // exit normally within the time.
    int Terminate(std::chrono::seconds within = std::chrono::seconds(30));
    void Signal(int signal) const;
    // The exit status once the server exits, -1 when it does not exit
    // normally within the time.
    int WaitExit(std::chrono::seconds within);
    bool Running();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string logPath_;
};

struct HttpResponse {
    int status = 0;  // 0: the connection ended before a whole answer
    bool truncated = false;  // ended after some bytes of an answer
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    std::string Header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// One client connection, blocking, every wait bounded by `timeout`.
class Connection {
public:
    // receiveBuffer: the socket's receive buffer in bytes, 0 for the
    // system's; a small one keeps an answer in flight while it is not read.
    // source: the client's address, another of 127.0.0.0/8 to be a second
    // client; empty for the system's choice.
    explicit Connection(int port, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                        int receiveBuffer = 0, const std::string& source = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Connected() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // False when the bytes could not all be sent.
    bool Send(std::string_view bytes);
    // One answer; for HEAD, 204 and 304 the header alone.
    HttpResponse Read(bool head = false);
    // True when the server closes the connection (end of stream or reset)
    // before `within`, with nothing more sent.
    bool ClosedByServer(std::chrono::milliseconds within);

private:
    bool Fill();  // reads more into buffer_; false at the end
    int fd_ = -1;
    std::string buffer_;
};

// Every byte outside the unreserved characters of a URL (A-Z a-z 0-9 - . _ ~)
// as %XX, NUL and UTF-8 bytes among them: data or a value for a target.
std::string PercentEncode(std::string_view text);

// "GET TARGET HTTP/1.1" with Host and the extra header lines (each ending
// in CRLF), ready to send.
std::string GetRequest(std::string_view target, std::string_view extraHeaders = {},
                       std::string_view method = "GET");
// A whole request on a connection of its own.
HttpResponse Get(int port, std::string_view target, std::string_view extraHeaders = {});

// A field of /proc/PID/status in KiB ("VmRSS", "VmSize"); -1 when absent.
long StatusKiB(pid_t pid, const std::string& field);

// An 8-bit grey picture decoded from PNG bytes, 0 black; false for no PNG.
struct Grey {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
bool DecodePng(std::string_view bytes, Grey& picture);

}  // namespace kivbcd::serve::testing
