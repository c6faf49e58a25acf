#include "serve_test_util.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace kivbcd::serve::testing {
namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

TestServer::TestServer(const std::vector<std::string>& args) {
    char pattern[] = "/tmp/kivbcd-serve-log-XXXXXX";
    const int logFd = mkstemp(pattern);
    if (logFd < 0) throw std::runtime_error("mkstemp failed");
    logPath_ = pattern;

    std::vector<std::string> argv = {KIVBCD_TOOL_PATH, "serve", "--listen", "127.0.0.1:0",
                                     "--threads", "4"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& arg : argv) raw.push_back(arg.data());
    raw.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, logFd, STDERR_FILENO);
    const int spawned = posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(logFd);
    if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);

    // The server names its port on its first line.
    const std::string marker = "listening on http://127.0.0.1:";
    for (const auto deadline = Clock::now() + std::chrono::seconds(20); Clock::now() < deadline;) {
        const std::string log = Log();
        const size_t at = log.find(marker);
        if (at != std::string::npos && log.find('\n', at) != std::string::npos) {
            port_ = std::atoi(log.c_str() + at + marker.size());
            return;
        }
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the server exited at start: " + log);
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    throw std::runtime_error("the server named no port: " + Log());
}

TestServer::~TestServer() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    unlink(logPath_.c_str());
}

std::string TestServer::Log() const { return ReadWhole(logPath_); }

int TestServer::Terminate(std::chrono::seconds within) {
    if (pid_ <= 0) return -1;
    Signal(SIGTERM);
    return WaitExit(within);
}

void TestServer::Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
}

bool TestServer::Running() {
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) pid_ = -1;
    return pid_ > 0;
}

int TestServer::WaitExit(std::chrono::seconds within) {
    if (pid_ <= 0) return -1;
    for (const auto deadline = Clock::now() + within; Clock::now() < deadline;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
    return -1;
}

Connection::Connection(int port, milliseconds timeout, int receiveBuffer, const std::string& source) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (receiveBuffer > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    if (!source.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

Connection::~Connection() {
    if (fd_ >= 0) close(fd_);
}

bool Connection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

bool Connection::Fill() {
    char chunk[65536];
    const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer_.append(chunk, static_cast<size_t>(got));
    return true;
}

HttpResponse Connection::Read(bool head) {
    HttpResponse response;
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (!Fill()) {
            response.truncated = !buffer_.empty();
            return response;
        }
    }
    const std::string header = buffer_.substr(0, end + 2);
    buffer_.erase(0, end + 4);

    size_t lineEnd = header.find("\r\n");
    const std::string statusLine = header.substr(0, lineEnd);
    if (statusLine.rfind("HTTP/1.1 ", 0) != 0) return response;
    const int status = std::atoi(statusLine.c_str() + 9);
    for (size_t at = lineEnd + 2; at < header.size(); at = lineEnd + 2) {
        lineEnd = header.find("\r\n", at);
        const std::string line = header.substr(at, lineEnd - at);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) return response;
        size_t value = colon + 1;
        while (value < line.size() && line[value] == ' ') ++value;
        response.headers[Lower(line.substr(0, colon))] = line.substr(value);
    }
    if (!head && status != 204 && status != 304) {
        const std::string length = response.Header("content-length");
        response.truncated = true;
        if (length.empty()) return response;  // every answer of the server has one
        const size_t bytes = std::strtoul(length.c_str(), nullptr, 10);
        while (buffer_.size() < bytes) {
            if (!Fill()) return response;
        }
        response.truncated = false;
        response.body = buffer_.substr(0, bytes);
        buffer_.erase(0, bytes);
    }
    response.status = status;
    return response;
}

bool Connection::ClosedByServer(milliseconds within) {
    pollfd p{fd_, POLLIN, 0};
    for (const auto deadline = Clock::now() + within; Clock::now() < deadline;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
        char chunk[4096];
        const ssize_t got = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
    }
    return false;
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string GetRequest(std::string_view target, std::string_view extraHeaders,
                       std::string_view method) {
    std::string request(method);
    request += ' ';
    request += target;
    request += " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    request += extraHeaders;
    request += "\r\n";
    return request;
}

HttpResponse Get(int port, std::string_view target, std::string_view extraHeaders) {
    Connection connection(port);
    if (!connection.Connected() || !connection.Send(GetRequest(target, extraHeaders))) return {};
    return connection.Read();
}

long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

bool DecodePng(std::string_view bytes, Grey& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    image.format = PNG_FORMAT_GRAY;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace kivbcd::serve::testing
