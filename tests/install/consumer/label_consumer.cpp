// A C++ program over the installed label library: renders EAN-13
// 4006381333931 as a label, writes it as PBM in memory and prints the
// library's version. Exits with 1 when the file does not hold the label.
#include <kivbcd.h>
#include <kivbcd/label.h>

#include <cstdio>
#include <cstring>
#include <string>

int main() {
    namespace label = kivbcd::label;
    const auto rendered = label::Render("ean13", "400638133393", label::Options{});
    if (!rendered) {
        std::fprintf(stderr, "Render: %s\n", rendered.error().message.c_str());
        return 1;
    }
    const label::Label& ean13 = rendered.value();
    const auto pbm = label::Write(ean13, label::Format::kPbm);
    if (!pbm) {
        std::fprintf(stderr, "Write: %s\n", pbm.error().message.c_str());
        return 1;
    }
    // A binary PBM: "P4", the size, then the rows of the label's bitmap.
    const std::string header =
        "P4\n" + std::to_string(ean13.Width()) + " " + std::to_string(ean13.Height()) + "\n";
    std::string digits;  // the printed line groups the digits
    for (const char c : ean13.text) {
        if (c != ' ') digits += c;
    }
    const auto& bits = ean13.bitmap.bits;
    const auto& file = pbm.value();
    if (digits != "4006381333931" || file.size() != header.size() + bits.size() ||
        std::memcmp(file.data(), header.data(), header.size()) != 0 ||
        std::memcmp(file.data() + header.size(), bits.data(), bits.size()) != 0) {
        std::fprintf(stderr, "the PBM file is not the %dx%d label of %s\n", ean13.Width(),
                     ean13.Height(), ean13.text.c_str());
        return 1;
    }
    std::printf("%s\n", label::Version());
    return 0;
}
