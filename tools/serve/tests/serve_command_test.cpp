// The command around the server: its options, the web page's files read
// once at start, CORS, the access log, the exit statuses.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

namespace fs = std::filesystem;

// The exit status of `kivbcd serve ARGS`, its standard error into `err`.
int RunServe(const std::string& args, std::string& err) {
    const std::string errPath = fs::temp_directory_path() / ("kivbcd-serve-err-" +
                                                             std::to_string(::getpid()));
    const std::string command =
        std::string(KIVBCD_TOOL_PATH) + " serve " + args + " </dev/null >/dev/null 2>" + errPath;
    const int status = std::system(command.c_str());
    std::ifstream in(errPath);
    err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    fs::remove(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServeCommand, UsageErrorsExit2AndListenFailuresExit1) {
    const struct {
        std::string args;
        int status;
        std::string message;
    } kCases[] = {
        {"--threads 0", 2, "--threads takes 1 to 1024"},
        {"--threads many", 2, "--threads takes 1 to 1024"},
        {"--max-connections 0", 2, "--max-connections takes"},
        {"--timeout -1", 2, "--timeout takes"},
        {"--listen 8080", 2, "--listen takes ADDR:PORT, not '8080'"},
        {"--listen 127.0.0.1:65536", 2, "--listen takes ADDR:PORT"},
        {"--cors", 2, "option '--cors' needs a value"},
        {"--verbose", 2, "unknown option '--verbose'"},
        {"--log-format xml", 2, "--log-format takes combined or json, not 'xml'"},
        {"--max-connections-per-client 0", 2, "--max-connections-per-client takes 1 to"},
        {"--render-threads 1", 2, "--render-threads takes 2 to 1024"},
        {"--queue 0", 2, "--queue takes 1 to"},
        {"--answer-memory 15", 2, "--answer-memory takes 16 to"},
        {"--listen 127.0.0.1:0 --trusted-proxy proxy.example", 1,
         "--trusted-proxy proxy.example: not an IP address"},
        {"--listen nowhere:8080", 1, "cannot listen on nowhere:8080: not an IP address"},
        {"--listen 127.0.0.1:0 --web /nonexistent/web", 1, "/nonexistent/web"},
    };
    for (const auto& c : kCases) {
        std::string err;
        EXPECT_EQ(RunServe(c.args, err), c.status) << c.args;
        EXPECT_NE(err.find("kivbcd serve: " + c.message), std::string::npos) << c.args << ": " << err;
    }
    TestServer server({"--quiet"});
    std::string err;
    EXPECT_EQ(RunServe("--listen 127.0.0.1:" + std::to_string(server.Port()), err), 1);
    EXPECT_NE(err.find("cannot listen on 127.0.0.1:" + std::to_string(server.Port())),
              std::string::npos) << err;
    std::string help;
    EXPECT_EQ(RunServe("--help", help), 0);
}

// The web page's files are read once at start: what happens to the folder
// afterwards changes nothing, and no path reaches beyond the files read.
TEST(ServeCommand, WebFilesReadOnceAtStart) {
    const fs::path dir = fs::temp_directory_path() / ("kivbcd-web-" + std::to_string(::getpid()));
    fs::create_directories(dir / "lib");
    const auto put = [&](const fs::path& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
    };
    put("index.html", "<!doctype html><title>kivbcd</title>\n");
    put("app.mjs", "export const x = 1;\n");
    put("lib/kivbcd.wasm", std::string("\0asm\1\0\0\0", 8));
    put(".secret.html", "hidden\n");
    put("notes.md", "not a page type\n");

    TestServer server({"--quiet", "--web", dir.string()});
    put("index.html", "changed on disk\n");
    put("late.html", "added after start\n");

    const struct {
        std::string target;
        int status;
        std::string type;
        std::string body;
    } kCases[] = {
        {"/", 200, "text/html; charset=utf-8", "<!doctype html><title>kivbcd</title>\n"},
        {"/index.html", 200, "text/html; charset=utf-8", "<!doctype html><title>kivbcd</title>\n"},
        {"/app.mjs", 200, "text/javascript; charset=utf-8", "export const x = 1;\n"},
        {"/lib/kivbcd.wasm", 200, "application/wasm", std::string("\0asm\1\0\0\0", 8)},
        {"/late.html", 404, "", ""},
        {"/.secret.html", 404, "", ""},
        {"/notes.md", 404, "", ""},
        {"/lib/../app.mjs", 404, "", ""},
        {"/lib/%2e%2e/app.mjs", 404, "", ""},
        {"/./app.mjs", 404, "", ""},
    };
    for (const auto& c : kCases) {
        const HttpResponse response = Get(server.Port(), c.target);
        EXPECT_EQ(response.status, c.status) << c.target;
        if (c.status != 200) continue;
        EXPECT_EQ(response.Header("content-type"), c.type) << c.target;
        EXPECT_EQ(response.body, c.body) << c.target;
        EXPECT_EQ(response.Header("cache-control"), "no-cache") << c.target;
        const HttpResponse again =
            Get(server.Port(), c.target, "If-None-Match: " + response.Header("etag") + "\r\n");
        EXPECT_EQ(again.status, 304) << c.target;
    }
    fs::remove_all(dir);
    EXPECT_EQ(Get(server.Port(), "/app.mjs").status, 200);
    // Without a page the root explains the URLs.
    TestServer bare({"--quiet"});
    const HttpResponse usage = Get(bare.Port(), "/");
    EXPECT_EQ(usage.status, 200);
    EXPECT_NE(usage.body.find("/SYMBOLOGY/DATA.EXT"), std::string::npos);
}

TEST(ServeCommand, CorsOriginOnEveryAnswer) {
    TestServer server({"--quiet", "--cors", "https://shop.example"});
    for (const std::string target : {"/ean13/400638133393.svg", "/ean13/1.png", "/healthz"}) {
        EXPECT_EQ(Get(server.Port(), target).Header("access-control-allow-origin"),
                  "https://shop.example") << target;
    }
    Connection connection(server.Port());
    ASSERT_TRUE(connection.Send(GetRequest("/ean13/400638133393.png", {}, "OPTIONS")));
    const HttpResponse preflight = connection.Read();
    EXPECT_EQ(preflight.status, 204);
    EXPECT_EQ(preflight.Header("access-control-allow-methods"), "GET, HEAD");
    TestServer plain({"--quiet"});
    EXPECT_EQ(Get(plain.Port(), "/healthz").Header("access-control-allow-origin"), "");
}

// One line a request on standard error in the combined log format (the
// format of Apache's and nginx's access logs): client, time, request line,
// status, body bytes, referer, user agent, and the microseconds; bytes of
// the request outside printable ASCII escaped. Requests refused before they
// were read whole keep what there is of their request line.
TEST(ServeCommand, AccessLogLinePerRequestUnlessQuiet) {
    std::string log;
    {
        TestServer server;
        const HttpResponse picture = Get(server.Port(), "/ean13/400638133393.png?dpi=300",
                                         "Referer: https://shop.example/\r\nUser-Agent: t\"1\r\n");
        Get(server.Port(), "/ean13/1.png");
        Get(server.Port(), "/caf%C3%A9/\xC3\xA9.png");
        Get(server.Port(), "/code128/" + std::string(5000, 'a') + ".png");
        Connection garbage(server.Port());
        ASSERT_TRUE(garbage.Send("G\x01T /x HTTP/1.1\r\n\r\n"));
        EXPECT_EQ(garbage.Read().status, 400);
        EXPECT_EQ(server.Terminate(), 0);
        log = server.Log();
        const std::string time = R"(\[[0-9]{2}/[A-Z][a-z]{2}/[0-9]{4}:[0-9]{2}:[0-9]{2}:[0-9]{2} \+0000\])";
        EXPECT_TRUE(std::regex_search(
            log, std::regex("\n127\\.0\\.0\\.1 - - " + time +
                            " \"GET /ean13/400638133393\\.png\\?dpi=300 HTTP/1\\.1\" 200 " +
                            std::to_string(picture.body.size()) +
                            " \"https://shop\\.example/\" \"t\\\\x221\" [0-9]+\n")))
            << log;
        EXPECT_TRUE(std::regex_search(
            log, std::regex("\n127\\.0\\.0\\.1 - - " + time +
                            " \"GET /ean13/1\\.png HTTP/1\\.1\" 400 [0-9]+ \"-\" \"-\" [0-9]+\n")))
            << log;
        // Raw bytes of the target escaped; its percent-encoding left as sent.
        EXPECT_NE(log.find("\"GET /caf%C3%A9/\\xc3\\xa9.png HTTP/1.1\" 404 "), std::string::npos) << log;
        // Refused unread: the request line as far as it came, cut at 1 KiB.
        EXPECT_NE(log.find("\"GET /code128/" + std::string(1024 - 13, 'a') + "...\" 414 "),
                  std::string::npos) << log;
        EXPECT_NE(log.find("\"G\\x01T /x HTTP/1.1\" 400 "), std::string::npos) << log;
    }
    TestServer quiet({"--quiet"});
    Get(quiet.Port(), "/healthz");
    EXPECT_EQ(quiet.Terminate(), 0);
    EXPECT_EQ(quiet.Log().find("GET"), std::string::npos) << quiet.Log();
}

// The same fields as one JSON object a line, valid whatever bytes came.
TEST(ServeCommand, AccessLogAsJson) {
    TestServer server({"--log-format", "json"});
    Get(server.Port(), "/healthz?\xC3\xA9\"", "User-Agent: a\\b\r\n");
    EXPECT_EQ(server.Terminate(), 0);
    EXPECT_TRUE(std::regex_search(
        server.Log(),
        std::regex(R"(\n\{"time":"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z","client":"127\.0\.0\.1",)"
                   R"("request":"GET /healthz\?\\u00c3\\u00a9\\" HTTP/1\.1","status":200,"bytes":3,)"
                   R"("referer":"","user_agent":"a\\\\b","micros":[0-9]+\}\n)")))
        << server.Log();
}

}  // namespace
}  // namespace kivbcd::serve::testing
