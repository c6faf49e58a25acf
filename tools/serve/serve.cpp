#include "serve.h"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "handler.h"
#include "server.h"

namespace kivbcd::serve {
namespace {

constexpr const char* kHelp =
    "usage: kivbcd serve [--listen ADDR:PORT] [--threads N] [--max-connections N]\n"
    "                    [--max-connections-per-client N] [--render-threads N] [--queue N]\n"
    "                    [--answer-memory MIB] [--trusted-proxy ADDR] [--cors ORIGIN]\n"
    "                    [--web DIR] [--timeout SECONDS] [--log-format combined|json] [--quiet]\n"
    "\n"
    "Serves barcodes by URL: GET /SYMBOLOGY/DATA.EXT?OPTION=VALUE&...\n"
    "  --listen ADDR:PORT     address and port (default 127.0.0.1:8080; port 0: any free one)\n"
    "  --threads N            event loops (default: one a core)\n"
    "  --max-connections N    open connections at most; more get 503 (default 10000)\n"
    "  --max-connections-per-client N\n"
    "                         open connections from one address at most (default 1000)\n"
    "  --render-threads N     threads drawing large pictures (default: half the cores, 2 at least)\n"
    "  --queue N              large pictures waiting at most, in each of two queues, a client's\n"
    "                         a quarter of them; more get 503 at once (default 128)\n"
    "  --answer-memory MIB    large answers drawn and not yet taken by their clients, in MiB at\n"
    "                         most; more get 503 (default 256)\n"
    "  --trusted-proxy ADDR   a proxy in front (repeatable): its connections are not limited per\n"
    "                         address, and the log names the last address of X-Forwarded-For\n"
    "  --cors ORIGIN          Access-Control-Allow-Origin of every answer\n"
    "  --web DIR              the web page's files, served at / (read once at start)\n"
    "  --timeout SECONDS      for a whole request to arrive and an answer to be taken (default 10)\n"
    "  --log-format FORMAT    the access log on standard error: combined (default) or json\n"
    "  --quiet                no access log\n";

int Usage(std::FILE* err, const std::string& message) {
    std::fprintf(err, "kivbcd serve: %s\nTry 'kivbcd serve --help'.\n", message.c_str());
    return 2;
}

bool ParseNumber(std::string_view text, long min, long max, long& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

// "HOST:PORT", "[V6]:PORT" or ":PORT" (all IPv4 addresses).
bool ParseListen(std::string_view text, ServerConfig& config) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view host = text.substr(0, colon);
    long port = 0;
    if (!ParseNumber(text.substr(colon + 1), 0, 65535, port)) return false;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    config.host = host.empty() ? "0.0.0.0" : std::string(host);
    config.port = static_cast<uint16_t>(port);
    return true;
}

// Every connection is a descriptor: raise the soft limit as far as allowed,
// and keep the connection limit below it.
int DescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur > 1 << 20 ? 1 << 20 : static_cast<int>(limit.rlim_cur);
}

// The web page's files beside an installed tool: PREFIX/share/kivbcd/web.
std::string InstalledWebDir() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const auto dir = exe.parent_path().parent_path() / "share" / "kivbcd" / "web";
    return std::filesystem::is_directory(dir, error) ? dir.string() : std::string();
}

}  // namespace

int ServeCommand(int argc, char** argv, std::FILE* out, std::FILE* err) {
    const auto usage = [err](const std::string& message) { return Usage(err, message); };
    ServerConfig config;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    config.threads = cores;
    config.renderThreads = std::max(2, cores / 2);
    bool quiet = false;
    std::string cors;
    std::string webDir;
    bool webGiven = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, out);
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        const bool takesValue = arg == "--listen" || arg == "--threads" ||
                                arg == "--max-connections" || arg == "--cors" ||
                                arg == "--web" || arg == "--timeout" ||
                                arg == "--max-connections-per-client" ||
                                arg == "--render-threads" || arg == "--queue" ||
                                arg == "--answer-memory" || arg == "--trusted-proxy" ||
                                arg == "--log-format";
        if (!takesValue) return usage("unknown option '" + std::string(arg) + "'");
        if (i + 1 == argc) return usage("option '" + std::string(arg) + "' needs a value");
        const std::string_view value = argv[++i];
        long number = 0;
        if (arg == "--listen") {
            if (!ParseListen(value, config)) {
                return usage("--listen takes ADDR:PORT, not '" + std::string(value) + "'");
            }
        } else if (arg == "--threads") {
            if (!ParseNumber(value, 1, 1024, number)) return usage("--threads takes 1 to 1024");
            config.threads = static_cast<int>(number);
        } else if (arg == "--max-connections") {
            if (!ParseNumber(value, 1, 1 << 20, number)) {
                return usage("--max-connections takes 1 to 1048576");
            }
            config.maxConnections = static_cast<int>(number);
        } else if (arg == "--max-connections-per-client") {
            if (!ParseNumber(value, 1, 1 << 20, number)) {
                return usage("--max-connections-per-client takes 1 to 1048576");
            }
            config.maxConnectionsPerClient = static_cast<int>(number);
        } else if (arg == "--render-threads") {
            if (!ParseNumber(value, 2, 1024, number)) return usage("--render-threads takes 2 to 1024");
            config.renderThreads = static_cast<int>(number);
        } else if (arg == "--queue") {
            if (!ParseNumber(value, 1, 1 << 20, number)) return usage("--queue takes 1 to 1048576");
            config.queued = static_cast<size_t>(number);
        } else if (arg == "--answer-memory") {
            if (!ParseNumber(value, 16, 1 << 20, number)) {
                return usage("--answer-memory takes 16 to 1048576 MiB");
            }
            config.answerMemory = static_cast<size_t>(number) << 20;
        } else if (arg == "--trusted-proxy") {
            config.trustedProxies.emplace_back(value);
        } else if (arg == "--log-format") {
            if (value == "combined") {
                config.log = LogFormat::kCombined;
            } else if (value == "json") {
                config.log = LogFormat::kJson;
            } else {
                return usage("--log-format takes combined or json, not '" + std::string(value) + "'");
            }
        } else if (arg == "--timeout") {
            if (!ParseNumber(value, 1, 3600, number)) return usage("--timeout takes 1 to 3600 seconds");
            config.timeout = std::chrono::seconds(number);
        } else if (arg == "--cors") {
            if (value.empty() || value.find_first_of("\r\n") != std::string_view::npos) {
                return usage("--cors takes an origin such as https://shop.example");
            }
            cors = value;
        } else {
            webDir = value;
            webGiven = true;
        }
    }

    if (quiet) config.log = LogFormat::kNone;
    // Room for the listener, the log and the web files beside the connections.
    const int descriptors = DescriptorLimit() - 32;
    if (config.maxConnections > descriptors) config.maxConnections = std::max(descriptors, 1);

    if (!webGiven) webDir = InstalledWebDir();
    WebFiles files;
    if (!webDir.empty()) {
        if (auto error = LoadWebFiles(webDir, files)) {
            std::fprintf(err, "kivbcd serve: %s\n", error->c_str());
            return 1;
        }
    }

    const Handler handler(files, cors);
    config.logTo = err;
    if (auto error = RunServer(config, handler)) {
        std::fprintf(err, "kivbcd serve: %s\n", error->c_str());
        return 1;
    }
    return 0;
}

}  // namespace kivbcd::serve
