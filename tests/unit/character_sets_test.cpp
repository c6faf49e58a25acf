// Every character of every pattern table drawn in a row and checked against
// module strings of the standards, so that a changed table entry fails here
// and not only in the decode-back tests (which the windows preset leaves
// out). A string holds a character's bars (1) and spaces (0) in modules of
// the narrow width; the strings were drawn by zint 2.11, a peer encoder, from
// its own tables, so they are not a copy of this library's output.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::MakeRecord;
using testing::ModulesToDots;

struct Character {
    const char* character;
    const char* modules;
};

// Renders `data` at 2 dots a module (widthIndex 0) and expects the dots of
// `modules`, then light dots to the end of the row.
void ExpectModules(int protocol, const std::string& data, int ratio, const std::string& modules) {
    BcdBarcode r = MakeRecord(protocol, data, 0, 0, ratio);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1) << data;
    const std::string dots = ModulesToDots(modules, 2);
    ASSERT_LE(dots.size(), size_t(r.symbolWidth)) << data;
    EXPECT_EQ(Dots(r, r.symbolWidth), dots + std::string(r.symbolWidth - dots.size(), '0')) << data;
}

// ISO/IEC 16388 Table 1, at 2:1, by value; each character is followed by its
// narrow gap.
TEST(CharacterSets, Code39EveryCharacter) {
    struct Value {
        int value;
        const char* character;
        const char* modules;
    };
    const Value table[] = {
        {0, "0", "101001101101"},
        {1, "1", "110100101011"},
        {2, "2", "101100101011"},
        {3, "3", "110110010101"},
        {4, "4", "101001101011"},
        {5, "5", "110100110101"},
        {6, "6", "101100110101"},
        {7, "7", "101001011011"},
        {8, "8", "110100101101"},
        {9, "9", "101100101101"},
        {10, "A", "110101001011"},
        {11, "B", "101101001011"},
        {12, "C", "110110100101"},
        {13, "D", "101011001011"},
        {14, "E", "110101100101"},
        {15, "F", "101101100101"},
        {16, "G", "101010011011"},
        {17, "H", "110101001101"},
        {18, "I", "101101001101"},
        {19, "J", "101011001101"},
        {20, "K", "110101010011"},
        {21, "L", "101101010011"},
        {22, "M", "110110101001"},
        {23, "N", "101011010011"},
        {24, "O", "110101101001"},
        {25, "P", "101101101001"},
        {26, "Q", "101010110011"},
        {27, "R", "110101011001"},
        {28, "S", "101101011001"},
        {29, "T", "101011011001"},
        {30, "U", "110010101011"},
        {31, "V", "100110101011"},
        {32, "W", "110011010101"},
        {33, "X", "100101101011"},
        {34, "Y", "110010110101"},
        {35, "Z", "100110110101"},
        {36, "-", "100101011011"},
        {37, ".", "110010101101"},
        {38, " ", "100110101101"},
        {39, "$", "100100100101"},
        {40, "/", "100100101001"},
        {41, "+", "100101001001"},
        {42, "%", "101001001001"},
        {43, "*", "100101101101"},
    };
    std::string data;
    std::string modules = std::string(table[43].modules) + "0";  // the start character
    for (const Value& v : table) {
        if (v.value == 43) continue;
        data += v.character;
        modules += std::string(v.modules) + "0";
    }
    modules += std::string(table[43].modules) + "0";  // the stop character
    ExpectModules(BCD_CODE39, data, 2, modules);
}

// EN 798 (Codabar) character table at 2:1, every character with its gap:
// the 16 data characters between the start A and the stop B, then C and D.
TEST(CharacterSets, CodabarEveryCharacter) {
    const Character table[] = {
        {"A", "1011001001"},
        {"0", "101010011"},
        {"1", "101011001"},
        {"2", "101001011"},
        {"3", "110010101"},
        {"4", "101101001"},
        {"5", "110101001"},
        {"6", "100101011"},
        {"7", "100101101"},
        {"8", "100110101"},
        {"9", "110100101"},
        {"-", "101001101"},
        {"$", "101100101"},
        {":", "1101011011"},
        {"/", "1101101011"},
        {".", "1101101101"},
        {"+", "1011011011"},
        {"B", "1001001011"},
        {"C", "1010010011"},
        {"1", "101011001"},
        {"D", "1010011001"},
    };
    std::string data;
    std::string modules;
    for (const Character& c : table) {
        if (data == "A0123456789-$:/.+B") {
            ExpectModules(BCD_CODABAR, data, 2, modules);
            data.clear();
            modules.clear();
        }
        data += c.character;
        modules += std::string(c.modules) + "0";
    }
    ExpectModules(BCD_CODABAR, data, 2, modules);
}

// ISO/IEC 16390 at 3:1: every digit in the bars and in the spaces of a pair,
// between the start (narrow bar, space, bar, space) and the stop (wide bar,
// narrow space, narrow bar).
TEST(CharacterSets, InterleavedTwoOfFiveEveryDigitInBarsAndSpaces) {
    const Character pairs[] = {
        {"01", "100010111011101000"},
        {"23", "100011100010101110"},
        {"45", "100010111000101110"},
        {"67", "101110111010001000"},
        {"89", "111010001011100010"},
        {"10", "111010100010001110"},
        {"32", "111011100010101000"},
        {"54", "111010111000101000"},
        {"76", "101000100011101110"},
        {"98", "100011101011100010"},
    };
    std::string data;
    std::string modules = "1010";
    for (const Character& pair : pairs) {
        data += pair.character;
        modules += pair.modules;
    }
    ExpectModules(BCD_ITF, data, 3, modules + "11101");
}

// ISO/IEC 15420 EAN-13, one symbol for each leading digit, so that every row
// of the first-digit parity table is drawn, and every digit in sets L, G and
// R: guard, six left characters, centre guard, six right characters, guard.
TEST(CharacterSets, Ean13EveryFirstDigitParity) {
    const Character symbols[] = {
        {"012345678901", "101 0011001 0010011 0111101 0100011 0110001 0101111 01010 1000100 1001000 1110100 1110010 1100110 1101100 101"},
        {"123456789012", "101 0010011 0111101 0011101 0110001 0000101 0010001 01010 1001000 1110100 1110010 1100110 1101100 1001000 101"},
        {"234567890123", "101 0111101 0100011 0111001 0000101 0111011 0001001 01010 1110100 1110010 1100110 1101100 1000010 1011100 101"},
        {"345678901234", "101 0100011 0110001 0000101 0010001 0001001 0001011 01010 1110010 1100110 1101100 1000010 1011100 1110010 101"},
        {"456789012345", "101 0110001 0000101 0111011 0110111 0010111 0100111 01010 1100110 1101100 1000010 1011100 1001110 1010000 101"},
        {"567890123456", "101 0101111 0010001 0001001 0001011 0001101 0110011 01010 1101100 1000010 1011100 1001110 1010000 1101100 101"},
        {"678901234567", "101 0111011 0001001 0010111 0100111 0011001 0010011 01010 1000010 1011100 1001110 1010000 1000100 1001000 101"},
        {"789012345678", "101 0110111 0010111 0001101 0110011 0010011 0100001 01010 1011100 1001110 1010000 1000100 1001000 1011100 101"},
        {"890123456789", "101 0001011 0100111 0011001 0011011 0100001 0100011 01010 1001110 1010000 1000100 1001000 1110100 1110010 101"},
        {"901234567890", "101 0001101 0110011 0011011 0111101 0011101 0110001 01010 1010000 1000100 1001000 1110100 1110010 1010000 101"},
    };
    for (const Character& s : symbols) ExpectModules(BCD_EAN13, s.character, 2, s.modules);
}

// ISO/IEC 15420 UPC-E (number system 0), one symbol for each check digit, so
// that every row of the parity table is drawn: guard, six characters, the
// end guard.
TEST(CharacterSets, UpcEEveryCheckDigitParity) {
    struct Symbol {
        const char* data;
        char check;
        const char* modules;
    };
    const Symbol symbols[] = {
        {"305593", '0', "101 0100001 0100111 0111001 0110001 0001011 0111101 010101"},
        {"178889", '1', "101 0110011 0010001 0110111 0001001 0110111 0001011 010101"},
        {"226403", '2', "101 0011011 0011011 0101111 0100011 0100111 0111101 010101"},
        {"400621", '3', "101 0011101 0100111 0001101 0101111 0010011 0110011 010101"},
        {"194727", '4', "101 0110011 0001011 0011101 0010001 0010011 0111011 010101"},
        {"123456", '5', "101 0110011 0010011 0111101 0011101 0111001 0101111 010101"},
        {"163051", '6', "101 0110011 0101111 0111101 0001101 0111001 0110011 010101"},
        {"155132", '7', "101 0110011 0110001 0111001 0011001 0100001 0010011 010101"},
        {"131375", '8', "101 0110011 0111101 0110011 0111101 0111011 0111001 010101"},
        {"210565", '9', "101 0011011 0011001 0001101 0111001 0101111 0111001 010101"},
    };
    for (const Symbol& s : symbols) {
        ExpectModules(BCD_UPCE, s.data, 2, s.modules);
        BcdBarcode r = MakeRecord(BCD_UPCE, s.data);
        ASSERT_EQ(Bcd_GetBarcode(&r), 1);
        EXPECT_EQ(r.text[7], s.check) << s.data;
    }
}

}  // namespace
}  // namespace kivbcd
