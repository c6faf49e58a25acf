// What the HTTP service answers to one request, apart from the network: the
// routes, the pictures, the web page's files, the cache headers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "target.h"

namespace kivbcd::serve {

using Bytes = std::vector<uint8_t>;

struct WebFile {
    const char* mediaType;
    Bytes body;
    std::string etag;
    // The body compressed with gzip at start, for clients that accept it;
    // empty where that would not be smaller (PNG, WOFF2, ...).
    Bytes gzipped;
    std::string gzippedEtag;
};

// The web page's files by their URL path ("/index.html", "/app.mjs"), read
// once at start-up: no request ever reaches the file system, so no path can
// lead out of the folder.
using WebFiles = std::map<std::string, WebFile, std::less<>>;

// Every regular file of `dir` and its subfolders whose extension names a
// type a browser needs (html, js, mjs, wasm, css, svg, png, ico, json, txt,
// woff2, otf); other files and hidden ones are left out. An error names the
// file that could not be read.
std::optional<std::string> LoadWebFiles(const std::string& dir, WebFiles& files);

struct Request {
    std::string_view method;
    std::string_view target;       // the path and the query (origin form)
    std::string_view ifNoneMatch;  // every If-None-Match line's value, joined; empty when absent
    bool acceptsGzip = false;      // Accept-Encoding names gzip (or *) with a weight above 0
};

struct Response {
    int status = 200;
    const char* contentType = "text/plain; charset=utf-8";
    Bytes body;              // empty for 304; HEAD is answered without it
    // A body the handler keeps (a web page's file) in place of `body`: it
    // outlives every answer, and is not copied for each.
    const Bytes* shared = nullptr;
    std::string etag;        // with its quotes; empty for none
    const char* cacheControl = "no-store";
    const char* contentEncoding = nullptr;  // "gzip" or none
    bool varyEncoding = false;  // Vary: Accept-Encoding (a file kept in two encodings)
    bool allowHeader = false;   // 405 and OPTIONS: Allow: GET, HEAD
    int retryAfter = 0;         // seconds, for a 503; 0 for none
    // A refused picture request: what it is about, in the Kivbcd-Error-*
    // fields. None for answers that refuse no request's content (a 503).
    std::optional<Fault> fault;

    size_t BodySize() const { return shared ? shared->size() : body.size(); }
    std::vector<std::string> warnings;  // the label's, one Warning field each
};

// A picture to draw, and what drawing it will take, known from its layout
// before a dot is drawn.
struct Job {
    SymbolRequest symbol;
    label::Label layout;     // the checked layout (SVG and PDF are written from it, the
                             // bitmap of the others drawn from it)
    std::string ifNoneMatch;
    // Bytes of memory the picture, its bitmap and its answer take together,
    // at most (an estimate from above, from the sizes of the layout).
    size_t cost = 0;
};

// A refusal for a request that the server has no memory or time left for:
// 503 with Retry-After.
Response Busy(std::string_view message, int retryAfter = 1);

// A strong entity tag of the bytes, quotes included.
std::string EntityTag(const Bytes& bytes);

class Handler {
public:
    Handler(const WebFiles& files, std::string cors) : files_(files), cors_(std::move(cors)) {}

    // Everything that costs little: the routes, the checks of a picture
    // request and its layout. A picture to draw comes back as a Job, to be
    // drawn by Draw on any thread, into `reuse` (bytes whose memory an
    // earlier answer left).
    std::variant<Response, Job> Prepare(const Request& request) const;
    Response Draw(const Job& job, Bytes reuse = {}) const;
    // Both in turn.
    Response Handle(const Request& request) const;
    // Access-Control-Allow-Origin of every answer; empty for none.
    const std::string& Cors() const { return cors_; }

private:
    const WebFiles& files_;
    std::string cors_;
};

}  // namespace kivbcd::serve
