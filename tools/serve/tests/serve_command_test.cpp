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

// One line a request on standard error: method, target, status, body bytes,
// microseconds; bytes of the target outside printable ASCII escaped.
TEST(ServeCommand, AccessLogLinePerRequestUnlessQuiet) {
    std::string log;
    {
        TestServer server;
        const HttpResponse picture = Get(server.Port(), "/ean13/400638133393.png?dpi=300");
        Get(server.Port(), "/ean13/1.png");
        Get(server.Port(), "/caf%C3%A9/\xC3\xA9.png");
        EXPECT_EQ(server.Terminate(), 0);
        log = server.Log();
        EXPECT_TRUE(std::regex_search(
            log, std::regex("\nGET /ean13/400638133393\\.png\\?dpi=300 200 " +
                            std::to_string(picture.body.size()) + " [0-9]+\n")))
            << log;
        EXPECT_TRUE(std::regex_search(log, std::regex("\nGET /ean13/1\\.png 400 [0-9]+ [0-9]+\n")))
            << log;
        // Raw bytes of the target escaped; its percent-encoding left as sent.
        EXPECT_NE(log.find("\nGET /caf%C3%A9/\\xC3\\xA9.png 404 "), std::string::npos) << log;
    }
    TestServer quiet({"--quiet"});
    Get(quiet.Port(), "/healthz");
    EXPECT_EQ(quiet.Terminate(), 0);
    EXPECT_EQ(quiet.Log().find("GET"), std::string::npos) << quiet.Log();
}

}  // namespace
}  // namespace kivbcd::serve::testing
