// What the HTTP service answers to one request, apart from the network: the
// routes, the pictures, the web page's files, the cache headers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivbcd::serve {

using Bytes = std::vector<uint8_t>;

struct WebFile {
    const char* mediaType;
    Bytes body;
    std::string etag;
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
    std::string_view target;
    std::string_view ifNoneMatch;  // the field's value, empty when absent
};

struct Response {
    int status = 200;
    const char* contentType = "text/plain; charset=utf-8";
    Bytes body;              // empty for 304; HEAD is answered without it
    std::string etag;        // with its quotes; empty for none
    const char* cacheControl = "no-store";
    bool allowHeader = false;  // 405 and OPTIONS: Allow: GET, HEAD
};

// A strong entity tag of the bytes, quotes included.
std::string EntityTag(const Bytes& bytes);

class Handler {
public:
    Handler(const WebFiles& files, std::string cors) : files_(files), cors_(std::move(cors)) {}

    Response Handle(const Request& request) const;
    // Access-Control-Allow-Origin of every answer; empty for none.
    const std::string& Cors() const { return cors_; }

private:
    const WebFiles& files_;
    std::string cors_;
};

}  // namespace kivbcd::serve
