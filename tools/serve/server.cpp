#include "server.h"

#include <unistd.h>

// Before Asio: Boost 1.74's coroutine support uses std::exchange without
// including <utility>, which GCC 12 in C++20 mode then lacks.
#include <utility>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <thread>
#include <unordered_set>
#include <vector>

#include "target.h"

namespace kivbcd::serve {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr size_t kRequestLineLimit = 4096;  // longer: 414
constexpr size_t kFieldsLimit = 16384;      // longer: 431
constexpr size_t kBodyLimit = 16384;        // a GET has none; longer: 413
// After an answer that closes the connection, what the client still sends
// is read and dropped for this long: closing a socket with unread bytes
// resets it, and the client would lose the answer (a 414 to a request line
// still being sent, say).
constexpr auto kLinger = std::chrono::seconds(2);

class Session;

struct Worker {
    net::io_context io{1};
    net::executor_work_guard<net::io_context::executor_type> guard = net::make_work_guard(io);
    std::unordered_set<Session*> sessions;  // touched by this worker's thread only
};

struct Shared {
    const ServerConfig& config;
    const Handler& handler;
    std::atomic<int> connections{0};
    std::atomic<bool> stopping{false};
};

// One line a request: method, target, status, body bytes, microseconds from
// the request read to the answer written. One write, so that the lines of
// many threads do not interleave.
void Log(std::string_view method, std::string_view target, int status, size_t bytes,
         Clock::time_point start) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::string line;
    line.reserve(64 + target.size());
    // Escaped, so that a request cannot forge log lines.
    AppendEscaped(line, method.empty() ? "-" : method, 1024, true);
    line += ' ';
    AppendEscaped(line, target.empty() ? "-" : target, 1024, true);
    line += ' ' + std::to_string(status) + ' ' + std::to_string(bytes) + ' ' +
            std::to_string(micros) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(Shared& shared, Worker& worker, tcp::socket socket)
        : shared_(shared), worker_(worker), stream_(std::move(socket)) {}

    ~Session() {
        worker_.sessions.erase(this);
        shared_.connections.fetch_sub(1);
    }

    void Start() {
        worker_.sessions.insert(this);
        if (shared_.stopping) return;  // accepted as the server stopped: closed unanswered
        beast::error_code ignored;
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        Read();
    }

    // The server stops: an idle connection is closed now; one with a request
    // arriving or an answer leaving is closed after that answer.
    void Stop() {
        closeAfter_ = true;
        beast::error_code ignored;
        if (reading_ && buffer_.size() == 0 && stream_.socket().available(ignored) == 0) {
            stream_.socket().close(ignored);
        }
    }

private:
    void Read() {
        reading_ = true;
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kRequestLineLimit + kFieldsLimit + 4));
        parser_->body_limit(kBodyLimit);
        stream_.expires_after(shared_.config.timeout);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             self->OnRead(ec);
                         });
    }

    void OnRead(beast::error_code ec) {
        reading_ = false;
        start_ = Clock::now();
        if (ec == http::error::header_limit) return Refuse(RequestLineEnds() ? 431 : 414);
        if (ec == http::error::body_limit) return Refuse(413);
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return Close();
        if (ec && ec.category() == http::make_error_code(http::error::bad_target).category()) {
            return Refuse(400);
        }
        if (ec) return;  // timed out, reset, or closed by Stop: the socket is done with

        const auto& request = parser_->get();
        if (request.method_string().size() + request.target().size() + 10 > kRequestLineLimit) {
            return Refuse(414);
        }
        size_t fields = 0;
        for (const auto& field : request) fields += field.name_string().size() + field.value().size() + 4;
        if (fields > kFieldsLimit) return Refuse(431);

        const Request in{request.method_string(), request.target(),
                         request[http::field::if_none_match]};
        // Memory running out for one request (a large picture under a limit
        // on the process) is that request's 503, not the end of the server.
        Response response;
        try {
            response = shared_.handler.Handle(in);
        } catch (const std::bad_alloc&) {
            return Refuse(503);
        }
        Answer(std::move(response), request.method() == http::verb::head, request.keep_alive());
    }

    // Is there a line end within the request line's limit? Then the header
    // fields overflowed (431); else the request line itself (414).
    bool RequestLineEnds() const {
        const auto data = buffer_.cdata();
        const std::string_view seen(static_cast<const char*>(data.data()),
                                    std::min(data.size(), kRequestLineLimit + 2));
        return seen.find("\r\n") != std::string_view::npos;
    }

    // An answer to a request that could not be read whole; the connection
    // closes after it.
    void Refuse(int status) {
        const char* message = status == 414   ? "request line too long (over 4 KiB)"
                              : status == 431 ? "request header fields too large (over 16 KiB)"
                              : status == 413 ? "request body too large"
                              : status == 503 ? "out of memory for this request"
                                              : "malformed request";
        Response response;
        response.status = status;
        response.body.assign(message, message + std::strlen(message));
        response.body.push_back('\n');
        closeAfter_ = true;
        logMethod_ = "-";
        logTarget_ = "-";
        Answer(std::move(response), false, false);
    }

    void Answer(Response response, bool head, bool keepAlive) {
        if (logMethod_.empty()) {
            logMethod_ = parser_->get().method_string();
            logTarget_ = parser_->get().target();
        }
        response_.emplace();
        auto& out = *response_;
        out.version(11);
        out.result(static_cast<unsigned>(response.status));
        const bool hasBody = response.status != 204 && response.status != 304;
        if (hasBody) out.set(http::field::content_type, response.contentType);
        if (!response.etag.empty()) out.set(http::field::etag, response.etag);
        out.set(http::field::cache_control, response.cacheControl);
        if (response.allowHeader) out.set(http::field::allow, "GET, HEAD");
        if (!shared_.handler.Cors().empty()) {
            out.set(http::field::access_control_allow_origin, shared_.handler.Cors());
            if (response.status == 204) {
                out.set(http::field::access_control_allow_methods, "GET, HEAD");
                out.set(http::field::access_control_max_age, "86400");
            }
        }
        bodyBytes_ = response.body.size();
        if (hasBody) out.content_length(bodyBytes_);
        if (!head) out.body() = std::move(response.body);
        out.keep_alive(keepAlive && !closeAfter_);
        status_ = response.status;

        stream_.expires_after(shared_.config.timeout);
        http::async_write(stream_, out, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(beast::error_code ec) {
        if (!shared_.config.quiet) Log(logMethod_, logTarget_, status_, bodyBytes_, start_);
        logMethod_ = {};
        logTarget_ = {};
        if (ec) return;
        // A stop during the answer closes the connection after it, whatever
        // the answer promised.
        if (closeAfter_ || !response_->keep_alive()) return Linger();
        response_.reset();
        Read();
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    void Linger() {
        Close();
        stream_.expires_after(kLinger);
        Drain();
    }

    void Drain() {
        buffer_.consume(buffer_.size());
        stream_.async_read_some(buffer_.prepare(16384),
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    if (!ec) self->Drain();
                                });
    }

    Shared& shared_;
    Worker& worker_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::vector_body<uint8_t>>> response_;
    bool reading_ = false;
    bool closeAfter_ = false;
    Clock::time_point start_;
    std::string_view logMethod_;
    std::string_view logTarget_;
    int status_ = 0;
    size_t bodyBytes_ = 0;
};

constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 29\r\nConnection: close\r\n\r\ntoo many connections (limit)\n";

class Listener {
public:
    Listener(Shared& shared, std::vector<std::unique_ptr<Worker>>& workers)
        : shared_(shared), workers_(workers), acceptor_(workers[0]->io),
          signals_(workers[0]->io, SIGINT, SIGTERM), retry_(workers[0]->io) {}

    std::optional<std::string> Open() {
        const auto& config = shared_.config;
        const std::string where = config.host + ":" + std::to_string(config.port);
        beast::error_code ec;
        const auto address = net::ip::make_address(config.host, ec);
        if (ec) return "cannot listen on " + where + ": not an IP address";
        const tcp::endpoint endpoint(address, config.port);
        acceptor_.open(endpoint.protocol(), ec);
        if (!ec) acceptor_.set_option(net::socket_base::reuse_address(true), ec);
        if (!ec) acceptor_.bind(endpoint, ec);
        if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
        if (ec) return "cannot listen on " + where + ": " + ec.message();
        const auto local = acceptor_.local_endpoint();
        const std::string host = address.is_v6() ? "[" + config.host + "]" : config.host;
        std::fprintf(stderr, "kivbcd serve: listening on http://%s:%u (%zu threads)\n",
                     host.c_str(), local.port(), workers_.size());
        std::fflush(stderr);
        signals_.async_wait([this](beast::error_code error, int) {
            if (!error) Stop();
        });
        Accept();
        return std::nullopt;
    }

private:
    void Accept() {
        Worker& worker = *workers_[next_];
        next_ = (next_ + 1) % workers_.size();
        acceptor_.async_accept(worker.io, [this, &worker](beast::error_code ec, tcp::socket socket) {
            if (!acceptor_.is_open()) return;
            if (ec) {
                // Out of descriptors, say: try again shortly rather than spin.
                retry_.expires_after(std::chrono::milliseconds(50));
                retry_.async_wait([this](beast::error_code error) {
                    if (!error) Accept();
                });
                return;
            }
            if (shared_.connections.load() >= shared_.config.maxConnections) {
                beast::error_code ignored;
                net::write(socket, net::buffer(kBusy), ignored);
                socket.shutdown(tcp::socket::shutdown_both, ignored);
            } else {
                shared_.connections.fetch_add(1);
                net::post(worker.io, [this, &worker, s = std::move(socket)]() mutable {
                    std::make_shared<Session>(shared_, worker, std::move(s))->Start();
                });
            }
            Accept();
        });
    }

    void Stop() {
        shared_.stopping = true;
        beast::error_code ignored;
        acceptor_.close(ignored);
        retry_.cancel();
        for (auto& worker : workers_) {
            net::post(worker->io, [w = worker.get()] {
                w->guard.reset();
                const std::vector<Session*> sessions(w->sessions.begin(), w->sessions.end());
                for (Session* session : sessions) session->Stop();
            });
        }
    }

    Shared& shared_;
    std::vector<std::unique_ptr<Worker>>& workers_;
    tcp::acceptor acceptor_;
    net::signal_set signals_;
    net::steady_timer retry_;
    size_t next_ = 0;
};

}  // namespace

std::optional<std::string> RunServer(const ServerConfig& config, const Handler& handler) {
    std::signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error code, not a signal
    Shared shared{config, handler};
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < std::max(config.threads, 1); ++i) workers.push_back(std::make_unique<Worker>());
    Listener listener(shared, workers);
    if (auto error = listener.Open()) return error;

    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers.size(); ++i) {
        threads.emplace_back([worker = workers[i].get()] { worker->io.run(); });
    }
    workers[0]->io.run();
    for (auto& thread : threads) thread.join();
    return std::nullopt;
}

}  // namespace kivbcd::serve
