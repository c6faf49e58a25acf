// The contract cases (tests/contract/cases.tsv) through `kivbcd serve`: a
// refused row is 400 (404 for a symbology or format the library does not
// know) with the row's kind, option and position in its Kivbcd-Error-*
// fields, an accepted one 200 with the label library's very bytes and none
// of those fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"
#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

using kivbcd::contract::Case;


TEST(Contract, TheServiceAgrees) {
    const std::vector<Case> cases = kivbcd::contract::ReadCases();
    ASSERT_GT(cases.size(), 100u);
    TestServer server({"--quiet"});
    for (const Case& c : cases) {
        std::string target = "/";
        target += PercentEncode(c.symbology);
        target += '/';
        target += PercentEncode(c.data);
        target += '.';
        target += c.format;
        for (size_t i = 0; i < c.options.size(); ++i) {
            target += i == 0 ? '?' : '&';
            target += c.options[i].first;
            target += '=';
            target += PercentEncode(c.options[i].second);
        }
        const HttpResponse response = Get(server.Port(), target);
        // A path that names no symbology or format is not found.
        const bool unknown = kivbcd::label::FindSymbology(c.symbology) == nullptr ||
                             !kivbcd::label::FormatFromName(c.format);
        EXPECT_EQ(response.status, c.ok ? 200 : unknown ? 404 : 400)
            << c.Name() << ": " << response.body;
        // Kind always on a refusal; option and position only where there is one.
        EXPECT_EQ(response.Header("kivbcd-error-kind"), c.ok ? "" : c.kind)
            << c.Name() << ": " << response.body;
        EXPECT_EQ(response.Header("kivbcd-error-option"), c.option == "-" ? "" : c.option)
            << c.Name() << ": " << response.body;
        EXPECT_EQ(response.Header("kivbcd-error-position"),
                  c.position == 0 ? "" : std::to_string(c.position))
            << c.Name() << ": " << response.body;
        if (!c.ok) continue;
        const auto verdict = kivbcd::contract::LibraryVerdict(c);
        EXPECT_EQ(response.body, std::string(verdict.bytes.begin(), verdict.bytes.end())) << c.Name();
    }
}

// The service's own refusals of a picture request say what they are about
// as the library's do; answers that refuse no picture request say nothing.
TEST(Contract, TheServicesOwnRefusalsCarryTheirFault) {
    // 16 MiB for answers in flight: a job of 3000 copies (35 MB to make,
    // inside the library's budget) is this server's refusal of its size.
    TestServer server({"--quiet", "--answer-memory", "16", "--cors", "https://shop.example"});
    const std::string ean13 = "/ean13/400638133393.png";
    const struct {
        std::string target;
        int status;
        const char* kind;  // "" for none
        const char* option;
        const char* position;
    } kCases[] = {
        {"/code39/ab%ZZ.png", 400, "data", "", ""},
        {ean13 + "?dpi=%3", 400, "option", "dpi", ""},
        {ean13 + "?d%ZZ=1", 400, "option", "", ""},
        {ean13 + "?=1", 400, "option", "", ""},
        {"/%ZZ/1.png", 400, "option", "", ""},
        {"/ean13/400638133393", 404, "option", "", ""},
        {"/code128/AB.escpos?copies=3000", 400, "output", "", ""},
        {"/code128/AB.escpos?copies=1000", 200, "", "", ""},
        {"/favicon.ico", 404, "", "", ""},
        {"/healthz", 200, "", "", ""},
    };
    for (const auto& c : kCases) {
        const HttpResponse response = Get(server.Port(), c.target);
        EXPECT_EQ(response.status, c.status) << c.target << ": " << response.body;
        EXPECT_EQ(response.Header("kivbcd-error-kind"), c.kind) << c.target;
        EXPECT_EQ(response.Header("kivbcd-error-option"), c.option) << c.target;
        EXPECT_EQ(response.Header("kivbcd-error-position"), c.position) << c.target;
    }
    // A page's script may read them (and the tag), and a HEAD gets them too.
    Connection head(server.Port());
    ASSERT_TRUE(head.Send(GetRequest("/ean13/40a0638133393.png", {}, "HEAD")));
    const HttpResponse refused = head.Read(true);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.Header("kivbcd-error-kind"), "data");
    EXPECT_EQ(refused.Header("kivbcd-error-position"), "3");
    EXPECT_EQ(refused.Header("access-control-expose-headers"),
              "ETag, Kivbcd-Error-Kind, Kivbcd-Error-Option, Kivbcd-Error-Position");
}

// The page at "/" lists the options from the library's table.
TEST(Contract, TheServicesPageNamesEveryOption) {
    TestServer server({"--quiet"});
    const HttpResponse response = Get(server.Port(), "/");
    ASSERT_EQ(response.status, 200);
    for (const kivbcd::label::OptionInfo& o : kivbcd::label::OptionTable())
        EXPECT_NE(response.body.find(std::string(o.name) + (&o == &kivbcd::label::OptionTable().back() ? "." : ",")),
                  std::string::npos)
            << o.name;
}

}  // namespace
}  // namespace kivbcd::serve::testing
