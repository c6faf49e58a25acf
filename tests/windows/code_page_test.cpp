// Bcd_CheckData in Kivbcd.dll under the process's real ANSI code page: the
// double-byte characters of 932, 936, 949 and 950 are refused whole, and in
// 1252 the same bytes are single characters. CTest runs this program once
// per code page and names the one it asked for in KIVBCD_CODE_PAGE.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kivbcd.h"
#include "windows_test_util.h"

namespace kivbcd::testing {
namespace {

// Lead-byte ranges of the ANSI code pages (Microsoft's code page tables).
struct CodePage {
    unsigned number;
    uint8_t low1, high1, low2, high2;  // two ranges; low > high is empty

    bool IsLead(int byte) const {
        return (byte >= low1 && byte <= high1) || (byte >= low2 && byte <= high2);
    }
};

constexpr CodePage kCodePages[] = {
    {1252, 1, 0, 1, 0},             // Western European: no double-byte characters
    {932, 0x81, 0x9F, 0xE0, 0xFC},  // Japanese, Shift-JIS
    {936, 0x81, 0xFE, 0x81, 0xFE},  // Simplified Chinese, GBK
    {949, 0x81, 0xFE, 0x81, 0xFE},  // Korean, Unified Hangul Code
    {950, 0x81, 0xFE, 0x81, 0xFE},  // Traditional Chinese, Big5
};

bool IsCode128Byte(int byte) {
    return (byte >= 0x20 && byte <= 0x7F) || (byte >= 0xB0 && byte <= 0xCF) ||
           (byte >= 0xD1 && byte <= 0xD4);
}

TEST(CodePage, IsTheOneTheLocaleAskedFor) {
    const char* asked = std::getenv("KIVBCD_CODE_PAGE");
    if (asked == nullptr) GTEST_SKIP() << "KIVBCD_CODE_PAGE not set; code page " << GetACP();
    EXPECT_EQ(GetACP(), std::strtoul(asked, nullptr, 10));
}

class CheckDataAtCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        for (const CodePage& page : kCodePages)
            if (page.number == GetACP()) page_ = &page;
        if (page_ == nullptr) GTEST_SKIP() << "code page " << GetACP() << " is not one of ours";
    }

    const CodePage* page_ = nullptr;
};

TEST_F(CheckDataAtCodePage, SystemLeadBytesAreThoseOfTheCodePage) {
    for (int byte = 0; byte <= 0xFF; ++byte) {
        EXPECT_EQ(IsDBCSLeadByte(static_cast<BYTE>(byte)) != FALSE, page_->IsLead(byte))
            << std::hex << byte;
    }
}

// Every byte from 0x80 up in a Code 128 text, with a data character after it
// and at the end: a lead byte takes the next byte with it (or ends the text),
// any other byte is a single character, accepted, a marker or refused. So
// the control byte 0xB0 passes in 1252 and 932 (half-width katakana there)
// and goes with its follower in 936, 949 and 950.
TEST_F(CheckDataAtCodePage, EveryHighByteInCode128) {
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const std::string b(1, static_cast<char>(byte));
        const Checked inside = CheckWith(Bcd_CheckData, BCD_CODE128, "1" + b + "A2");
        const Checked last = CheckWith(Bcd_CheckData, BCD_CODE128, "1" + b);
        if (page_->IsLead(byte)) {
            EXPECT_EQ(inside.output, "12") << std::hex << byte;
            EXPECT_EQ(inside.result, 0) << std::hex << byte;
            EXPECT_EQ(last.output, "1") << std::hex << byte;
            EXPECT_EQ(last.result, 0) << std::hex << byte;
        } else if (IsCode128Byte(byte) || byte == 0xD5 || byte == 0xD6) {
            EXPECT_EQ(inside.output, "1" + b + "A2") << std::hex << byte;
            EXPECT_EQ(inside.result, 1) << std::hex << byte;
            EXPECT_EQ(last.output, "1" + b) << std::hex << byte;
            EXPECT_EQ(last.result, 1) << std::hex << byte;
        } else {
            EXPECT_EQ(inside.output, "1A2") << std::hex << byte;
            EXPECT_EQ(inside.result, 0) << std::hex << byte;
            EXPECT_EQ(last.output, "1") << std::hex << byte;
            EXPECT_EQ(last.result, 0) << std::hex << byte;
        }
    }
}

TEST_F(CheckDataAtCodePage, DoubleByteCharacterBeforeUpperCasing) {
    // 0x82 0x61 is one character where 0x82 leads; elsewhere 0x82 is refused
    // and "a" is upper-cased and kept.
    const Checked code39 = CheckWith(Bcd_CheckData, BCD_CODE39, "12\x82" "a3");
    EXPECT_EQ(code39.output, page_->IsLead(0x82) ? "123" : "12A3");
    EXPECT_EQ(code39.result, 0);
    const Checked ean13 = CheckWith(Bcd_CheckData, BCD_EAN13, "12\x82\xA0" "3");
    EXPECT_EQ(ean13.output, "123");
    EXPECT_EQ(ean13.result, 0);
}

TEST_F(CheckDataAtCodePage, MarkersD5D6) {
    const Checked checked = CheckWith(Bcd_CheckData, BCD_POSTNET, "\xD5" "12345" "\xD6", 1);
    if (page_->IsLead(0xD5)) {
        // 0xD5 takes "1" with it; 0xD6 in the last place ends the text.
        EXPECT_EQ(checked.output, "2345");
        EXPECT_EQ(checked.result, 0);
    } else {
        EXPECT_EQ(checked.output, "\xD5" "12345" "\xD6");
        EXPECT_EQ(checked.result, 1);
    }
}

}  // namespace
}  // namespace kivbcd::testing
