#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "check/lead_byte.h"
#include "kivbcd.h"

namespace kivbcd {
namespace {

struct CodesetCase {
    const char* codeset;
    uint32_t codePage;
};

TEST(CodePageOfCodeset, NamesOfTheDoubleByteCodePages) {
    const CodesetCase cases[] = {
        {"SHIFT_JIS", 932},   {"Shift_JIS", 932},     {"SJIS", 932},       {"sjis", 932},
        {"CP932", 932},       {"WINDOWS-31J", 932},   {"windows-31j", 932}, {"MS_KANJI", 932},
        {"GBK", 936},         {"GB2312", 936},        {"CP936", 936},      {"GB18030", 936},
        {"EUC-CN", 936},      {"EUC-KR", 949},        {"euckr", 949},      {"UHC", 949},
        {"CP949", 949},       {"BIG5", 950},          {"Big5", 950},       {"BIG5-HKSCS", 950},
        {"CP950", 950},
        // No double-byte characters.
        {"UTF-8", 0},         {"utf8", 0},            {"ANSI_X3.4-1968", 0}, {"ISO-8859-1", 0},
        {"CP1252", 0},        {"EUC-JP", 0},          {"", 0},             {nullptr, 0},
        {"SHIFT_JIS_AND_A_NAME_FAR_TOO_LONG_TO_BE_ONE", 0},
        // The normalised name's buffer holds 32 bytes: names of 31 and of 32
        // letters (as long as the buffer, no room for the end), the sanitize
        // preset watching the edge; the dropped '-' and '_' take no room.
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDE", 0},
        {"SHIFTJISABCDEFGHIJKLMNOPQRSTUVWX", 0},
        {"S-H-I-F-T-_-J-I-S-------------------------", 932},
    };
    for (const CodesetCase& c : cases)
        EXPECT_EQ(CodePageOfCodeset(c.codeset), c.codePage)
            << (c.codeset != nullptr ? c.codeset : "(null)");
}

struct LeadRangeCase {
    uint32_t codePage;
    unsigned leadCount;
    std::vector<uint8_t> lead, single;  // the edges of the ranges
};

TEST(LeadByteSet, RangesOfEachCodePage) {
    const LeadRangeCase cases[] = {
        {932, 31 + 29, {0x81, 0x9F, 0xE0, 0xFC}, {0x7F, 0x80, 0xA0, 0xB0, 0xDF, 0xFD, 0xFF}},
        {936, 126, {0x81, 0xB0, 0xD5, 0xFE}, {0x7F, 0x80, 0xFF}},
        {949, 126, {0x81, 0xFE}, {0x80, 0xFF}},
        {950, 126, {0x81, 0xFE}, {0x80, 0xFF}},
        {0, 0, {}, {0x81, 0xE0}},
        {1252, 0, {}, {0x81, 0xE0}},
        {65001, 0, {}, {0x81, 0xE0}},
    };
    for (const LeadRangeCase& c : cases) {
        const LeadByteSet set = LeadByteSet::OfCodePage(c.codePage);
        unsigned count = 0;
        for (unsigned b = 0; b <= 0xFF; ++b) {
            const bool lead = set.Contains(static_cast<uint8_t>(b));
            if (b < 0x80) {
                EXPECT_FALSE(lead) << c.codePage << " byte " << b;
            }
            count += lead ? 1 : 0;
        }
        EXPECT_EQ(count, c.leadCount) << c.codePage;
        for (uint8_t b : c.lead) EXPECT_TRUE(set.Contains(b)) << c.codePage << " byte " << int(b);
        for (uint8_t b : c.single) EXPECT_FALSE(set.Contains(b)) << c.codePage << " byte " << int(b);
    }
}

#ifndef _WIN32

// Sets LC_CTYPE for one test and puts back the locale and LOCPATH after it.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLocale_ = std::setlocale(LC_CTYPE, nullptr);
        if (const char* path = std::getenv("LOCPATH")) savedLocPath_ = path;
    }
    void TearDown() override {
        if (savedLocPath_)
            setenv("LOCPATH", savedLocPath_->c_str(), 1);
        else
            unsetenv("LOCPATH");
        std::setlocale(LC_CTYPE, savedLocale_.c_str());
    }

    static bool TrySet(const char* name) { return std::setlocale(LC_CTYPE, name) != nullptr; }

    // An installed Shift-JIS locale, or one that localedef builds in the
    // test's temporary directory.
    static bool SetShiftJisLocale() {
        for (const char* name : {"ja_JP.SJIS", "ja_JP.sjis", "ja_JP.SHIFT_JIS", "ja_JP.Shift_JIS"})
            if (TrySet(name)) return true;
        const std::string dir = ::testing::TempDir() + "kivbcd_locales";
        setenv("LOCPATH", dir.c_str(), 1);
        if (TrySet("ja_JP.SJIS")) return true;  // made by an earlier run
        const std::string command = "mkdir -p '" + dir +
                                    "' && localedef --no-warnings=ascii -f SHIFT_JIS -i ja_JP '" +
                                    dir + "/ja_JP.SJIS' >/dev/null 2>&1";
        // localedef exits with 1 for a charmap that is not ASCII compatible
        // but still writes the locale, so only setlocale says if it worked.
        if (std::system(command.c_str()) == -1) return false;
        return TrySet("ja_JP.SJIS");
    }

private:
    std::string savedLocale_;
    std::optional<std::string> savedLocPath_;
};

TEST_F(LocaleTest, CLocaleHasNoLeadBytes) {
    ASSERT_TRUE(TrySet("C"));
    for (unsigned b = 0; b <= 0xFF; ++b) ASSERT_FALSE(IsLeadByte(static_cast<uint8_t>(b))) << b;
    char output[8] = "";
    EXPECT_EQ(Bcd_CheckData(BCD_EAN13, "12\x82\xA0" "3", output, 0, 0), 0);
    EXPECT_STREQ(output, "123");
}

TEST_F(LocaleTest, Utf8HasNoLeadBytes) {
    if (!TrySet("C.UTF-8") && !TrySet("C.utf8") && !TrySet("en_US.UTF-8"))
        GTEST_SKIP() << "no UTF-8 locale on this machine";
    EXPECT_FALSE(IsLeadByte(0x81));
    EXPECT_FALSE(IsLeadByte(0xE3));
}

TEST_F(LocaleTest, ShiftJisLocaleGivesCodePage932) {
    if (!SetShiftJisLocale())
        GTEST_SKIP() << "no Shift-JIS locale, and localedef could not make one "
                        "(localedef -f SHIFT_JIS -i ja_JP ja_JP.SJIS)";
    EXPECT_TRUE(IsLeadByte(0x82));
    EXPECT_TRUE(IsLeadByte(0xFC));
    EXPECT_FALSE(IsLeadByte(0xB0));  // half-width katakana
    EXPECT_FALSE(IsLeadByte('A'));

    char output[16] = "";
    EXPECT_EQ(Bcd_CheckData(BCD_EAN13, "12\x82\xA0" "3", output, 0, 0), 0);
    EXPECT_STREQ(output, "123");
    output[0] = '\0';
    EXPECT_EQ(Bcd_CheckData(BCD_EAN13, "12\x82", output, 0, 0), 0);
    EXPECT_STREQ(output, "12");
    output[0] = '\0';
    EXPECT_EQ(Bcd_CheckData(BCD_CODE128, "\xB0\xD1" "A", output, 1, 0), 1);
    EXPECT_STREQ(output, "\xB0\xD1" "A");
}

#endif  // _WIN32

}  // namespace
}  // namespace kivbcd
