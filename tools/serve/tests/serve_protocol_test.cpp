// HTTP/1.1 as RFC 9110 and RFC 9112 have it, point by point, each on a
// server of its own and each followed by a normal request on the same
// server: framing (Transfer-Encoding, Host, empty lines, absolute targets,
// 100-continue), the Date field, conditional requests and CORS preflights.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

using namespace std::chrono_literals;

const std::string kEan13 = "/ean13/400638133393.png";

void ExpectServing(const TestServer& server) {
    const HttpResponse response = Get(server.Port(), kEan13);
    EXPECT_EQ(response.status, 200) << "the server no longer answers";
    EXPECT_EQ(response.body.substr(0, 4), "\x89PNG");
}

// RFC 9112 section 6.3: a Transfer-Encoding without chunked last leaves the
// body's end unknown (400), a coding the server does not know is 501
// (section 6.1); either way the connection closes, so that what follows is
// never read as a request of its own (request smuggling).
TEST(ServeProtocol, TransferCodingsNotUnderstoodAreRefusedAndClosed) {
    TestServer server({"--quiet"});
    const struct {
        std::string field;
        int status;
    } kCases[] = {
        {"Transfer-Encoding: gzip\r\n", 400},
        {"Transfer-Encoding: xchunked\r\n", 400},
        {"Transfer-Encoding: chunked, identity\r\n", 400},
        {"Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n", 400},
        {"Transfer-Encoding: gzip, chunked\r\n", 501},
        {"Transfer-Encoding: chunked\r\nContent-Length: 5\r\n", 400},
    };
    const std::string smuggled = GetRequest("/smuggled/1.png");
    for (const auto& c : kCases) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest("/healthz", c.field) + "0\r\n\r\n" + smuggled));
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, c.status) << c.field;
        EXPECT_EQ(response.Header("connection"), "close") << c.field;
        EXPECT_TRUE(connection.ClosedByServer(5s)) << c.field << ": a second answer followed";
        ExpectServing(server);
    }
    // Chunked alone is read, body and all, and the connection goes on.
    Connection chunked(server.Port());
    ASSERT_TRUE(chunked.Send(GetRequest("/healthz", "Transfer-Encoding: chunked\r\n") +
                             "5\r\nhello\r\n0\r\n\r\n" + GetRequest("/healthz")));
    EXPECT_EQ(chunked.Read().status, 200);
    EXPECT_EQ(chunked.Read().status, 200);
}

// RFC 9112 section 3.2: 400 for an HTTP/1.1 request without Host and for
// any with two; HTTP/1.0 needs none.
TEST(ServeProtocol, HostOnceInEveryHttp11Request) {
    TestServer server({"--quiet"});
    const struct {
        std::string request;
        int status;
    } kCases[] = {
        {"GET /healthz HTTP/1.1\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET /healthz HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", 400},
        {"GET /healthz HTTP/1.0\r\n\r\n", 200},
        {"GET /healthz HTTP/1.1\r\nHost: a\r\n\r\n", 200},
    };
    for (const auto& c : kCases) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(c.request));
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, c.status) << c.request;
        if (c.status == 400) {
            EXPECT_NE(response.body.find("Host"), std::string::npos) << response.body;
            EXPECT_TRUE(connection.ClosedByServer(5s));
        }
    }
    ExpectServing(server);
}

// RFC 9112 section 3.2.2: absolute-form targets are accepted like their
// path; section 2.2: empty lines before a request line are skipped.
TEST(ServeProtocol, AbsoluteTargetsAndEmptyLinesBefore) {
    TestServer server({"--quiet"});
    const HttpResponse plain = Get(server.Port(), kEan13 + "?dpi=300");
    for (const std::string target :
         {"http://127.0.0.1/ean13/400638133393.png?dpi=300",
          "HTTP://shop.example:8080/ean13/400638133393.png?dpi=300"}) {
        const HttpResponse response = Get(server.Port(), target);
        EXPECT_EQ(response.status, 200) << target;
        EXPECT_EQ(response.body, plain.body) << target;
    }
    EXPECT_EQ(Get(server.Port(), "http://127.0.0.1").body.find("/SYMBOLOGY/DATA.EXT") !=
                  std::string::npos, true);
    EXPECT_EQ(Get(server.Port(), "http://127.0.0.1?x=1").status, 200);

    Connection connection(server.Port());
    ASSERT_TRUE(connection.Send("\r\n" + GetRequest("/healthz")));
    EXPECT_EQ(connection.Read().body, "ok\n");
    ASSERT_TRUE(connection.Send("\r\n\r\n\n" + GetRequest("/healthz")));
    EXPECT_EQ(connection.Read().body, "ok\n");
    // The empty line arriving on its own, the request after a pause.
    ASSERT_TRUE(connection.Send("\r\n"));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(connection.Send(GetRequest(kEan13)));
    EXPECT_EQ(connection.Read().status, 200);
    ExpectServing(server);
}

// RFC 9110 section 10.1.1: a request with a body and Expect: 100-continue
// gets a 100 before its body is sent; another expectation is 417.
TEST(ServeProtocol, ExpectContinue) {
    TestServer server({"--quiet"});
    Connection connection(server.Port(), 3s);
    ASSERT_TRUE(connection.Send(
        GetRequest("/healthz", "Content-Length: 5\r\nExpect: 100-continue\r\n", "POST")));
    const HttpResponse interim = connection.Read(true);
    EXPECT_EQ(interim.status, 100);
    ASSERT_TRUE(connection.Send("hello"));
    EXPECT_EQ(connection.Read().status, 405);
    // Without a body the final answer comes at once.
    ASSERT_TRUE(connection.Send(GetRequest("/healthz", "Expect: 100-continue\r\n")));
    EXPECT_EQ(connection.Read().body, "ok\n");

    Connection other(server.Port());
    ASSERT_TRUE(other.Send(GetRequest("/healthz", "Expect: the-unexpected\r\n")));
    EXPECT_EQ(other.Read().status, 417);
    ExpectServing(server);
}

// RFC 9110 section 6.6.1: an origin server with a clock sends Date, in the
// IMF-fixdate form; 503s (section 10.2.3) carry Retry-After.
TEST(ServeProtocol, DateOnEveryAnswer) {
    TestServer server({"--quiet", "--max-connections", "1"});
    const std::regex imfFixdate(
        "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), [0-9]{2} "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) 20[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} GMT");
    Connection held(server.Port());
    for (const std::string& target : {kEan13, std::string("/ean13/1.png"), std::string("/nope")}) {
        ASSERT_TRUE(held.Send(GetRequest(target)));
        const HttpResponse response = held.Read();
        EXPECT_TRUE(std::regex_match(response.Header("date"), imfFixdate))
            << target << ": '" << response.Header("date") << "'";
    }
    const HttpResponse busy = Get(server.Port(), "/healthz");
    EXPECT_EQ(busy.status, 503);
    EXPECT_TRUE(std::regex_match(busy.Header("date"), imfFixdate)) << busy.Header("date");
    EXPECT_EQ(busy.Header("retry-after"), "10");
}

// RFC 9110 section 13.1.2: the field may come on several lines, each a
// part of one list.
TEST(ServeProtocol, EveryIfNoneMatchLineCounts) {
    TestServer server({"--quiet"});
    const std::string tag = Get(server.Port(), kEan13).Header("etag");
    ASSERT_FALSE(tag.empty());
    for (const std::string& lines :
         {"If-None-Match: \"a\"\r\nIf-None-Match: " + tag + "\r\n",
          "If-None-Match: \"a\", \"b\"\r\nIf-None-Match: \"c\"\r\nIf-None-Match: W/" + tag + "\r\n"}) {
        EXPECT_EQ(Get(server.Port(), kEan13, lines).status, 304) << lines;
    }
    EXPECT_EQ(Get(server.Port(), kEan13, "If-None-Match: \"a\"\r\nIf-None-Match: \"b\"\r\n").status, 200);
    ExpectServing(server);
}

// The preflight of a fetch() that sends If-None-Match itself must allow that
// header; OPTIONS answers only for paths that exist.
TEST(ServeProtocol, CorsPreflightOnRealPathsOnly) {
    TestServer server({"--quiet", "--cors", "https://shop.example"});
    const std::string preflight =
        "Origin: https://shop.example\r\nAccess-Control-Request-Method: GET\r\n"
        "Access-Control-Request-Headers: if-none-match\r\n";
    for (const std::string& target : {kEan13, std::string("/healthz"), std::string("/"),
                                     std::string("/ean13/1.png"), kEan13 + "?dpi=abc"}) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest(target, preflight, "OPTIONS")));
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, 204) << target;
        EXPECT_EQ(response.Header("access-control-allow-origin"), "https://shop.example");
        EXPECT_EQ(response.Header("access-control-allow-methods"), "GET, HEAD");
        EXPECT_EQ(response.Header("access-control-allow-headers"), "If-None-Match");
        EXPECT_EQ(response.Header("allow"), "GET, HEAD, OPTIONS");
    }
    for (const std::string& target : {std::string("/nope/1.png"), std::string("/favicon.ico"),
                                     std::string("/ean13/1.gif")}) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest(target, preflight, "OPTIONS")));
        EXPECT_EQ(connection.Read().status, 404) << target;
    }
    // A page reads the tag of what it got, to send it back later, and what
    // a refusal is about.
    EXPECT_EQ(Get(server.Port(), kEan13).Header("access-control-expose-headers"),
              "ETag, Kivbcd-Error-Kind, Kivbcd-Error-Option, Kivbcd-Error-Position");
    ExpectServing(server);
}

std::string Gunzip(const std::string& bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, 15 + 16) != Z_OK) return "(no zlib)";
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : "(not gzip)";
}

// The web page's files go gzipped to clients that accept gzip (compressed
// once, at start), with a tag of their own and Vary: Accept-Encoding;
// files that do not shrink go as they are.
TEST(ServeProtocol, WebFilesGzippedForClientsThatAcceptIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kivbcd-serve-gzip-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string page = "<!doctype html><title>t</title>";
    while (page.size() < 50000) page += "<p>barcodes by URL</p>\n";
    std::mt19937 random(28);
    std::string noise(4000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::ofstream(dir / "index.html", std::ios::binary) << page;
    std::ofstream(dir / "noise.png", std::ios::binary) << noise;
    TestServer server({"--quiet", "--web", dir.string()});
    fs::remove_all(dir);

    const HttpResponse identity = Get(server.Port(), "/");
    EXPECT_TRUE(identity.body == page);
    EXPECT_EQ(identity.Header("content-encoding"), "");
    EXPECT_EQ(identity.Header("vary"), "Accept-Encoding");
    for (const std::string accept : {"gzip", "deflate, gzip;q=0.5", "br, *"}) {
        const HttpResponse gzipped = Get(server.Port(), "/", "Accept-Encoding: " + accept + "\r\n");
        EXPECT_EQ(gzipped.Header("content-encoding"), "gzip") << accept;
        EXPECT_EQ(gzipped.Header("vary"), "Accept-Encoding");
        EXPECT_LT(gzipped.body.size(), page.size() / 10) << accept;
        EXPECT_TRUE(Gunzip(gzipped.body) == page) << accept;
        EXPECT_NE(gzipped.Header("etag"), identity.Header("etag"));
        EXPECT_EQ(Get(server.Port(), "/", "Accept-Encoding: gzip\r\nIf-None-Match: " +
                                              gzipped.Header("etag") + "\r\n").status, 304);
    }
    for (const std::string accept : {"gzip;q=0", "br", "gzip; q=0.000"}) {
        EXPECT_TRUE(Get(server.Port(), "/", "Accept-Encoding: " + accept + "\r\n").body == page) << accept;
    }
    const HttpResponse png = Get(server.Port(), "/noise.png", "Accept-Encoding: gzip\r\n");
    EXPECT_TRUE(png.body == noise);
    EXPECT_EQ(png.Header("content-encoding"), "");
    EXPECT_EQ(png.Header("vary"), "");
    ExpectServing(server);
}

}  // namespace
}  // namespace kivbcd::serve::testing
