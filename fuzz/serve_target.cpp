// The request target of `kivbcd serve` from any bytes: split at '?', the
// path read as /SYMBOLOGY/DATA.EXT and percent-decoded, the query's options
// set through the label library. Whatever the bytes, a target is either a
// picture request or a refusal of 400 or 404 with a one-line message (and,
// for a picture request, its fault), and decoding a byte-by-byte
// percent-encoding gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_util.h"
#include "target.h"

using kivbcd::fuzz::Require;
using kivbcd::serve::PercentDecode;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto parts = kivbcd::serve::SplitTarget(target);
    Require(parts.path.size() + parts.query.size() + (parts.path.size() < size) == size,
            "the target splits into path '?' query");

    const auto parsed = kivbcd::serve::ParseSymbolTarget(parts.path, parts.query);
    if (const auto* refusal = std::get_if<kivbcd::serve::Refusal>(&parsed)) {
        Require(refusal->status == 400 || refusal->status == 404, "a refusal is 400 or 404");
        Require(!refusal->message.empty() && refusal->message.find('\n') == std::string::npos,
                "a refusal's message is one line");
        // A path of a symbology and a file asks for a picture: its refusal
        // says what it is about, by an entry of the option table.
        const bool picture = parts.path.size() > 1 && parts.path[0] == '/' &&
                             parts.path.find('/', 1) != std::string_view::npos;
        Require(refusal->fault.has_value() == picture, "a picture request's refusal has its fault");
        if (refusal->fault && refusal->fault->option != nullptr) {
            const auto table = kivbcd::label::OptionTable();
            Require(refusal->fault->option >= table.data() &&
                        refusal->fault->option < table.data() + table.size(),
                    "a fault's option is an entry of the option table");
        }
        if (refusal->fault) Require(refusal->fault->position >= 0, "a position counts from 1");
    } else {
        const auto& request = std::get<kivbcd::serve::SymbolRequest>(parsed);
        Require(request.symbology != nullptr, "a picture request names its symbology");
        Require(request.data.size() < size, "the data is shorter than the target");
    }

    // Every byte as %XX, in both cases of hex digit: the bytes come back.
    static constexpr char kHex[] = "0123456789abcdef0123456789ABCDEF";
    std::string encoded;
    for (size_t i = 0; i < size; ++i) {
        const int half = (i & 1) * 16;
        encoded += '%';
        encoded += kHex[half + (data[i] >> 4)];
        encoded += kHex[half + (data[i] & 15)];
    }
    const auto decoded = PercentDecode(encoded, true);
    Require(decoded && *decoded == target, "percent-decoding undoes percent-encoding");
    const auto plain = PercentDecode(target, false);
    Require(!plain || plain->size() <= size, "decoding never lengthens");
    return 0;
}
