// The contract cases (tests/contract/cases.tsv) as the C++ tests of the
// tool and the service read them, and the label library's own verdict on
// each, which every front end must give.
#pragma once

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kivbcd/label.h"

namespace kivbcd::contract {

struct Case {
    int line = 0;
    std::string symbology;
    std::string data;
    std::vector<std::pair<std::string, std::string>> options;  // table name, value as text
    std::string format;
    bool ok = false;
    std::string kind;    // "data", "option", "output"; "-" for ok
    std::string option;  // the table name, "-" for none
    int position = 0;

    bool HasNul() const {
        if (data.find('\0') != std::string::npos) return true;
        for (const auto& [name, value] : options)
            if (value.find('\0') != std::string::npos) return true;
        return false;
    }
    // "line 12: ean13 400638133393 width-index=1;narrow=5 png"
    std::string Name() const {
        std::string name = "line " + std::to_string(line) + ": " + symbology + " " + data;
        for (const auto& [n, v] : options) name += " " + n + "=" + v;
        return name + " " + format;
    }
};

// \\ a backslash, \t a tab, \n a newline, \0 a NUL, \xHH the byte HH.
inline std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == '\\') out += '\\';
        else if (c == 't') out += '\t';
        else if (c == 'n') out += '\n';
        else if (c == '0') out += '\0';
        else if (c == 'x' && i + 2 < text.size() + 0) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += '\\';
            out += c;
        }
    }
    return out;
}

inline std::vector<std::string> SplitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

inline std::vector<Case> ReadCases(const char* path = KIVBCD_CONTRACT_CASES) {
    std::ifstream in(path);
    std::vector<Case> cases;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = SplitOn(line, '\t');
        if (f.size() != 8) {
            std::fprintf(stderr, "%s:%d: %zu columns, not 8\n", path, number, f.size());
            continue;
        }
        Case c;
        c.line = number;
        c.symbology = f[0];
        c.data = Unescape(f[1]);
        if (f[2] != "-")
            for (const std::string& pair : SplitOn(f[2], ';')) {
                const size_t eq = pair.find('=');
                c.options.emplace_back(pair.substr(0, eq), Unescape(pair.substr(eq + 1)));
            }
        c.format = f[3];
        c.ok = f[4] == "ok";
        c.kind = f[5];
        c.option = f[6];
        c.position = std::stoi(f[7]);
        cases.push_back(std::move(c));
    }
    return cases;
}

// What the label library makes of a case: the bytes, or the error.
struct Verdict {
    std::optional<label::Error> error;
    label::Bytes bytes;
};

inline Verdict LibraryVerdict(const Case& c) {
    label::Options options;
    for (const auto& [name, value] : c.options)
        if (auto error = label::SetOption(options, name, value)) return {error, {}};
    const auto made = label::Render(c.symbology, c.data, options);
    if (!made) return {made.error(), {}};
    const auto format = label::FormatFromName(c.format);
    if (!format) return {label::Error{label::ErrorKind::kOption, "unknown format", 0}, {}};
    auto bytes = label::Write(made.value(), *format);
    if (!bytes) return {bytes.error(), {}};
    return {std::nullopt, std::move(bytes).value()};
}

inline const char* KindName(label::ErrorKind kind) {
    switch (kind) {
        case label::ErrorKind::kData: return "data";
        case label::ErrorKind::kOption: return "option";
        default: return "output";
    }
}

}  // namespace kivbcd::contract
