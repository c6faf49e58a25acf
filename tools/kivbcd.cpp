// kivbcd: renders a barcode with the library and shows or writes its row.
//
//   kivbcd SYMBOLOGY DATA [--width-index N] [--ratio 5:2|2:1|3:1] [--check]
//          [--height DOTS] [-o FILE.pbm]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kivbcd.h"

namespace {

struct Symbology {
    const char* name;
    int protocol;
};

constexpr Symbology kSymbologies[] = {
    {"code39", BCD_CODE39},
};

constexpr const char* kUsage =
    "usage: kivbcd SYMBOLOGY DATA [--width-index N] [--ratio 5:2|2:1|3:1] [--check] "
    "[--height DOTS] [-o FILE.pbm]";

int Fail(const std::string& message) {
    std::fprintf(stderr, "kivbcd: %s\n", message.c_str());
    return 2;
}

bool ParseInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

bool Dark(const BcdBarcode& r, int k) { return ((r.image[k / 8] >> (k % 8)) & 1) != 0; }

void PrintPreview(const BcdBarcode& r) {
    // Two dots per character cell keeps the preview within a terminal.
    std::string line;
    for (int k = 0; k < r.symbolWidth; k += 2) {
        const bool left = Dark(r, k);
        const bool right = k + 1 < r.symbolWidth && Dark(r, k + 1);
        line += left && right ? "\u2588" : left ? "\u258c" : right ? "\u2590" : " ";
    }
    for (int i = 0; i < 4; ++i) std::printf("%s\n", line.c_str());
    std::printf("%.*s\n", r.textLength, reinterpret_cast<const char*>(r.text));
}

bool WritePbm(const BcdBarcode& r, const std::string& path, int height) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const int width = r.symbolWidth;
    std::fprintf(f, "P4\n%d %d\n", width, height);
    std::string row(static_cast<size_t>((width + 7) / 8), '\0');
    for (int k = 0; k < width; ++k)
        if (Dark(r, k)) row[static_cast<size_t>(k / 8)] |= static_cast<char>(0x80 >> (k % 8));
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Fail(std::string("missing arguments\n") + kUsage);
    const Symbology* symbology = nullptr;
    for (const auto& s : kSymbologies)
        if (std::strcmp(argv[1], s.name) == 0) symbology = &s;
    if (symbology == nullptr) return Fail(std::string("unknown symbology '") + argv[1] + "'");

    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = static_cast<int16_t>(symbology->protocol);
    r.ratio = 3;
    const std::string data = argv[2];
    if (data.empty() || data.size() > sizeof r.data) return Fail("data must be 1 to 92 characters");
    std::memcpy(r.data, data.data(), data.size());
    r.length = static_cast<int16_t>(data.size());

    std::string output;
    int height = 60;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        int value = 0;
        if (option == "--check") {
            r.checkDigit = 1;
        } else if (option == "--width-index" && hasValue) {
            if (!ParseInt(argv[++i], 0, 200, value)) return Fail("--width-index takes 0 to 200");
            r.widthIndex = static_cast<int16_t>(value);
        } else if (option == "--ratio" && hasValue) {
            const std::string ratio = argv[++i];
            if (ratio == "5:2") r.ratio = 1;
            else if (ratio == "2:1") r.ratio = 2;
            else if (ratio == "3:1") r.ratio = 3;
            else return Fail("--ratio takes 5:2, 2:1 or 3:1");
        } else if (option == "--height" && hasValue) {
            if (!ParseInt(argv[++i], 1, 10000, height)) return Fail("--height takes 1 to 10000");
        } else if (option == "-o" && hasValue) {
            output = argv[++i];
        } else {
            return Fail("bad option '" + option + "'\n" + kUsage);
        }
    }

    if (Bcd_GetBarcode(&r) != 1) {
        std::fprintf(stderr, "kivbcd: %s cannot draw '%s' at this width\n", symbology->name,
                     data.c_str());
        return 1;
    }
    if (output.empty()) {
        PrintPreview(r);
        return 0;
    }
    if (output.size() < 4 || output.compare(output.size() - 4, 4, ".pbm") != 0)
        return Fail("output file must end in .pbm");
    if (!WritePbm(r, output, height)) return Fail("cannot write '" + output + "'");
    return 0;
}
