// The contract cases (tests/contract/cases.tsv) through `kivbcd serve`: a
// refused row is 400 (404 for a symbology or format the library does not
// know), an accepted one 200 with the label library's very bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cases.h"
#include "serve_test_util.h"

namespace kivbcd::serve::testing {
namespace {

using kivbcd::contract::Case;

// Every byte but the unreserved ones percent-encoded, NUL among them.
std::string Encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

TEST(Contract, TheServiceAgrees) {
    const std::vector<Case> cases = kivbcd::contract::ReadCases();
    ASSERT_GT(cases.size(), 100u);
    TestServer server({"--quiet"});
    for (const Case& c : cases) {
        std::string target = "/";
        target += Encoded(c.symbology);
        target += '/';
        target += Encoded(c.data);
        target += '.';
        target += c.format;
        for (size_t i = 0; i < c.options.size(); ++i) {
            target += i == 0 ? '?' : '&';
            target += c.options[i].first;
            target += '=';
            target += Encoded(c.options[i].second);
        }
        const HttpResponse response = Get(server.Port(), target);
        // A path that names no symbology or format is not found.
        const bool unknown = kivbcd::label::FindSymbology(c.symbology) == nullptr ||
                             !kivbcd::label::FormatFromName(c.format);
        EXPECT_EQ(response.status, c.ok ? 200 : unknown ? 404 : 400)
            << c.Name() << ": " << response.body;
        if (!c.ok) continue;
        const auto verdict = kivbcd::contract::LibraryVerdict(c);
        EXPECT_EQ(response.body, std::string(verdict.bytes.begin(), verdict.bytes.end())) << c.Name();
    }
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
