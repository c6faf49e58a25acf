// Whole symbols as the record gives them: Codabar, Interleaved 2 of 5 (both
// check rules), Code 39 and the EAN/UPC family with its add-ons in one
// table, the text, the symbol width and the whole row of each case. Every
// expected row is numbered and names where it comes from: a row drawn by
// zint 2.11 (libzint's ZBarcode_Encode, an independent encoder), or for a
// companion row the numbered row whose long bars it keeps.
//
// A row is written in modules ("101 0001011", one module narrow dots wide)
// or, for the wide/narrow symbologies, in elements ("nnwwnwn": narrow and
// wide, bars and spaces in turn from a bar), spaces between characters only
// for reading. A zint row is its module row read as elements (its one-module
// runs narrow, its wider ones wide), since zint draws each of these
// symbologies at one ratio only (Code 39 and Codabar 2:1, Interleaved 2 of 5
// 3:1); the case gives the widths it is drawn at. A row runs to the symbol
// width: the light gap or modules that the width counts after the last bar
// are written too; everything after it is light. Before an add-on zint puts
// 7 light modules where this library puts 9: those rows have 9 ("add-on gap
// 9"), the bars on either side being zint's.
#include <gtest/gtest.h>

#include <iterator>
#include <ostream>
#include <string>

#include "test_util.h"

namespace kivbcd {
namespace {

using testing::Dots;
using testing::MakeRecord;
using testing::Text;

struct SymbolCase {
    int number;
    int protocol;
    std::string data;
    int widthIndex, checkDigit, ratio;
    int length;  // 0: the length of data
    std::string text;
    int symbolWidth;
    int wideDots;     // the wide element's dots; 0 for a row of modules
    std::string row;  // modules or elements, as above
    std::string source;
};

void PrintTo(const SymbolCase& c, std::ostream* os) {
    *os << "row " << c.number << ": " << c.protocol << " \"" << c.data << "\" w" << c.widthIndex
        << " check " << c.checkDigit << " ratio " << c.ratio << " (" << c.source << ")";
}

// The dots of a row written in modules or elements.
std::string RowDots(const std::string& row, int narrow, int wide) {
    std::string dots;
    bool bar = true;
    for (char c : row) {
        if (c == '0' || c == '1') {
            dots.append(size_t(narrow), c);
        } else if (c == 'n' || c == 'w') {
            dots.append(size_t(c == 'n' ? narrow : wide), bar ? '1' : '0');
            bar = !bar;
        }
    }
    return dots;
}

class SymbolRows : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(SymbolRows, TextWidthAndWholeRow) {
    const SymbolCase& c = GetParam();
    BcdBarcode r = MakeRecord(c.protocol, c.data, c.widthIndex, c.checkDigit, c.ratio);
    if (c.length != 0) r.length = int16_t(c.length);
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(Text(r), c.text);
    EXPECT_EQ(r.textLength, int(c.text.size()));
    EXPECT_EQ(r.symbolWidth, c.symbolWidth);
    std::string expected = RowDots(c.row, c.widthIndex + 2, c.wideDots);
    ASSERT_EQ(int(expected.size()), c.symbolWidth) << "the row as written must reach the width";
    expected.resize(BCD_IMAGE_SIZE * 8, '0');
    EXPECT_EQ(Dots(r, BCD_IMAGE_SIZE * 8), expected);
}

// The record's layout: dot k is bit k % 8 of byte k / 8, 1 dark. Row 33's
// first modules (EAN-13 "590123412345", 101 0001011 0100111) at 2 dots.
TEST(SymbolRows, DotsFillEachByteFromItsLowestBit) {
    BcdBarcode r = MakeRecord(BCD_EAN13, "590123412345");
    ASSERT_EQ(Bcd_GetBarcode(&r), 1);
    EXPECT_EQ(testing::HexBytes(r.image, 6), "33 30 cf f0 f3 f0");
}

// clang-format off
const SymbolCase kCases[] = {
    {1, BCD_CODABAR, "A1B", 0, 0, 2, 0, "A1B", 64, 4,
     "nnwwnwnn nnnnwwnn nwnwnnwn",
     "zint 2.11 BARCODE_CODABAR \"A1B\""},
    {2, BCD_CODABAR, "A1B", 0, 1, 2, 0, "A1.B", 86, 4,
     "nnwwnwnn nnnnwwnn wnwnwnnn nwnwnnwn",
     "zint 2.11 BARCODE_CODABAR \"A1.B\""},
    {3, BCD_CODABAR, "A40156B", 0, 1, 0, 0, "A40156+B", 204, 6,
     "nnwwnwnn nnwnnwnn nnnnnwwn nnnnwwnn wnnnnwnn nwnnnnwn nnwnwnwn nwnwnnwn",
     "zint 2.11 BARCODE_CODABAR \"A40156+B\""},
    {4, BCD_CODABAR, "A0A", 0, 1, 2, 0, "A00A", 84, 4,
     "nnwwnwnn nnnnnwwn nnnnnwwn nnwwnwnn",
     "zint 2.11 BARCODE_CODABAR \"A00A\""},
    {5, BCD_CODABAR, "a:b", 1, 1, 1, 0, "a:4b", 141, 8,
     "nnnnnwwn wnnnwnwn nnwnnwnn nnnnnwwn",
     "zint 2.11 BARCODE_CODABAR \"A0:40A\", its characters 0 : 4 0 (a and b have no value and "
     "are drawn as 0)"},
    {6, BCD_CODABAR, "1", 0, 0, 0, 0, "1", 24, 6,
     "nnnnwwnn",
     "zint 2.11 BARCODE_CODABAR \"A1B\", its characters 1 and the gap after it"},
    {7, BCD_CODABAR, "B", 0, 1, 2, 0, "+B", 44, 4,
     "nnwnwnwn nwnwnnwn",
     "zint 2.11 BARCODE_CODABAR \"A+B\", its characters + and B"},
    {8, BCD_CODABAR, "A1B", 0, -3, 2, 0, "A1.B", 86, 4,
     "nnwwnwnn nnnnwwnn wnwnwnnn nwnwnnwn",
     "zint 2.11 BARCODE_CODABAR \"A1.B\""},
    {9, BCD_ITF, "1234", 0, 0, 2, 0, "1234", 72, 4,
     "nnnn wnnwnnnnww wnwnnwnnnw wnn",
     "zint 2.11 BARCODE_C25INTER \"1234\""},
    {10, BCD_ITF, "123", 0, 0, 2, 0, "0123", 72, 4,
     "nnnn nwnnwnwnnw nwwwnnnnwn wnn",
     "zint 2.11 BARCODE_C25INTER \"0123\""},
    {11, BCD_ITF, "12", 0, 0, 2, 0, "12", 44, 4,
     "nnnn wnnwnnnnww wnn",
     "zint 2.11 BARCODE_C25INTER \"12\""},
    {12, BCD_ITF, "8", 0, 0, 2, 0, "08", 44, 4,
     "nnnn nwnnwnwwnn wnn",
     "zint 2.11 BARCODE_C25INTER \"08\""},
    {13, BCD_ITF, "1234567", 0, 1, 2, 0, "12345670", 128, 4,
     "nnnn wnnwnnnnww wnwnnwnnnw wnnwwwnnnn nnnnnwwwwn wnn",
     "zint 2.11 BARCODE_C25INTER \"12345670\""},
    {14, BCD_ITF, "123456", 0, 1, 2, 0, "01234565", 128, 4,
     "nnnn nwnnwnwnnw nwwwnnnnwn nwnnwwnnwn nwwnwwnnnn wnn",
     "zint 2.11 BARCODE_C25INTER \"01234565\""},
    {15, BCD_ITF, "12", 0, 1, 3, 0, "0123", 90, 6,
     "nnnn nwnnwnwnnw nwwwnnnnwn wnn",
     "zint 2.11 BARCODE_C25INTER \"0123\""},
    {16, BCD_ITF, "12", 0, -1, 2, 0, "0123", 72, 4,
     "nnnn nwnnwnwnnw nwwwnnnnwn wnn",
     "zint 2.11 BARCODE_C25INTER \"0123\""},
    {17, BCD_ITF, "5", 0, 1, 0, 0, "55", 54, 6,
     "nnnn wwnnwwnnnn wnn",
     "zint 2.11 BARCODE_C25INTER \"55\""},
    {18, BCD_ITF, "12", 1, 0, 1, 0, "12", 76, 8,
     "nnnn wnnwnnnnww wnn",
     "zint 2.11 BARCODE_C25INTER \"12\""},
    {19, BCD_ITF, "4006381333931", 0, 1, 2, 0, "40063813339314", 212, 4,
     "nnnn nnnnwwnwwn nnnwwwwnnn wwwnnnnwnn wwnwnnnnwn wwwwnnnnnn nwwwnnwnnn wnnnnwnnww wnn",
     "zint 2.11 BARCODE_C25INTER \"40063813339314\""},
    {20, BCD_ITF_SUM, "12345", 0, 0, 2, 0, "123455", 126, 6,
     "nnnn wnnwnnnnww wnwnnwnnnw wwnnwwnnnn wnn",
     "zint 2.11 BARCODE_C25INTER \"123455\""},
    {21, BCD_ITF_SUM, "12345", 0, 1, 1, 0, "123455", 126, 6,
     "nnnn wnnwnnnnww wnwnnwnnnw wwnnwwnnnn wnn",
     "zint 2.11 BARCODE_C25INTER \"123455\""},
    {22, BCD_ITF_SUM, "1234", 0, 0, 2, 0, "012340", 126, 6,
     "nnnn nwnnwnwnnw nwwwnnnnwn nnnnwwnwwn wnn",
     "zint 2.11 BARCODE_C25INTER \"012340\""},
    {23, BCD_ITF_SUM, "987", 2, 0, 2, 0, "9874", 180, 12,
     "nnnn nwwnnnwwnn nnnnnwwnww wnn",
     "zint 2.11 BARCODE_C25INTER \"9874\""},
    {24, BCD_CODE39, "A", 0, 0, 2, 0, "*A*", 78, 4,
     "nwnnwnwnnn wnnnnwnnwn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"A\""},
    {25, BCD_CODE39, "A", 0, 1, 2, 0, "*AA*", 104, 4,
     "nwnnwnwnnn wnnnnwnnwn wnnnnwnnwn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"AA\""},
    {26, BCD_CODE39, "CODE 39", 0, 1, 0, 0, "*CODE 39R*", 320, 6,
     "nwnnwnwnnn wnwnnwnnnn wnnnwnnwnn nnnnwwnnwn wnnnwwnnnn nwwnnnwnnn wnwwnnnnnn nnwwnnwnnn "
     "wnnnnnwwnn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"CODE 39R\""},
    {27, BCD_CODE39, "AB", 1, 0, 1, 0, "*AB*", 180, 8,
     "nwnnwnwnnn wnnnnwnnwn nnwnnwnnwn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"AB\""},
    {28, BCD_CODE39, "a*%", 0, 1, 2, 0, "*a*%%*", 156, 4,
     "nwnnwnwnnn nnnwwnwnnn nwnnwnwnnn nnnwnwnwnn nnnwnwnwnn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"0%\", its characters as * 0 * % % * (a byte without a "
     "pattern is drawn as 0, a * of the data as the start and stop character)"},
    {29, BCD_CODE39, "CO7", 0, 1, 2, 0, "*CO70*", 156, 4,
     "nwnnwnwnnn wnwnnwnnnn wnnnwnnwnn nnnwnnwnwn nnnwwnwnnn nwnnwnwnnn",
     "zint 2.11 BARCODE_CODE39 \"CO70\""},

    {30, BCD_UPCA, "03600029145", 0, 0, 2, 0, "036000291452", 190, 0,
     "101 0001101 0111101 0101111 0001101 0001101 0001101 01010 1101100 1110100 1100110 "
     "1011100 1001110 1101100 101",
     "zint 2.11 BARCODE_UPCA \"03600029145\""},
    {31, BCD_UPCA + BCD_COMPANION, "03600029145", 0, 0, 2, 0, "036000291452", 190, 0,
     "101 0001101 0000000 0000000 0000000 0000000 0000000 01010 0000000 0000000 0000000 "
     "0000000 0000000 1101100 101",
     "the guard bars of row 30 and its first and last digits, which UPC-A draws long"},
    {32, BCD_UPCA, "12345678901", 0, 0, 2, 0, "123456789012", 190, 0,
     "101 0011001 0010011 0111101 0100011 0110001 0101111 01010 1000100 1001000 1110100 "
     "1110010 1100110 1101100 101",
     "zint 2.11 BARCODE_UPCA \"12345678901\""},
    {33, BCD_EAN13, "590123412345", 0, 0, 2, 0, "5901234123457", 190, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101",
     "zint 2.11 BARCODE_EANX \"590123412345\""},
    {34, BCD_EAN13 + BCD_COMPANION, "590123412345", 0, 0, 2, 0, "5901234123457", 190, 0,
     "101 0000000 0000000 0000000 0000000 0000000 0000000 01010 0000000 0000000 0000000 "
     "0000000 0000000 0000000 101",
     "the guard bars of row 33, nothing else"},
    {35, BCD_EAN13, "590123412345", 1, 0, 2, 0, "5901234123457", 285, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101",
     "zint 2.11 BARCODE_EANX \"590123412345\""},
    {36, BCD_EAN13, "5901234123458", 0, 0, 2, 13, "5901234123457", 190, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101",
     "zint 2.11 BARCODE_EANX \"590123412345\""},
    {37, BCD_EAN13, "590123412345", 0, 0, 2, 1, "5901234123457", 190, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101",
     "zint 2.11 BARCODE_EANX \"590123412345\""},
    {38, BCD_EAN13, "000000000000", 0, 0, 2, 0, "0000000000000", 190, 0,
     "101 0001101 0001101 0001101 0001101 0001101 0001101 01010 1110010 1110010 1110010 "
     "1110010 1110010 1110010 101",
     "zint 2.11 BARCODE_EANX \"000000000000\""},
    {39, BCD_EAN8, "9638507", 0, 0, 2, 0, "96385074", 134, 0,
     "101 0001011 0101111 0111101 0110111 01010 1001110 1110010 1000100 1011100 101",
     "zint 2.11 BARCODE_EANX \"9638507\""},
    {40, BCD_EAN8 + BCD_COMPANION, "9638507", 0, 0, 2, 0, "96385074", 134, 0,
     "101 0000000 0000000 0000000 0000000 01010 0000000 0000000 0000000 0000000 101",
     "the guard bars of row 39, nothing else"},
    {41, BCD_EAN8, "5512345", 1, 0, 2, 0, "55123457", 201, 0,
     "101 0110001 0110001 0011001 0010011 01010 1000010 1011100 1001110 1000100 101",
     "zint 2.11 BARCODE_EANX \"5512345\""},
    {42, BCD_EAN8, "96385070", 0, 0, 2, 8, "96385074", 134, 0,
     "101 0001011 0101111 0111101 0110111 01010 1001110 1110010 1000100 1011100 101",
     "zint 2.11 BARCODE_EANX \"9638507\""},
    {43, BCD_UPCE, "654321", 0, 0, 2, 0, "06543217", 106, 0,
     "101 0000101 0110001 0011101 0111101 0011011 0011001 010101 00",
     "zint 2.11 BARCODE_UPCE \"654321\""},
    {44, BCD_UPCE + BCD_COMPANION, "654321", 0, 0, 2, 0, "06543217", 106, 0,
     "101 0000000 0000000 0000000 0000000 0000000 0000000 010101 00",
     "the guard bars of row 43, nothing else"},
    {45, BCD_UPCE, "123450", 0, 0, 2, 0, "01234505", 106, 0,
     "101 0110011 0010011 0111101 0011101 0111001 0001101 010101 00",
     "zint 2.11 BARCODE_UPCE \"123450\""},
    {46, BCD_UPCE, "123453", 0, 0, 2, 0, "01234531", 106, 0,
     "101 0110011 0011011 0111101 0011101 0110001 0111101 010101 00",
     "zint 2.11 BARCODE_UPCE \"123453\""},
    {47, BCD_UPCE, "123454", 0, 0, 2, 0, "01234543", 106, 0,
     "101 0110011 0011011 0111101 0100011 0110001 0011101 010101 00",
     "zint 2.11 BARCODE_UPCE \"123454\""},
    {48, BCD_UPCE, "123455", 0, 0, 2, 0, "01234558", 106, 0,
     "101 0110011 0010011 0100001 0100011 0110001 0111001 010101 00",
     "zint 2.11 BARCODE_UPCE \"123455\""},
    {49, BCD_UPCE, "000000", 0, 0, 2, 0, "00000000", 106, 0,
     "101 0100111 0100111 0100111 0001101 0001101 0001101 010101 00",
     "zint 2.11 BARCODE_UPCE \"000000\""},
    {50, BCD_UPCE, "6543217", 0, 0, 2, 7, "06543217", 106, 0,
     "101 0000101 0110001 0011101 0111101 0011011 0011001 010101 00",
     "zint 2.11 BARCODE_UPCE \"654321\""},
    {51, BCD_EAN13_ADDON2, "59012341234512", 0, 0, 2, 0, "590123412345712", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0011001 01 0010011 0",
     "zint 2.11 BARCODE_EANX \"590123412345+12\", add-on gap 9"},
    {52, BCD_EAN13_ADDON2, "590123412345123", 0, 0, 2, 14, "590123412345712", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0011001 01 0010011 0",
     "zint 2.11 BARCODE_EANX \"590123412345+12\", add-on gap 9"},
    {53, BCD_EAN13_ADDON2, "590123412345123", 0, 0, 2, 15, "590123412345712", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0011001 01 0010011 0",
     "zint 2.11 BARCODE_EANX \"590123412345+12\", add-on gap 9"},
    {54, BCD_EAN13_ADDON2, "59012341234512", 0, 0, 2, 1, "590123412345712", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0011001 01 0010011 0",
     "zint 2.11 BARCODE_EANX \"590123412345+12\", add-on gap 9"},
    {55, BCD_EAN13_ADDON2, "59012341234599", 0, 0, 2, 0, "590123412345799", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0010111 01 0010111 0",
     "zint 2.11 BARCODE_EANX \"590123412345+99\", add-on gap 9"},
    {56, BCD_EAN13_ADDON2, "59012341234501", 0, 0, 2, 0, "590123412345701", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0001101 01 0110011 0",
     "zint 2.11 BARCODE_EANX \"590123412345+01\", add-on gap 9"},
    {57, BCD_EAN13_ADDON2, "59012341234510", 0, 0, 2, 0, "590123412345710", 250, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0110011 01 0001101 0",
     "zint 2.11 BARCODE_EANX \"590123412345+10\", add-on gap 9"},
    {58, BCD_EAN13_ADDON2 + BCD_COMPANION, "59012341234512", 0, 0, 2, 0, "590123412345712",
     250, 0,
     "101 0000000 0000000 0000000 0000000 0000000 0000000 01010 0000000 0000000 0000000 "
     "0000000 0000000 0000000 101 000000000 0000 0000000 00 0000000 0",
     "the guard bars of row 51, nothing else"},
    {59, BCD_EAN13_ADDON5, "59012341234552495", 0, 0, 2, 0, "590123412345752495", 304, 0,
     "101 0001011 0100111 0110011 0010011 0111101 0011101 01010 1100110 1101100 1000010 "
     "1011100 1001110 1000100 101 000000000 1011 0111001 01 0010011 01 0011101 01 0001011 01 "
     "0110001 0",
     "zint 2.11 BARCODE_EANX \"590123412345+52495\", add-on gap 9"},
    {60, BCD_EAN13_ADDON5 + BCD_COMPANION, "59012341234552495", 0, 0, 2, 0,
     "590123412345752495", 304, 0,
     "101 0000000 0000000 0000000 0000000 0000000 0000000 01010 0000000 0000000 0000000 "
     "0000000 0000000 0000000 101 000000000 0000 0000000 00 0000000 00 0000000 00 0000000 00 "
     "0000000 0",
     "the guard bars of row 59, nothing else"},
    {61, BCD_EAN13_ADDON5, "12345678901298765", 0, 0, 2, 0, "123456789012898765", 304, 0,
     "101 0010011 0111101 0011101 0110001 0000101 0010001 01010 1001000 1110100 1110010 "
     "1100110 1101100 1001000 101 000000000 1011 0001011 01 0110111 01 0010001 01 0101111 01 "
     "0111001 0",
     "zint 2.11 BARCODE_EANX \"123456789012+98765\", add-on gap 9"}
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, SymbolRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SymbolCase>& row) {
                             return "Row" + std::to_string(row.param.number);
                         });

// Failures and other tests name rows by number: the numbers follow the table.
TEST(SymbolRows, NumberedInOrder) {
    for (size_t i = 0; i < std::size(kCases); ++i) EXPECT_EQ(kCases[i].number, int(i + 1));
}

}  // namespace
}  // namespace kivbcd
