#include "handler.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "kivbcd/label.h"
#include "target.h"

namespace kivbcd::serve {
namespace {

// A picture of a URL never changes, so that browsers and proxies may keep
// it for a year without asking again.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
// The web page's files change with a new release: kept, but checked.
constexpr const char* kRevalidate = "no-cache";

constexpr std::string_view kUsage =
    "kivbcd serve: barcodes by URL\n"
    "\n"
    "  GET /SYMBOLOGY/DATA.EXT[?OPTION=VALUE&...]\n"
    "\n"
    "EXT: png, svg, pdf, pbm, or a printer language (zpl, epl, tspl, escpos).\n"
    "DATA is percent-encoded. OPTIONs are the tool's: width-index, ratio, check,\n"
    "escapes, gs1-nocheck, full-ascii, height, quiet-zone, text, bar-reduction,\n"
    "dpi, rotate, scale. Example: /ean13/400638133393.png?dpi=300&text=0\n";

// The most dots a picture may have here (8 MiB of bits; a 4 x 6 inch label
// at 600 dpi has 8.6 million): the label library allows 32767 a side, and
// a few such requests at once would take gigabytes from every other client.
constexpr long long kMostDots = 1LL << 26;

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Response Text(int status, std::string_view text) {
    Response response;
    response.status = status;
    response.body = ToBytes(text);
    response.body.push_back('\n');
    return response;
}

// If-None-Match compares weakly: W/"x" matches "x". "*" matches anything.
bool Matches(std::string_view ifNoneMatch, std::string_view etag) {
    while (!ifNoneMatch.empty()) {
        const size_t comma = ifNoneMatch.find(',');
        std::string_view tag = ifNoneMatch.substr(0, comma);
        ifNoneMatch = comma == std::string_view::npos ? std::string_view{}
                                                      : ifNoneMatch.substr(comma + 1);
        while (!tag.empty() && (tag.front() == ' ' || tag.front() == '\t')) tag.remove_prefix(1);
        while (!tag.empty() && (tag.back() == ' ' || tag.back() == '\t')) tag.remove_suffix(1);
        if (tag.substr(0, 2) == "W/") tag.remove_prefix(2);
        if (tag == "*" || tag == etag) return true;
    }
    return false;
}

// 200 with the body, or 304 when the client holds it already.
Response Content(const Request& request, const char* type, Bytes body, std::string etag,
                 const char* cacheControl) {
    Response response;
    response.contentType = type;
    response.cacheControl = cacheControl;
    if (!request.ifNoneMatch.empty() && Matches(request.ifNoneMatch, etag)) {
        response.status = 304;
    } else {
        response.body = std::move(body);
    }
    response.etag = std::move(etag);
    return response;
}

const char* WebMediaType(const std::filesystem::path& path) {
    static const std::map<std::string, const char*, std::less<>> kTypes = {
        {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"}, {".svg", "image/svg+xml"},
        {".png", "image/png"}, {".ico", "image/vnd.microsoft.icon"},
        {".json", "application/json"}, {".txt", "text/plain; charset=utf-8"},
        {".woff2", "font/woff2"}, {".otf", "font/otf"},
    };
    const auto found = kTypes.find(path.extension().string());
    return found == kTypes.end() ? nullptr : found->second;
}

bool TooLarge(long long width, long long height) { return width * height > kMostDots; }

std::string TooLargeMessage(long long width, long long height) {
    return "the picture would be " + std::to_string(width) + " x " + std::to_string(height) +
           " dots, more than this server's " + std::to_string(kMostDots) +
           "; use a smaller scale or height";
}

}  // namespace

std::string EntityTag(const Bytes& bytes) {
    // FNV-1a, 64 bits: the tag only has to change with the bytes.
    uint64_t hash = 0xcbf29ce484222325u;
    for (const uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(hash >> shift) & 15];
    return tag + '"';
}

std::optional<std::string> LoadWebFiles(const std::string& dir, WebFiles& files) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::recursive_directory_iterator it(dir, error), end;
    if (error) return dir + ": " + error.message();
    for (; it != end; it.increment(error)) {
        if (error) return dir + ": " + error.message();
        const fs::path& path = it->path();
        if (path.filename().string().starts_with(".")) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const char* type = WebMediaType(path);
        if (!it->is_regular_file() || type == nullptr) continue;
        std::ifstream in(path, std::ios::binary);
        Bytes body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) return path.string() + ": cannot be read";
        // Not "/" + name: GCC 12 warns of an overlap there that cannot happen.
        std::string url = fs::relative(path, dir).generic_string();
        url.insert(url.begin(), '/');
        std::string etag = EntityTag(body);
        files[std::move(url)] = WebFile{type, std::move(body), std::move(etag)};
    }
    return std::nullopt;
}

Response Handler::Handle(const Request& request) const {
    if (request.method == "OPTIONS" && !cors_.empty()) {
        Response response;
        response.status = 204;
        response.allowHeader = true;
        return response;
    }
    if (request.method != "GET" && request.method != "HEAD") {
        Response response = Text(405, "method not allowed: use GET");
        response.allowHeader = true;
        return response;
    }

    const TargetParts parts = SplitTarget(request.target);
    if (parts.path == "/healthz") return Text(200, "ok");
    const std::string_view file = parts.path == "/" ? std::string_view("/index.html") : parts.path;
    if (const auto found = files_.find(file); found != files_.end()) {
        return Content(request, found->second.mediaType, found->second.body, found->second.etag,
                       kRevalidate);
    }
    if (parts.path == "/") return Text(200, kUsage.substr(0, kUsage.size() - 1));

    auto parsed = ParseSymbolTarget(parts.path, parts.query);
    if (auto* refusal = std::get_if<Refusal>(&parsed)) return Text(refusal->status, refusal->message);
    const SymbolRequest& symbol = std::get<SymbolRequest>(parsed);

    // A scale multiplies both sides: measured at scale 1 first, a picture
    // over the limit is refused before it is drawn.
    if (symbol.options.scale > 1) {
        label::Options unscaled = symbol.options;
        unscaled.scale = 1;
        auto small = label::Render(symbol.symbology->name, symbol.data, unscaled);
        if (!small) return Text(400, OneLine(small.error().message));
        const long long scale = symbol.options.scale;
        if (TooLarge(small.value().Width() * scale, small.value().Height() * scale)) {
            return Text(400, TooLargeMessage(small.value().Width() * scale,
                                             small.value().Height() * scale));
        }
    }
    auto label = label::Render(symbol.symbology->name, symbol.data, symbol.options);
    if (!label) return Text(400, OneLine(label.error().message));
    if (TooLarge(label.value().Width(), label.value().Height())) {
        return Text(400, TooLargeMessage(label.value().Width(), label.value().Height()));
    }
    auto bytes = label::Write(label.value(), symbol.format);
    if (!bytes) return Text(400, OneLine(bytes.error().message));
    std::string etag = EntityTag(bytes.value());
    return Content(request, label::MediaType(symbol.format), std::move(bytes).value(),
                   std::move(etag), kImmutable);
}

}  // namespace kivbcd::serve
