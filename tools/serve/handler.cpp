#include "handler.h"

#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "kivbcd/label.h"
#include "target.h"

namespace kivbcd::serve {
namespace {

// A picture of a URL never changes, so that browsers and proxies may keep
// it for a year without asking again.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
// The web page's files change with a new release: kept, but checked.
constexpr const char* kRevalidate = "no-cache";

// The page at "/": the request's form, and the options by the label
// library's table, under their query names.
std::string Usage() {
    std::string usage =
        "kivbcd serve: barcodes by URL\n"
        "\n"
        "  GET /SYMBOLOGY/DATA.EXT[?OPTION=VALUE&...]\n"
        "\n"
        "EXT: png, svg, pdf, pbm, or a printer language (zpl, epl, tspl, escpos).\n"
        "DATA is percent-encoded. OPTIONs are the tool's, without its \"--\":\n";
    size_t column = 0;
    for (const label::OptionInfo& o : label::OptionTable()) {
        const std::string word = std::string(o.name) + (&o == &label::OptionTable().back() ? "." : ",");
        if (column > 0 && column + 1 + word.size() > 79) {
            usage += "\n";
            column = 0;
        } else if (column > 0) {
            usage += ' ';
            ++column;
        }
        usage += word;
        column += word.size();
    }
    return usage + "\nExample: /ean13/400638133393.png?dpi=300&text=0";
}

Bytes ToBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Response Text(int status, std::string_view text, std::optional<Fault> fault = std::nullopt) {
    Response response;
    response.status = status;
    response.body = ToBytes(text);
    response.body.push_back('\n');
    response.fault = fault;
    return response;
}

// The label library's refusal of a picture: 400, its option named as the
// query names it.
Response Refused(const label::Error& error) {
    return Text(400, OneLine(label::Describe(error, label::Spelling::kService)), FaultOf(error));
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

// The gzip form of the bytes at the strongest level (done once, at start);
// empty when zlib fails.
Bytes Gzip(const Bytes& bytes) {
    z_stream stream{};
    // 15 + 16: a window of 32 KiB with the gzip header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    Bytes out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : Bytes();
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
        Bytes gzipped = Gzip(body);
        if (gzipped.size() + 64 >= body.size()) gzipped.clear();  // no gain worth a second copy
        std::string gzippedEtag = gzipped.empty() ? std::string() : EntityTag(gzipped);
        files[std::move(url)] =
            WebFile{type, std::move(body), std::move(etag), std::move(gzipped), std::move(gzippedEtag)};
    }
    return std::nullopt;
}

namespace {

constexpr size_t RowBytes(long long dots) { return static_cast<size_t>((dots + 7) / 8); }

// What a picture takes in memory at most, from its layout: the bitmap,
// the file or job, and for a printer job the raster of the whole label
// (ESC/POS repeats it for each copy). An estimate from above: PNG
// compresses, ZPL folds runs.
size_t Cost(const label::Label& layout, label::Format format) {
    using label::Format;
    const label::Options& options = layout.options;
    const long long width = layout.layout.width;
    const long long height = layout.layout.height;
    if (format == Format::kSvg || format == Format::kPdf) {
        return 4096 + layout.layout.bars.size() * 96 + layout.layout.texts.size() * 2048;
    }
    const size_t bitmap = RowBytes(width) * static_cast<size_t>(height);
    if (format == Format::kPng || format == Format::kPbm) {
        const long long scale = options.scale;
        return bitmap + RowBytes(width * scale) * static_cast<size_t>(height * scale) + 1024;
    }
    const bool turned = options.rotate == 90 || options.rotate == 270;
    const label::PrintOptions& print = options.print;
    const auto mmDots = [&](double mm) { return static_cast<long long>(mm * options.dpi / 25.4) + 1; };
    long long labelWidth = print.labelWidth > 0 ? print.labelWidth : mmDots(print.labelWidthMm);
    long long labelHeight = print.labelHeight > 0 ? print.labelHeight : mmDots(print.labelHeightMm);
    labelWidth = std::max(labelWidth, print.originX + (turned ? height : width));
    labelHeight = std::max(labelHeight, print.originY + (turned ? width : height));
    const size_t raster = RowBytes(labelWidth) * static_cast<size_t>(labelHeight);
    const size_t copies = format == Format::kEscPos ? static_cast<size_t>(std::max(print.copies, 1)) : 1;
    // ZPL and TSPL write hexadecimal or binary rows: two characters a byte at most.
    return bitmap + raster + raster * copies * 2 + 1024;
}

Response Preflight() {
    Response response;
    response.status = 204;
    response.allowHeader = true;
    return response;
}

// The thread's own label, whose vectors keep their size from one small
// label to the next, and the bytes of the connection's previous answer:
// the server's CPU time for an EAN-13 PNG (one thread, wrk -c8, loopback)
// is 41.4 us so against 43.7 us with both made and freed for each answer.
// Labels of more than kKeptCost give their memory back at once.
thread_local label::Label tDrawn;
constexpr size_t kKeptCost = size_t{256} << 10;

constexpr std::string_view kOutOfMemory = "out of memory for this request";

}  // namespace

Response Busy(std::string_view message, int retryAfter) {
    Response response = Text(503, message);
    response.retryAfter = retryAfter;
    return response;
}

std::variant<Response, Job> Handler::Prepare(const Request& request) const try {
    // Without CORS there is no preflight to answer, and OPTIONS is a
    // method like any other this server does not serve.
    const bool preflight = request.method == "OPTIONS" && !cors_.empty();
    if (request.method != "GET" && request.method != "HEAD" && !preflight) {
        Response response = Text(405, "method not allowed: use GET");
        response.allowHeader = true;
        return response;
    }

    const TargetParts parts = SplitTarget(request.target);
    if (parts.path == "/healthz") return preflight ? Preflight() : Text(200, "ok");
    const std::string_view file = parts.path == "/" ? std::string_view("/index.html") : parts.path;
    if (const auto found = files_.find(file); found != files_.end()) {
        if (preflight) return Preflight();
        const WebFile& web = found->second;
        const bool gzip = request.acceptsGzip && !web.gzipped.empty();
        Response response = Content(request, web.mediaType, {}, gzip ? web.gzippedEtag : web.etag,
                                    kRevalidate);
        if (response.status == 200) response.shared = gzip ? &web.gzipped : &web.body;
        if (gzip) response.contentEncoding = "gzip";
        response.varyEncoding = !web.gzipped.empty();
        return response;
    }
    if (parts.path == "/") {
        static const std::string usage = Usage();
        return preflight ? Preflight() : Text(200, usage);
    }

    auto parsed = ParseSymbolTarget(parts.path, parts.query);
    if (auto* refusal = std::get_if<Refusal>(&parsed)) {
        // A path that names a picture is a real one even with a wrong option.
        if (preflight && refusal->status != 404) return Preflight();
        return Text(refusal->status, refusal->message, refusal->fault);
    }
    if (preflight) return Preflight();
    Job job;
    job.symbol = std::move(std::get<SymbolRequest>(parsed));
    const SymbolRequest& symbol = job.symbol;

    // The checks and the layout without a dot drawn: the size of what is
    // asked is known before it takes memory or time. The library's output
    // budget refuses what is too large to make; the cost only says how the
    // drawing waits its turn.
    auto layout = label::RenderLayout(symbol.symbology->name, symbol.data, symbol.options);
    if (!layout) return Refused(layout.error());
    if (auto error = label::CheckWrite(layout.value(), symbol.format)) return Refused(*error);
    job.cost = Cost(layout.value(), symbol.format);
    job.layout = std::move(layout).value();
    job.ifNoneMatch = request.ifNoneMatch;
    return job;
} catch (const std::bad_alloc&) {
    return Busy(kOutOfMemory);
}

Response Handler::Draw(const Job& job, Bytes reuse) const try {
    const SymbolRequest& symbol = job.symbol;
    const bool vector = symbol.format == label::Format::kSvg || symbol.format == label::Format::kPdf;
    label::Label& drawn = tDrawn;
    struct Shrink {
        bool large;
        ~Shrink() {
            if (large) tDrawn = label::Label();
        }
    } shrink{job.cost > kKeptCost};
    if (!vector) {
        // The bitmap from the layout Prepare made: copied into the thread's
        // label, whose vectors keep their memory, and drawn.
        drawn = job.layout;
        label::DrawBitmap(drawn);
    }
    Bytes bytes = std::move(reuse);
    if (auto error = label::WriteInto(bytes, vector ? job.layout : drawn, symbol.format))
        return Refused(*error);
    std::string etag = EntityTag(bytes);
    const Request request{"GET", {}, job.ifNoneMatch};
    Response response = Content(request, label::MediaType(symbol.format), std::move(bytes),
                                std::move(etag), kImmutable);
    response.warnings = (vector ? job.layout : drawn).warnings;
    return response;
} catch (const std::bad_alloc&) {
    tDrawn = label::Label();
    return Busy(kOutOfMemory);
}

Response Handler::Handle(const Request& request) const {
    auto prepared = Prepare(request);
    if (auto* response = std::get_if<Response>(&prepared)) return std::move(*response);
    return Draw(std::get<Job>(prepared));
}

}  // namespace kivbcd::serve
