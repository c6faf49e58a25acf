#include "server.h"

#include <malloc.h>
#include <unistd.h>

// Before Asio: Boost 1.74's coroutine support uses std::exchange without
// including <utility>, which GCC 12 in C++20 mode then lacks.
#include <utility>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pool.h"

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

// Below this cost (bytes of bitmap and answer, see Job) a picture is drawn
// on the network thread; up to kMediumCost it waits in the pool's medium
// queue, above in the heavy one.
constexpr size_t kLightCost = size_t{256} << 10;
constexpr size_t kMediumCost = size_t{4} << 20;
constexpr size_t kKeptBody = size_t{16} << 10;

class Session;

struct Worker {
    net::io_context io{1};
    net::executor_work_guard<net::io_context::executor_type> guard = net::make_work_guard(io);
    std::unordered_set<Session*> sessions;  // touched by this worker's thread only
};

struct Shared {
    Shared(const ServerConfig& c, const Handler& h, Pool& p, std::vector<net::ip::address> proxies)
        : config(c), handler(h), pool(p), trustedProxies(std::move(proxies)) {}

    const ServerConfig& config;
    const Handler& handler;
    Pool& pool;
    std::vector<net::ip::address> trustedProxies;
    std::atomic<int> connections{0};
    std::atomic<bool> stopping{false};
    // Bytes of answers drawn (or being drawn, as estimated) that their
    // clients have not taken yet.
    std::atomic<size_t> answerBytes{0};
    // Open connections by client address, where limited.
    std::mutex clientsMutex;
    std::unordered_map<std::string, int> clients;

    bool Trusted(const net::ip::address& address) const {
        return std::find(trustedProxies.begin(), trustedProxies.end(), address) !=
               trustedProxies.end();
    }
    // Takes `bytes` from the answer budget; false, and nothing taken, when
    // they would go beyond it.
    bool Reserve(size_t bytes) {
        const size_t before = answerBytes.fetch_add(bytes);
        if (before + bytes <= config.answerMemory) return true;
        answerBytes.fetch_sub(bytes);
        return false;
    }
};

bool IEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole line in one call on the stream, which holds its lock meanwhile,
// so that the lines of many threads do not interleave.
void WriteLine(std::FILE* to, const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), to);
    std::fflush(to);
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls `each` with every element of a comma-separated field value.
template <class Each>
void ForEachElement(std::string_view value, Each each) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view element = Trim(value.substr(0, comma));
        if (!element.empty()) each(element);
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
}

// Accept-Encoding names gzip (or "*") with a weight above 0.
bool AcceptsGzip(std::string_view value) {
    bool gzip = false;
    ForEachElement(value, [&](std::string_view element) {
        const size_t semicolon = element.find(';');
        const std::string_view coding = Trim(element.substr(0, semicolon));
        if (!IEquals(coding, "gzip") && !IEquals(coding, "x-gzip") && coding != "*") return;
        bool zero = false;
        if (semicolon != std::string_view::npos) {
            std::string_view weight = Trim(element.substr(semicolon + 1));
            if (weight.size() >= 2 && (weight[0] == 'q' || weight[0] == 'Q') && weight[1] == '=') {
                weight.remove_prefix(2);
                zero = weight.find_first_not_of("0.") == std::string_view::npos;
            }
        }
        if (!zero) gzip = true;
    });
    return gzip;
}

// The path and query of an absolute-form target ("http://host/healthz"),
// which a server must accept as well as the usual "/healthz"; any other
// target as it is.
std::string_view OriginForm(std::string_view target, std::string& scratch) {
    size_t scheme = 0;
    if (target.size() >= 7 && IEquals(target.substr(0, 7), "http://")) scheme = 7;
    if (target.size() >= 8 && IEquals(target.substr(0, 8), "https://")) scheme = 8;
    if (scheme == 0) return target;
    const size_t path = target.find_first_of("/?", scheme);
    if (path == std::string_view::npos) return "/";
    if (target[path] == '/') return target.substr(path);
    scratch = "/";
    scratch += target.substr(path);
    return scratch;
}

long long MicrosSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

Response TextResponse(int status, std::string_view message) {
    Response response;
    response.status = status;
    response.body.assign(message.begin(), message.end());
    response.body.push_back('\n');
    return response;
}

// A refusal's fault as fields a client reads without reading the message:
// the kind always, the option (by its query name) and the data's position
// where there is one. Kivbcd- and no "X-": RFC 6648.
void WriteFault(http::response_header<>& out, const Fault& fault) {
    const char* kind = "data";
    switch (fault.kind) {
        case label::ErrorKind::kData: kind = "data"; break;
        case label::ErrorKind::kOption: kind = "option"; break;
        case label::ErrorKind::kOutput: kind = "output"; break;
    }
    out.set("Kivbcd-Error-Kind", kind);
    if (fault.option != nullptr)
        out.set("Kivbcd-Error-Option", label::OptionName(*fault.option, label::Spelling::kService));
    if (fault.position > 0) out.set("Kivbcd-Error-Position", std::to_string(fault.position));
}

// What a page's script may read of an answer besides the fields CORS deems
// safe: the tag to ask again with, and a refusal's fault.
constexpr const char* kExposed = "ETag, Kivbcd-Error-Kind, Kivbcd-Error-Option, Kivbcd-Error-Position";

constexpr std::string_view kNoMemoryLeft = "too many large answers in flight: try again later";
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

class Session : public std::enable_shared_from_this<Session> {
public:
    // countedAs: the address counted in Shared::clients, empty for none.
    Session(Shared& shared, Worker& worker, tcp::socket socket, std::string client,
            std::string countedAs)
        : shared_(shared), worker_(worker), stream_(std::move(socket)), client_(std::move(client)),
          countedAs_(std::move(countedAs)) {}

    ~Session() {
        Release();
        worker_.sessions.erase(this);
        if (!countedAs_.empty()) {
            const std::lock_guard lock(shared_.clientsMutex);
            const auto found = shared_.clients.find(countedAs_);
            if (found != shared_.clients.end() && --found->second == 0) shared_.clients.erase(found);
        }
        shared_.connections.fetch_sub(1);
    }

    // Requests on a connection from a trusted proxy name their client.
    void BehindProxy() {
        behindProxy_ = true;
        proxy_ = client_;
    }

    void Start() {
        worker_.sessions.insert(this);
        if (shared_.stopping) return;  // accepted as the server stopped: closed unanswered
        beast::error_code ignored;
        stream_.socket().set_option(tcp::no_delay(true), ignored);
        Read();
    }

    // The server stops: an idle connection is closed now; one with a request
    // arriving, being drawn or an answer leaving is closed after that answer.
    void Stop() {
        closeAfter_ = true;
        beast::error_code ignored;
        if (reading_ && buffer_.size() == 0 && stream_.socket().available(ignored) == 0) {
            stream_.socket().close(ignored);
        }
    }

private:
    void NewParser() {
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(kRequestLineLimit + kFieldsLimit + 4));
        parser_->body_limit(kBodyLimit);
    }

    void Read() {
        reading_ = true;
        NewParser();
        stream_.expires_after(shared_.config.timeout);
        ReadHeader();
    }

    void ReadHeader() {
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    self->OnHeader(ec);
                                });
    }

    static bool ParseError(beast::error_code ec) {
        return ec && ec.category() == http::make_error_code(http::error::bad_target).category();
    }

    void OnHeader(beast::error_code ec) {
        // Empty lines before a request line (left over from a client's
        // previous request) are skipped; the parser stops at them.
        if (ParseError(ec) && ec != http::error::header_limit && SkipEmptyLines()) {
            NewParser();
            return ReadHeader();
        }
        reading_ = false;
        start_ = Clock::now();
        time_ = std::time(nullptr);
        if (ec == http::error::header_limit) return Refuse(RequestLineEnds() ? 431 : 414);
        if (ec == http::error::body_limit) return Refuse(413);  // by its Content-Length
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return Close();
        if (ParseError(ec)) return Refuse(400);
        if (ec) return;  // timed out, reset, or closed by Stop: the socket is done with

        const auto& request = parser_->get();
        if (request.method_string().size() + request.target().size() + 10 > kRequestLineLimit) {
            return Refuse(414);
        }
        size_t fields = 0;
        int hosts = 0;
        bool transferCoded = false;
        bool onlyChunked = true;
        std::string_view expect;
        for (const auto& field : request) {
            fields += field.name_string().size() + field.value().size() + 4;
            switch (field.name()) {
                case http::field::host: ++hosts; break;
                case http::field::transfer_encoding:
                    transferCoded = true;
                    ForEachElement(field.value(), [&](std::string_view coding) {
                        if (!IEquals(coding, "chunked")) onlyChunked = false;
                    });
                    break;
                case http::field::expect: expect = field.value(); break;
                default: break;
            }
        }
        if (fields > kFieldsLimit) return Refuse(431);
        if (hosts > 1) return Refuse(400, "more than one Host field");
        if (hosts == 0 && request.version() >= 11) return Refuse(400, "no Host field");
        // A body whose end cannot be told is refused and the connection
        // closed, so that no proxy in front can be led to take the rest of
        // it for a request of its own.
        if (transferCoded && !parser_->chunked()) {
            return Refuse(400, "Transfer-Encoding without chunked last: the body's length is unknown");
        }
        if (transferCoded && !onlyChunked) {
            return Refuse(501, "transfer codings other than chunked are not implemented");
        }
        const bool toContinue = IEquals(Trim(expect), "100-continue");
        if (!expect.empty() && !toContinue) {
            return Refuse(417, "expectation not met: only 100-continue is understood");
        }

        if (parser_->is_done()) return OnRequest();
        if (!toContinue) return ReadBody();
        net::async_write(stream_, net::buffer(kContinue),
                         [self = shared_from_this()](beast::error_code error, size_t) {
                             if (!error) self->ReadBody();
                         });
    }

    // Drops the CR and LF bytes before a request line; false when the
    // buffer begins with neither.
    bool SkipEmptyLines() {
        const auto data = buffer_.cdata();
        const auto* bytes = static_cast<const char*>(data.data());
        size_t n = 0;
        while (n < data.size() && (bytes[n] == '\r' || bytes[n] == '\n')) ++n;
        buffer_.consume(n);
        return n > 0;
    }

    void ReadBody() {
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             self->OnBody(ec);
                         });
    }

    void OnBody(beast::error_code ec) {
        if (ec == http::error::body_limit) return Refuse(413);
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return Close();
        if (ParseError(ec)) return Refuse(400);
        if (ec) return;
        OnRequest();
    }

    void OnRequest() {
        const auto& request = parser_->get();
        const std::string_view target = OriginForm(request.target(), scratch_);
        std::string_view ifNoneMatch;
        bool gzip = false;
        for (const auto& field : request) {
            if (field.name() == http::field::if_none_match) {
                // Every line of the field counts, as if joined by commas.
                if (ifNoneMatch.empty()) {
                    ifNoneMatch = field.value();
                } else {
                    std::string joined(ifNoneMatch);
                    joined += ", ";
                    joined += field.value();
                    joined_ = std::move(joined);
                    ifNoneMatch = joined_;
                }
            } else if (field.name() == http::field::accept_encoding) {
                gzip = gzip || AcceptsGzip(field.value());
            }
        }
        if (behindProxy_) ClientFromProxy();
        head_ = request.method() == http::verb::head;
        keepAlive_ = request.keep_alive();
        const Request in{request.method_string(), target, ifNoneMatch, gzip};
        auto prepared = shared_.handler.Prepare(in);
        if (auto* response = std::get_if<Response>(&prepared)) return Answer(std::move(*response));
        Job& job = std::get<Job>(prepared);
        if (job.cost <= kLightCost) return Answer(shared_.handler.Draw(job, std::move(body_)));

        // A large picture: its memory is taken from the budget as it starts
        // to be drawn (jobs waiting hold none), and given back once its
        // client has taken the answer. Refused at once when the budget is
        // spent already.
        if (job.cost > shared_.config.answerMemory) {
            // Never to be drawn here, however long the client waits: a
            // refusal of the output's size, as the library's budget's is.
            Response refusal = TextResponse(
                400, "the answer would take " + std::to_string(job.cost >> 20) +
                         " MiB to make, more than this server's " +
                         std::to_string(shared_.config.answerMemory >> 20) +
                         " MiB for answers in flight; ask for fewer copies or a smaller label");
            refusal.fault = Fault{label::ErrorKind::kOutput};
            return Answer(std::move(refusal));
        }
        if (shared_.answerBytes.load() + job.cost > shared_.config.answerMemory) {
            return Answer(Busy(kNoMemoryLeft));
        }
        const auto weight = job.cost <= kMediumCost ? Pool::Weight::kMedium : Pool::Weight::kHeavy;
        const bool queued = shared_.pool.Submit(
            weight, client_, [self = shared_from_this(), job = std::move(job),
                     work = net::make_work_guard(worker_.io)] {
                // The work guard keeps the event loop running for the answer
                // while the job waits and is drawn. The session is not
                // touched by its own thread meanwhile.
                std::shared_ptr<Response> response;
                if (self->shared_.Reserve(job.cost)) {
                    self->reserved_ = job.cost;
                    response = std::make_shared<Response>(self->shared_.handler.Draw(job));
                } else {
                    response = std::make_shared<Response>(Busy(kNoMemoryLeft));
                }
                net::post(self->worker_.io, [self, response] { self->Answer(std::move(*response)); });
            });
        if (!queued) Answer(Busy("the server is busy: try again later"));
    }

    // Behind a trusted proxy the client is the last address in
    // X-Forwarded-For, the one the proxy added (any before it came from the
    // client and prove nothing); the proxy's own when there is none.
    void ClientFromProxy() {
        std::string_view last;
        for (const auto& field : parser_->get()) {
            if (IEquals(field.name_string(), "x-forwarded-for")) {
                ForEachElement(field.value(), [&](std::string_view element) { last = element; });
            }
        }
        beast::error_code ec;
        const auto address = net::ip::make_address(std::string(last), ec);
        client_ = ec ? proxy_ : address.to_string();
    }

    // Is there a line end within the request line's limit? Then the header
    // fields overflowed (431); else the request line itself (414).
    bool RequestLineEnds() const {
        const auto data = buffer_.cdata();
        const std::string_view seen(static_cast<const char*>(data.data()),
                                    std::min(data.size(), kRequestLineLimit + 2));
        return seen.find("\r\n") != std::string_view::npos;
    }

    // An answer to a request that could not be read whole or is refused as
    // it stands; the connection closes after it.
    void Refuse(int status, std::string_view message = {}) {
        if (message.empty()) {
            message = status == 414   ? "request line too long (over 4 KiB)"
                      : status == 431 ? "request header fields too large (over 16 KiB)"
                      : status == 413 ? "request body too large"
                                      : "malformed request";
        }
        if (parser_->get().target().empty()) {
            // Refused before its request line was read: the log keeps what
            // there is of it.
            const auto data = buffer_.cdata();
            const std::string_view seen(static_cast<const char*>(data.data()),
                                        std::min<size_t>(data.size(), 1100));
            refused_.assign(seen.substr(0, seen.find_first_of("\r\n")));
            if (refused_.empty()) refused_ = "-";
        }
        closeAfter_ = true;
        head_ = false;
        keepAlive_ = false;
        Answer(TextResponse(status, message));
    }

    // Gives the bytes taken from the budget back.
    void Release() {
        if (reserved_ > 0) shared_.answerBytes.fetch_sub(reserved_);
        reserved_ = 0;
    }

    void Answer(Response response) {
        auto& out = response_.emplace();
        out.version(11);
        out.result(static_cast<unsigned>(response.status));
        out.set(http::field::date, HttpDate(std::time(nullptr)));
        const bool hasBody = response.status != 204 && response.status != 304;
        if (hasBody) out.set(http::field::content_type, response.contentType);
        if (response.contentEncoding != nullptr) {
            out.set(http::field::content_encoding, response.contentEncoding);
        }
        if (response.varyEncoding) out.set(http::field::vary, "Accept-Encoding");
        if (!response.etag.empty()) out.set(http::field::etag, response.etag);
        out.set(http::field::cache_control, response.cacheControl);
        if (response.retryAfter > 0) {
            out.set(http::field::retry_after, std::to_string(response.retryAfter));
        }
        const std::string& cors = shared_.handler.Cors();
        // Warning: 299 (a lasting warning) from kivbcd, the text quoted.
        for (const std::string& warning : response.warnings) {
            std::string quoted = "299 kivbcd \"";
            for (const char c : warning) {
                if (c == '"' || c == '\\') quoted += '\\';
                quoted += c;
            }
            out.insert(http::field::warning, quoted + '"');
        }
        if (response.fault) WriteFault(out, *response.fault);
        if (response.allowHeader) {
            out.set(http::field::allow, cors.empty() ? "GET, HEAD" : "GET, HEAD, OPTIONS");
        }
        if (!cors.empty()) {
            out.set(http::field::access_control_allow_origin, cors);
            if (response.status == 204) {
                out.set(http::field::access_control_allow_methods, "GET, HEAD");
                // A page that keeps a picture and asks again with its tag
                // sends If-None-Match itself, and that header needs leave.
                out.set(http::field::access_control_allow_headers, "If-None-Match");
                out.set(http::field::access_control_max_age, "86400");
            } else {
                // Fields other than the few CORS deems safe reach a page's
                // script only when named here.
                out.set(http::field::access_control_expose_headers, kExposed);
            }
        }
        bodyBytes_ = response.BodySize();
        if (hasBody) out.content_length(bodyBytes_);
        // The answer's own bytes count against the budget until taken; a
        // large one's estimate gives way to its size here.
        Release();
        body_ = std::move(response.body);
        if (!body_.empty()) {
            reserved_ = body_.size();
            shared_.answerBytes.fetch_add(reserved_);
        }
        const Bytes& bytes = response.shared != nullptr ? *response.shared : body_;
        if (!head_ && hasBody) out.body() = {bytes.data(), bytes.size()};
        out.keep_alive(keepAlive_ && !closeAfter_);
        status_ = response.status;

        stream_.expires_after(shared_.config.timeout);
        http::async_write(stream_, out, [self = shared_from_this()](beast::error_code ec, size_t) {
            self->OnWrite(ec);
        });
    }

    void OnWrite(beast::error_code ec) {
        if (shared_.config.log != LogFormat::kNone) WriteLog();
        refused_.clear();
        Release();
        // A small answer's memory stays for the next one on the connection.
        if (body_.capacity() <= kKeptBody) {
            body_.clear();
        } else {
            body_ = Bytes();
        }
        if (ec) return;
        // A stop during the answer closes the connection after it, whatever
        // the answer promised.
        if (closeAfter_ || !response_->keep_alive()) return Linger();
        response_.reset();
        Read();
    }

    void WriteLog() const {
        LogEntry entry;
        entry.client = client_;
        entry.time = time_;
        entry.status = status_;
        entry.bytes = head_ ? 0 : bodyBytes_;
        entry.micros = MicrosSince(start_);
        std::string requestLine;
        if (!refused_.empty()) {
            entry.requestLine = refused_;
        } else {
            const auto& request = parser_->get();
            requestLine.reserve(request.method_string().size() + request.target().size() + 10);
            requestLine += request.method_string();
            requestLine += ' ';
            requestLine += request.target();
            requestLine += request.version() == 10 ? " HTTP/1.0" : " HTTP/1.1";
            entry.requestLine = requestLine;
            entry.referer = request[http::field::referer];
            entry.userAgent = request[http::field::user_agent];
        }
        const std::string line = FormatLogLine(shared_.config.log, entry);
        WriteLine(shared_.config.logTo, line);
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
    std::optional<http::response<http::span_body<const uint8_t>>> response_;
    Bytes body_;             // the answer's bytes while they are written
    size_t reserved_ = 0;    // taken from the answer budget
    std::string client_;     // the address the log names
    std::string countedAs_;
    std::string proxy_;      // the proxy's address, for requests that name no client
    bool behindProxy_ = false;
    std::string scratch_;    // an origin-form target made from an absolute one
    std::string joined_;     // If-None-Match lines joined
    std::string refused_;    // the request line of a request refused unread
    bool reading_ = false;
    bool closeAfter_ = false;
    bool head_ = false;
    bool keepAlive_ = true;
    Clock::time_point start_;
    std::time_t time_ = 0;
    int status_ = 0;
    size_t bodyBytes_ = 0;
};

// The answer to a connection over a limit, written as it is accepted.
std::string BusyConnection(std::string_view message) {
    std::string text = "HTTP/1.1 503 Service Unavailable\r\nDate: ";
    text += HttpDate(std::time(nullptr));
    text += "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: ";
    text += std::to_string(message.size() + 1);
    text += "\r\nRetry-After: 10\r\nConnection: close\r\n\r\n";
    text += message;
    text += '\n';
    return text;
}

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
        WriteLine(config.logTo, "kivbcd serve: listening on http://" + host + ":" +
                                    std::to_string(local.port()) + " (" +
                                    std::to_string(workers_.size()) + " threads)\n");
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
            Admit(worker, std::move(socket));
            Accept();
        });
    }

    // A connection within the limits becomes a session on its worker; one
    // beyond them gets 503 and is closed.
    void Admit(Worker& worker, tcp::socket socket) {
        beast::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        if (ec) return;  // gone already
        auto address = peer.address();
        if (address.is_v6() && address.to_v6().is_v4_mapped()) {
            address = net::ip::make_address_v4(net::ip::v4_mapped, address.to_v6());
        }
        std::string client = address.to_string();
        const bool trusted = shared_.Trusted(address);
        std::string_view refusal;
        if (shared_.connections.load() >= shared_.config.maxConnections) {
            refusal = "too many connections (limit)";
        } else if (!trusted) {
            const std::lock_guard lock(shared_.clientsMutex);
            int& open = shared_.clients[client];
            if (open >= shared_.config.maxConnectionsPerClient) {
                refusal = "too many connections from your address (limit)";
            } else {
                ++open;
            }
        }
        if (!refusal.empty()) {
            const std::string answer = BusyConnection(refusal);
            beast::error_code ignored;
            net::write(socket, net::buffer(answer), ignored);
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            if (shared_.config.log != LogFormat::kNone) {
                // Refused before a request was read: the log says so with "-".
                LogEntry entry;
                entry.client = client;
                entry.time = std::time(nullptr);
                entry.requestLine = "-";
                entry.status = 503;
                entry.bytes = refusal.size() + 1;
                const std::string line = FormatLogLine(shared_.config.log, entry);
                WriteLine(shared_.config.logTo, line);
            }
            return;
        }
        shared_.connections.fetch_add(1);
        std::string counted = trusted ? std::string() : client;
        net::post(worker.io, [this, &worker, s = std::move(socket), client = std::move(client),
                              counted = std::move(counted), trusted]() mutable {
            auto session = std::make_shared<Session>(shared_, worker, std::move(s),
                                                     std::move(client), std::move(counted));
            if (trusted) session->BehindProxy();
            session->Start();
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

// A handler that throws (memory ran out in Asio or Beast, past the
// handler's own checks) ends its connection, not the server: what the
// connection held goes with the unwinding.
void RunLoop(net::io_context& io, std::FILE* log) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& error) {
            const std::string line =
                std::string("kivbcd serve: a connection was closed: ") + error.what() + "\n";
            WriteLine(log, line);
        }
    }
}

}  // namespace

std::optional<std::string> RunServer(const ServerConfig& config, const Handler& handler) {
    std::signal(SIGPIPE, SIG_IGN);  // a client gone mid-answer is an error code, not a signal
    std::vector<net::ip::address> proxies;
    for (const std::string& proxy : config.trustedProxies) {
        beast::error_code ec;
        proxies.push_back(net::ip::make_address(proxy, ec));
        if (ec) return "--trusted-proxy " + proxy + ": not an IP address";
    }
    // A large answer's memory goes back to the system once it is taken:
    // blocks above this are mapped and unmapped on their own, not kept in
    // the heap (left unset, the threshold grows with every large block
    // freed, and the heap with it).
    mallopt(M_MMAP_THRESHOLD, 256 << 10);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < std::max(config.threads, 1); ++i) workers.push_back(std::make_unique<Worker>());
    // After the workers, so that it stops before them: once their event
    // loops have returned, no job is left in it.
    Pool pool(config.renderThreads, config.queued);
    Shared shared(config, handler, pool, std::move(proxies));
    Listener listener(shared, workers);
    if (auto error = listener.Open()) return error;

    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers.size(); ++i) {
        threads.emplace_back([worker = workers[i].get(), &config] { RunLoop(worker->io, config.logTo); });
    }
    RunLoop(workers[0]->io, config.logTo);
    for (auto& thread : threads) thread.join();
    return std::nullopt;
}

}  // namespace kivbcd::serve
