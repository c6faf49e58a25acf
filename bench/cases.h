// The inputs every figure of the benchmark is taken on: one typical symbol
// per protocol and companion row, at widthIndex 1, 4 and 8 (narrow element or
// module of 3, 6 and 10 dots), with the same content for zint.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "kivbcd.h"

namespace bench {

struct ZintInput {
    int symbology = 0;       // BARCODE_* of zint.h; 0 when zint has no counterpart
    int option2 = 0;         // zint's check character switch
    const char* data = "";   // the same content in zint's syntax
    int row = 0;             // the module row that matches the library's row
    int fixedDots = 0;       // dots per module when the symbology ignores widthIndex
};

struct Case {
    const char* name;
    int16_t protocol;
    std::string data;  // may hold FNC1 (0xD1)
    int16_t checkDigit;
    int16_t ratio;
    ZintInput zint;

    bool companion() const { return protocol >= BCD_COMPANION; }
};

// The widths of the benchmark: the width of the timing table, a 300 dpi and a
// 600 dpi module. The floor and Bcd_CheckData are timed at the first alone.
constexpr int16_t kWidthIndices[] = {1, 4, 8};

// BARCODE_* values of zint.h, kept here so this header does not need zint.
constexpr int kZintC25Inter = 3, kZintCode39 = 8, kZintEanX = 13, kZintGs1_128 = 16,
              kZintCodabar = 18, kZintCode128 = 20, kZintUpcA = 34, kZintUpcE = 37,
              kZintPostnet = 40;

inline const Case kCases[] = {
    {"EAN-13", BCD_EAN13, "590123412345", 0, 2, {kZintEanX, 0, "590123412345"}},
    {"UPC-A", BCD_UPCA, "03600029145", 0, 2, {kZintUpcA, 0, "03600029145"}},
    {"UPC-E", BCD_UPCE, "654321", 0, 2, {kZintUpcE, 0, "654321"}},
    {"EAN-8", BCD_EAN8, "9638507", 0, 2, {kZintEanX, 0, "9638507"}},
    {"EAN-13+2", BCD_EAN13_ADDON2, "59012341234512", 0, 2, {kZintEanX, 0, "590123412345+12"}},
    {"EAN-13+5", BCD_EAN13_ADDON5, "59012341234512345", 0, 2,
     {kZintEanX, 0, "590123412345+12345"}},
    {"Code 39", BCD_CODE39, "CODE39TEST12", 1, 2, {kZintCode39, 1, "CODE39TEST12"}},
    {"ITF", BCD_ITF, "4006381333931", 1, 3, {kZintC25Inter, 1, "4006381333931"}},
    {"ITF sum", BCD_ITF_SUM, "4006381333931", 0, 3, {kZintC25Inter, 1, "4006381333931"}},
    {"Codabar", BCD_CODABAR, "A40156B", 1, 2, {kZintCodabar, 1, "A40156B"}},
    {"Code 128", BCD_CODE128, "AB-1234-cdEF-5678-gh", 0, 2,
     {kZintCode128, 0, "AB-1234-cdEF-5678-gh"}},
    {"UCC/EAN-128", BCD_EAN128, "0109501101530003\xD1" "10AB12\xD1" "21345", 0, 2,
     {kZintGs1_128, 0, "[01]09501101530003[10]AB12[21]345"}},
    {"POSTNET", BCD_POSTNET, "12345678901", 0, 2, {kZintPostnet, 0, "12345678901", 0, 4}},
    {"EAN-13 row 2", BCD_EAN13 + BCD_COMPANION, "590123412345", 0, 2, {}},
    {"UPC-A row 2", BCD_UPCA + BCD_COMPANION, "03600029145", 0, 2, {}},
    {"UPC-E row 2", BCD_UPCE + BCD_COMPANION, "654321", 0, 2, {}},
    {"EAN-8 row 2", BCD_EAN8 + BCD_COMPANION, "9638507", 0, 2, {}},
    {"EAN-13+2 row 2", BCD_EAN13_ADDON2 + BCD_COMPANION, "59012341234512", 0, 2, {}},
    {"EAN-13+5 row 2", BCD_EAN13_ADDON5 + BCD_COMPANION, "59012341234512345", 0, 2, {}},
    {"POSTNET row 2", BCD_POSTNET + BCD_COMPANION, "12345678901", 0, 2, {}},
};

// The module width in dots at which zint's row matches the library's.
inline int ZintDotsPerModule(const Case& c, int16_t widthIndex) {
    return c.zint.fixedDots != 0 ? c.zint.fixedDots : widthIndex + 2;
}

inline BcdBarcode MakeRecord(const Case& c, int16_t widthIndex) {
    BcdBarcode r;
    std::memset(&r, 0, sizeof r);
    r.protocol = c.protocol;
    r.widthIndex = widthIndex;
    r.checkDigit = c.checkDigit;
    r.ratio = c.ratio;
    std::memcpy(r.data, c.data.data(), c.data.size());
    r.length = static_cast<int16_t>(c.data.size());
    return r;
}

}  // namespace bench
