// Data that each symbology takes, drawn at random, for the tests that run
// over random labels of every symbology.
#pragma once

#include <random>
#include <string>
#include <vector>

namespace kivbcd::label {

// Data that each symbology takes, drawn at random.
inline std::string RandomData(const std::string& name, std::mt19937& rng) {
    auto pick = [&](const char* from, size_t n) {
        std::string s;
        const size_t size = std::char_traits<char>::length(from);
        for (size_t i = 0; i < n; ++i) s += from[rng() % size];
        return s;
    };
    const char* digits = "0123456789";
    auto join = [](std::string a, const std::string& b) { return a.append(b); };
    auto between = [&](size_t low, size_t high) { return low + rng() % (high - low + 1); };
    if (name == "code39") return pick("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%", between(1, 20));
    if (name == "itf") return pick(digits, 2 * between(1, 10));
    if (name == "itf-sum") return pick(digits, 2 * between(1, 7) + 1);
    if (name == "upca") return pick(digits, 11);
    if (name == "upca+2" || name == "upca+5") return pick(digits, name == "upca+2" ? 13 : 16);
    // Where a label takes two picks, each is a statement of its own, in the
    // order GCC made them as arguments (the last first): compilers order
    // arguments as they like, and clang drew other labels than the fixture's.
    if (name == "upce+2" || name == "upce+5") {
        const std::string addOn = pick(digits, name == "upce+2" ? 2 : 5);
        const std::string six = pick(digits, 6);
        return join(join("0", six), addOn);
    }
    if (name == "upce") return join("0", pick(digits, 6));
    if (name == "ean13" || name == "ean13+2" || name == "ean13+5")
        return pick(digits, name == "ean13" ? 12 : name == "ean13+2" ? 14 : 17);
    if (name == "ean8") return pick(digits, 7);
    if (name == "isbn") {  // an ISBN-10 of nine digits and its check character
        const std::string nine = pick(digits, 9);
        int sum = 0;
        for (int i = 0; i < 9; ++i) sum += (10 - i) * (nine[size_t(i)] - '0');
        const int check = (11 - sum % 11) % 11;
        return join(nine, check == 10 ? "X" : std::string(1, char('0' + check)));
    }
    if (name == "codabar") {
        const std::string stop = pick("ABCD", 1);
        const std::string inside = pick("0123456789-$:/.+", between(1, 16));
        const std::string start = pick("ABCD", 1);
        return join(join(start, inside), stop);
    }
    if (name == "code128")
        return pick(" !\"#%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz",
                    between(1, 30));
    if (name == "ean128") return join("(10)", pick("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", between(1, 20)));
    if (name == "postnet") return pick(digits, std::vector<size_t>{5, 9, 11}[rng() % 3]);
    return "";
}

}  // namespace kivbcd::label
