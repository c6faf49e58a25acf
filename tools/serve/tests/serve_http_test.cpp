// What `kivbcd serve` answers: pictures of every symbology read back from
// the bytes a browser gets, the formats, the refusals with their statuses
// and messages, the cache headers, the web page's files and the access log.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "kivbcd/label.h"
#include "serve_test_util.h"
#if KIVBCD_SERVE_DECODERS
#include "support/decode.h"
#endif

namespace kivbcd::serve::testing {
namespace {

namespace label = kivbcd::label;


// What the label library itself writes for the request: the server must
// hand out exactly these bytes.
std::string LibraryBytes(const std::string& symbology, const std::string& data,
                         const std::vector<std::pair<std::string, std::string>>& options,
                         label::Format format) {
    label::Options set;
    for (const auto& [name, value] : options) {
        if (auto error = label::SetOption(set, name, value)) return "option: " + error->message;
    }
    auto made = label::Render(symbology, data, set);
    if (!made) return "render: " + made.error().message;
    auto bytes = label::Write(made.value(), format);
    if (!bytes) return "write: " + bytes.error().message;
    return std::string(bytes.value().begin(), bytes.value().end());
}

const std::string kEan13 = "/ean13/400638133393.png";

// ---------------------------------------------------------------- pictures

struct Symbol {
    const char* symbology;
    const char* data;
    const char* query;  // options in the URL
    std::vector<std::pair<std::string, std::string>> options;  // the same, for the library
    std::string text;   // what both decoders read; empty: no decoder reads the symbology
    bool gs1;
    std::string addOn;
};

// The read-back values of the tool's own decode tests, here through URLs.
const Symbol kSymbols[] = {
    {"code39", "CODE 39", "", {}, "CODE 39", false, ""},
    {"itf", "1234567", "?check=1", {{"check", "1"}}, "12345670", false, ""},
    {"itf-sum", "12345", "", {}, "123455", false, ""},
    {"upca", "03600029145", "", {}, "036000291452", false, ""},
    {"upce", "654321", "", {}, "06543217", false, ""},
    {"ean13", "400638133393", "", {}, "4006381333931", false, ""},
    {"ean8", "1234567", "", {}, "12345670", false, ""},
    {"ean13+2", "59012341234512", "?text=0", {{"text", "0"}}, "590123412345712", false, "12"},
    {"ean13+5", "59012341234552495", "?text=0", {{"text", "0"}}, "590123412345752495", false,
     "52495"},
    {"codabar", "A40156B", "?ratio=2", {{"ratio", "2"}}, "A40156B", false, ""},
    {"code128", "Hello, 128!", "", {}, "Hello, 128!", false, ""},
    {"ean128", "(01)09501101530003(10)ABC123", "", {},
     "0109501101530003" "10ABC123", true, ""},
    {"gs1-128", "(10)ABC123(01)09501101530003", "", {},
     "10ABC123\x1d" "0109501101530003", true, ""},
    // No decoder here reads POSTNET: the bytes must be the library's.
    {"postnet", "555551237", "", {}, "", false, ""},
};

class EverySymbology : public ::testing::TestWithParam<Symbol> {};

TEST_P(EverySymbology, PngIsTheLibrarysAndBothDecodersReadIt) {
    const Symbol& symbol = GetParam();
    TestServer server({"--quiet"});
    std::string target = "/";  // not "/" + ...: a false overlap warning of GCC 12
    target += PercentEncode(symbol.symbology) + "/" + PercentEncode(symbol.data) + ".png" +
              symbol.query;
    const HttpResponse response = Get(server.Port(), target);
    ASSERT_EQ(response.status, 200) << target << ": " << response.body;
    EXPECT_EQ(response.Header("content-type"), "image/png");
    EXPECT_EQ(response.body, LibraryBytes(symbol.symbology, symbol.data, symbol.options,
                                          label::Format::kPng));
    Grey grey;
    ASSERT_TRUE(DecodePng(response.body, grey));
#if KIVBCD_SERVE_DECODERS
    if (symbol.text.empty()) return;
    const kivbcd::testing::Picture picture{grey.width, grey.height, grey.pixels};
    kivbcd::testing::Decoded expected;
    expected.text = symbol.text;
    expected.gs1 = symbol.gs1;
    expected.addOn = symbol.addOn;
    const kivbcd::testing::DecodeOptions options{.addOns = !symbol.addOn.empty()};
    for (const auto decoder : {kivbcd::testing::Decoder::Zbar, kivbcd::testing::Decoder::Zxing}) {
        EXPECT_TRUE(kivbcd::testing::DecodesTo(decoder, picture, expected, options))
            << kivbcd::testing::DecoderName(decoder);
    }
#endif
}

void PrintTo(const Symbol& symbol, std::ostream* os) { *os << symbol.symbology << " " << symbol.data; }

std::string SymbolName(const ::testing::TestParamInfo<Symbol>& info) {
    std::string name = info.param.symbology;
    for (char& c : name) {
        if (c == '-' || c == '+') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Serve, EverySymbology, ::testing::ValuesIn(kSymbols), SymbolName);

// Spaces, plus signs, slashes and UTF-8 in the data: the server decodes the
// path and passes the text on unchanged, and '+' is itself in a path.
TEST(ServeData, PercentEncodedDataReachesTheLibraryUnchanged) {
    TestServer server({"--quiet"});
    const struct {
        std::string target;
        std::string data;
    } kCases[] = {
        {"/code128/A%20B+C%2FD.png", "A B+C/D"},
        {"/code128/a/b.png", "a/b"},
        {"/code128/%25%3F%23%26.png", "%?#&"},
        {"/code128/caf%C3%A9.png", "caf\xC3\xA9"},
    };
    for (const auto& c : kCases) {
        const HttpResponse response = Get(server.Port(), c.target);
        const std::string expected = LibraryBytes("code128", c.data, {}, label::Format::kPng);
        if (expected.rfind("render: ", 0) == 0) {
            EXPECT_EQ(response.status, 400) << c.target;
            EXPECT_EQ(response.body, expected.substr(8) + "\n") << c.target;
        } else {
            EXPECT_EQ(response.status, 200) << c.target << ": " << response.body;
            EXPECT_EQ(response.body, expected) << c.target;
        }
    }
#if KIVBCD_SERVE_DECODERS
    Grey grey;
    ASSERT_TRUE(DecodePng(Get(server.Port(), "/code128/A%20B+C%2FD.png").body, grey));
    const kivbcd::testing::Picture picture{grey.width, grey.height, grey.pixels};
    EXPECT_TRUE(kivbcd::testing::DecodesTo(kivbcd::testing::Decoder::Zxing, picture,
                                           kivbcd::testing::Expected("", "A B+C/D")));
#endif
}

// The query's names are the tool's options; percent-encoding and '+' for a
// space are read as HTML forms send them, and a later value wins.
TEST(ServeData, QueryOptionsAreTheLibrarysOptions) {
    TestServer server({"--quiet"});
    const std::vector<std::pair<std::string, std::string>> options = {
        {"width-index", "2"}, {"dpi", "300"}, {"height", "120"},
        {"text", "0"},        {"rotate", "90"}, {"bar-reduction", "1"}};
    const std::string expected = LibraryBytes("ean13", "400638133393", options, label::Format::kPng);
    for (const std::string query :
         {"?width-index=2&dpi=300&height=120&text=0&rotate=90&bar-reduction=1",
          "?width%2Dindex=2&&dpi=200&dpi=300&height=120&text=0&rotate=%390&bar-reduction=1&"}) {
        const HttpResponse response = Get(server.Port(), kEan13 + query);
        ASSERT_EQ(response.status, 200) << query << ": " << response.body;
        EXPECT_EQ(response.body, expected) << query;
    }
    EXPECT_NE(Get(server.Port(), kEan13).body, expected);
}

// ---------------------------------------------------------------- formats

// A label outside GS1's table is served with the library's warning in a
// Warning field (299, a lasting one); one inside it without.
TEST(ServeData, TheLabelsWarningsAreWarningFields) {
    TestServer server({"--quiet"});
    const HttpResponse plain = Get(server.Port(), "/ean13/400638133393.png");
    ASSERT_EQ(plain.status, 200);
    EXPECT_EQ(plain.Header("warning"), "");
    const HttpResponse small = Get(server.Port(), "/ean13/400638133393.png?dpi=600");
    ASSERT_EQ(small.status, 200);
    EXPECT_EQ(small.Header("warning").rfind("299 kivbcd \"the module of 3 dots at 600 dpi is "
                                            "0.127 mm, below the 0.264 mm GS1 allows", 0),
              0u) << small.Header("warning");
    EXPECT_EQ(Get(server.Port(), "/ean13/400638133393.png?dpi=600&compliant=1").status, 400);
}

TEST(ServeFormats, EachExtensionGivesItsTypeAndTheLibrarysBytes) {
    TestServer server({"--quiet"});
    const struct {
        const char* extension;
        label::Format format;
        std::string_view start;
    } kCases[] = {
        {"svg", label::Format::kSvg, "<"},
        {"pdf", label::Format::kPdf, "%PDF-"},
        {"pbm", label::Format::kPbm, "P4"},
        {"PNG", label::Format::kPng, "\x89PNG"},
        // The printer jobs, as a label server hands them to a print queue.
        {"zpl", label::Format::kZpl, "^XA"},
        {"epl", label::Format::kEpl, "\nN"},
        {"tspl", label::Format::kTspl, "SIZE "},
        {"escpos", label::Format::kEscPos, "\x1b@"},
    };
    for (const auto& c : kCases) {
        const HttpResponse response =
            Get(server.Port(), std::string("/ean13/400638133393.") + c.extension);
        ASSERT_EQ(response.status, 200) << c.extension << ": " << response.body;
        EXPECT_EQ(response.Header("content-type"), label::MediaType(c.format)) << c.extension;
        EXPECT_EQ(response.body.substr(0, c.start.size()), c.start) << c.extension;
        EXPECT_EQ(response.body, LibraryBytes("ean13", "400638133393", {}, c.format));
        EXPECT_EQ(response.Header("content-length"), std::to_string(response.body.size()));
    }
}

// ---------------------------------------------------------------- refusals

std::string LibraryMessage(const std::string& symbology, const std::string& data,
                           const std::string& option = {}, const std::string& value = {}) {
    label::Options options;
    if (!option.empty()) {
        if (auto error = label::SetOption(options, option, value))
            return label::Describe(*error, label::Spelling::kService) + "\n";
    }
    auto made = label::Render(symbology, data, options);
    return made ? std::string("(rendered)")
                : label::Describe(made.error(), label::Spelling::kService) + "\n";
}

TEST(ServeRefusals, StatusAndOneLineMessage) {
    TestServer server({"--quiet"});
    const struct {
        std::string method;
        std::string target;
        int status;
        std::string body;  // the whole body, or a part of it after '~'
    } kCases[] = {
        // What the label library refuses: 400 with its own message.
        {"GET", "/ean13/12345.png", 400, LibraryMessage("ean13", "12345")},
        {"GET", "/ean13/40063813339A.png", 400, LibraryMessage("ean13", "40063813339A")},
        {"GET", "/ean13/.png", 400, LibraryMessage("ean13", "")},
        {"GET", kEan13 + "?dpi=abc", 400, LibraryMessage("ean13", "400638133393", "dpi", "abc")},
        {"GET", kEan13 + "?rotate=45", 400, LibraryMessage("ean13", "400638133393", "rotate", "45")},
        {"GET", kEan13 + "?colour=red", 400,
         LibraryMessage("ean13", "400638133393", "colour", "red")},
        // A picture over the library's output budget, refused by that one
        // rule before it is drawn.
        {"GET", "/code128/" + std::string(20, 'W') + ".pbm?scale=30&height=1000", 400,
         "~pixels, more than " + std::to_string(label::kMostOutputDots)},
        // Printer options on a picture, refused by the library's one rule.
        {"GET", kEan13 + "?copies=2", 400,
         "copies does not apply to png: it is for printer jobs (zpl, epl, tspl, escpos)\n"},
        {"GET", kEan13 + "?width-index=1&narrow=5", 400,
         "width-index and narrow both set the module; give one\n"},
        // Bytes the library quotes back stay on one line.
        {"GET", kEan13 + "?dp%0Ai=1", 400, "~'dp\\x0Ai'"},
        {"GET", "/code39/ab%ZZ.png", 400, "malformed percent-encoding in the data\n"},
        {"GET", kEan13 + "?dpi=%3", 400, "malformed percent-encoding in the query\n"},
        {"GET", kEan13 + "?=1", 400, "an option without a name in the query\n"},
        // Paths that name nothing.
        {"GET", "/qrcode/400638133393.png", 404, "~unknown symbology 'qrcode'; the symbologies are code39,"},
        {"GET", "/ean13/400638133393.gif", 404, "unknown format 'gif'\n"},
        {"GET", "/ean13/400638133393", 404, "~no format"},
        {"GET", "/favicon.ico", 404, "~no such page"},
        {"GET", "/../../etc/passwd", 404, "~unknown symbology '..';"},
        {"GET", "/%2e%2e/%2e%2e/etc/passwd", 404, "~unknown symbology '..';"},
        {"GET", "/ean13%2F..%2F..%2Fetc/passwd", 404, "~unknown symbology"},
        // Methods.
        {"POST", kEan13, 405, "method not allowed: use GET\n"},
        {"DELETE", "/healthz", 405, "method not allowed: use GET\n"},
        {"OPTIONS", kEan13, 405, "method not allowed: use GET\n"},
        // Sizes: a request line over 4 KiB, header fields over 16 KiB.
        {"GET", "/code128/" + std::string(4100, 'a') + ".png", 414, "~request line too long"},
        {"GET", "/code128/" + std::string(3900, 'a') + ".png", 400,
         LibraryMessage("code128", std::string(3900, 'a'))},
    };
    for (const auto& c : kCases) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest(c.target, {}, c.method)));
        const HttpResponse response = connection.Read();
        const std::string what = c.method + " " + c.target.substr(0, 60);
        EXPECT_EQ(response.status, c.status) << what << ": " << response.body;
        if (c.body[0] == '~') {
            EXPECT_NE(response.body.find(c.body.substr(1)), std::string::npos) << what;
        } else {
            EXPECT_EQ(response.body, c.body) << what;
        }
        EXPECT_EQ(response.Header("content-type"), "text/plain; charset=utf-8") << what;
        EXPECT_EQ(response.body.find('\n'), response.body.size() - 1) << what << ": one line";
        if (c.status == 405) {
            EXPECT_EQ(response.Header("allow"), "GET, HEAD");
        }
    }
    const HttpResponse big = Get(server.Port(), kEan13, "X-Big: " + std::string(17000, 'b') + "\r\n");
    EXPECT_EQ(big.status, 431);
    std::string many;
    for (int i = 0; i < 400; ++i) many += "X-Field-" + std::to_string(i) + ": " + std::string(40, 'v') + "\r\n";
    EXPECT_EQ(Get(server.Port(), kEan13, many).status, 431);
    EXPECT_EQ(Get(server.Port(), kEan13, "X-Fine: " + std::string(15000, 'b') + "\r\n").status, 200);

    // A body is read past (a small one) or refused (over 16 KiB).
    Connection small(server.Port());
    ASSERT_TRUE(small.Send(GetRequest("/healthz", "Content-Length: 5\r\n") + "hello" +
                           GetRequest("/healthz")));
    EXPECT_EQ(small.Read().body, "ok\n");
    EXPECT_EQ(small.Read().body, "ok\n");
    Connection large(server.Port());
    ASSERT_TRUE(large.Send(GetRequest("/healthz", "Content-Length: 20000\r\n", "POST")));
    const HttpResponse refused = large.Read();
    EXPECT_EQ(refused.status, 413);
    EXPECT_EQ(refused.body, "request body too large\n");
}

// ---------------------------------------------------------------- caching

TEST(ServeCaching, StrongTagImmutableAnd304) {
    TestServer server({"--quiet"});
    const HttpResponse first = Get(server.Port(), kEan13);
    ASSERT_EQ(first.status, 200);
    const std::string tag = first.Header("etag");
    ASSERT_EQ(tag.size(), 18u);
    EXPECT_EQ(tag.front(), '"');
    EXPECT_EQ(first.Header("cache-control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(Get(server.Port(), kEan13).Header("etag"), tag);
    EXPECT_NE(Get(server.Port(), kEan13 + "?dpi=300").Header("etag"), tag);

    for (const std::string& held : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
        Connection connection(server.Port());
        ASSERT_TRUE(connection.Send(GetRequest(kEan13, "If-None-Match: " + held + "\r\n")));
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, 304) << held;
        EXPECT_EQ(response.Header("etag"), tag);
        EXPECT_EQ(response.Header("cache-control"), "public, max-age=31536000, immutable");
        // Nothing follows the header: the next answer on the connection is whole.
        ASSERT_TRUE(connection.Send(GetRequest("/healthz")));
        EXPECT_EQ(connection.Read().body, "ok\n");
    }
    EXPECT_EQ(Get(server.Port(), kEan13, "If-None-Match: \"0000000000000000\"\r\n").status, 200);
    // An invalid request is refused whatever tag the client holds.
    EXPECT_EQ(Get(server.Port(), "/ean13/1.png", "If-None-Match: *\r\n").status, 400);
}

TEST(ServeCaching, HeadGivesTheHeaderAlone) {
    TestServer server({"--quiet"});
    const HttpResponse get = Get(server.Port(), kEan13);
    Connection connection(server.Port());
    ASSERT_TRUE(connection.Send(GetRequest(kEan13, {}, "HEAD")));
    const HttpResponse head = connection.Read(true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.Header("content-length"), std::to_string(get.body.size()));
    EXPECT_EQ(head.Header("etag"), get.Header("etag"));
    ASSERT_TRUE(connection.Send(GetRequest("/healthz")));
    EXPECT_EQ(connection.Read().body, "ok\n");
}

// ---------------------------------------------------------------- connections

TEST(ServeConnections, KeepAliveAndPipelinedRequestsInOrder) {
    TestServer server({"--quiet"});
    const std::string targets[] = {kEan13, "/code128/Hello.svg", "/healthz", "/nope/1.png",
                                   kEan13 + "?dpi=300"};
    std::vector<HttpResponse> single;
    for (const auto& target : targets) single.push_back(Get(server.Port(), target));

    Connection connection(server.Port());
    for (int round = 0; round < 50; ++round) {
        ASSERT_TRUE(connection.Send(GetRequest(kEan13)));
        const HttpResponse response = connection.Read();
        ASSERT_EQ(response.status, 200);
        ASSERT_EQ(response.body, single[0].body);
    }
    std::string all;
    for (const auto& target : targets) all += GetRequest(target);
    ASSERT_TRUE(connection.Send(all));
    for (size_t i = 0; i < std::size(targets); ++i) {
        const HttpResponse response = connection.Read();
        EXPECT_EQ(response.status, single[i].status) << targets[i];
        EXPECT_EQ(response.body, single[i].body) << targets[i];
    }
    // HTTP/1.0 and "Connection: close": the server closes after the answer.
    ASSERT_TRUE(connection.Send(GetRequest("/healthz", "Connection: close\r\n")));
    const HttpResponse last = connection.Read();
    EXPECT_EQ(last.status, 200);
    EXPECT_EQ(last.Header("connection"), "close");
    EXPECT_TRUE(connection.ClosedByServer(std::chrono::seconds(5)));

    Connection old(server.Port());
    ASSERT_TRUE(old.Send("GET /healthz HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(old.Read().body, "ok\n");
    EXPECT_TRUE(old.ClosedByServer(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace kivbcd::serve::testing
