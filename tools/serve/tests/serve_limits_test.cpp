// The service's limits at both edges: the request line, the header fields
// and the body just within and one byte over, and the header of a 304 and
// of a HEAD answer against the 200 of a GET. After each the server must
// still answer a normal request.
#include <gtest/gtest.h>

#include <string>

#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

const std::string kEan13 = "/ean13/400638133393.png";

void ExpectServing(const TestServer& server) {
    const HttpResponse response = Get(server.Port(), kEan13);
    EXPECT_EQ(response.status, 200) << "the server no longer answers";
    EXPECT_EQ(response.body.substr(0, 4), "\x89PNG");
}

// "/healthz?xxx..." making a request line "GET TARGET HTTP/1.1" of `bytes`.
std::string TargetForLine(size_t bytes) {
    const size_t target = bytes - std::string_view("GET  HTTP/1.1").size();
    return "/healthz?" + std::string(target - 9, 'x');
}

// A field "X-Pad: ..." that makes the fields of GetRequest (Host:
// 127.0.0.1 among them) `bytes` long, counted as name, value and 4 (": "
// and CRLF) each.
std::string FieldsOf(size_t bytes) {
    const size_t host = 4 + 9 + 4;
    return "X-Pad: " + std::string(bytes - host - 5 - 4, 'v') + "\r\n";
}

TEST(ServeLimits, RequestLineFieldsAndBodyAtBothEdges) {
    TestServer server({"--quiet"});
    const struct {
        size_t line;    // bytes of the request line
        size_t fields;  // bytes of the header fields; 0 for Host alone
        int status;
    } kCases[] = {
        {4096, 0, 200},     {4097, 0, 414},     {20, 16384, 200}, {20, 16385, 431},
        // Both at their limit at once: the parser's own limit is their sum.
        {4096, 16384, 200}, {4097, 16384, 414}, {4096, 16385, 431},
    };
    for (const auto& c : kCases) {
        Connection connection(server.Port());
        const std::string target = c.line == 20 ? std::string("/healthz") : TargetForLine(c.line);
        ASSERT_TRUE(connection.Send(GetRequest(target, c.fields > 0 ? FieldsOf(c.fields) : "")));
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, c.status) << c.line << " bytes of line, " << c.fields
                                             << " of fields: " << response.body;
    }
    // A body of 16 KiB is read past, one byte more refused.
    for (const size_t body : {size_t{16384}, size_t{16385}}) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest("/healthz", "Content-Length: " + std::to_string(body) + "\r\n") +
                                    std::string(body, 'b') + GetRequest("/healthz")));
        const HttpResponse response = connection.Read();
        if (body == 16384) {
            EXPECT_EQ(response.body, "ok\n");
            EXPECT_EQ(connection.Read().body, "ok\n") << "the request after the body";
        } else {
            EXPECT_EQ(response.status, 413);
        }
    }
    ExpectServing(server);
}

// RFC 9110 section 15.4.5: a 304 carries the tag and the caching fields of
// the 200 but no body, so no Content-Type and no Content-Length other than
// the 200's. Section 9.3.2: HEAD gets the header of GET, without the body.
TEST(ServeLimits, HeadAnd304HeadersAgainstGet) {
    TestServer server({"--quiet"});
    for (const std::string& target : {kEan13, std::string("/code128/AB.svg?dpi=300"),
                                      std::string("/ean13/1.png"), std::string("/nope/1.png")}) {
        const HttpResponse get = Get(server.Port(), target);
        ASSERT_NE(get.status, 0) << target;
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest(target, {}, "HEAD")));
        HttpResponse head = connection.Read(true);
        EXPECT_EQ(head.status, get.status) << target;
        EXPECT_EQ(head.body, "") << target;
        std::map<std::string, std::string> getHeaders = get.headers;
        getHeaders.erase("date");
        head.headers.erase("date");
        EXPECT_EQ(head.headers, getHeaders) << target;
        // Nothing followed the header: the next answer is whole.
        ASSERT_TRUE(connection.Send(GetRequest("/healthz")));
        EXPECT_EQ(connection.Read().body, "ok\n") << target;
        if (get.status != 200) continue;

        for (const char* method : {"GET", "HEAD"}) {
            Connection held(server.Port());
            ASSERT_TRUE(held.Send(GetRequest(target, "If-None-Match: " + get.Header("etag") + "\r\n", method)));
            const HttpResponse notModified = held.Read(true);
            EXPECT_EQ(notModified.status, 304) << method << " " << target;
            EXPECT_EQ(notModified.Header("etag"), get.Header("etag")) << target;
            EXPECT_EQ(notModified.Header("cache-control"), get.Header("cache-control")) << target;
            EXPECT_EQ(notModified.headers.count("content-type"), 0u) << target;
            if (notModified.headers.count("content-length") != 0) {
                EXPECT_EQ(notModified.Header("content-length"), std::to_string(get.body.size())) << target;
            }
            ASSERT_TRUE(held.Send(GetRequest("/healthz")));
            EXPECT_EQ(held.Read().body, "ok\n") << method << " " << target << ": a body followed the 304";
        }
    }
    ExpectServing(server);
}

}  // namespace
}  // namespace kivbcd::serve::testing
