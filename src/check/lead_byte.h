// Lead bytes of double-byte characters in the ANSI code page.
//
// Text handed to the input filter is in the process's ANSI code page. In the
// double-byte code pages (Japanese, Chinese, Korean) some bytes start a
// two-byte character; the filter refuses such characters whole. On Windows
// the system answers for the current code page; elsewhere the code page is
// the one that the codeset of the LC_CTYPE locale names.
#pragma once

#include <cstdint>

namespace kivbcd {

// Windows numbers of the double-byte ANSI code pages; 0 stands for any code
// page without double-byte characters (UTF-8 and the C locale among them).
inline constexpr uint32_t kSingleByteCodePage = 0;
inline constexpr uint32_t kCodePageShiftJis = 932;
inline constexpr uint32_t kCodePageGbk = 936;
inline constexpr uint32_t kCodePageKorean = 949;
inline constexpr uint32_t kCodePageBig5 = 950;

// Is this byte a lead byte in the current ANSI code page?
bool IsLeadByte(uint8_t byte);

// The code page that a codeset name stands for, as nl_langinfo(CODESET)
// reports it ("SHIFT_JIS", "EUC-KR", "BIG5-HKSCS", ...); case, '-' and '_'
// do not matter. Unknown names give kSingleByteCodePage.
uint32_t CodePageOfCodeset(const char* codeset);

// The lead bytes of one code page, fixed for the length of a check.
class LeadByteSet {
public:
    // The current ANSI code page, looked up once here.
    static LeadByteSet Current();

    // A code page given by its number; numbers other than 932, 936, 949 and
    // 950 have no lead bytes.
    static constexpr LeadByteSet OfCodePage(uint32_t codePage) {
        switch (codePage) {
            case kCodePageShiftJis:  // JIS X 0208 in Shift-JIS: 0x81-0x9F, 0xE0-0xFC
                return LeadByteSet(0x81, 0x9F, 0xE0, 0xFC);
            case kCodePageGbk:
            case kCodePageKorean:
            case kCodePageBig5:
                return LeadByteSet(0x81, 0xFE, 0x81, 0xFE);
            default:
                return LeadByteSet();
        }
    }

    bool Contains(uint8_t byte) const {
#ifdef _WIN32
        if (askSystem_) return IsLeadByte(byte);
#endif
        return (byte >= low1_ && byte <= high1_) || (byte >= low2_ && byte <= high2_);
    }

private:
    // No lead bytes: empty ranges.
    constexpr LeadByteSet() = default;
    constexpr LeadByteSet(uint8_t low1, uint8_t high1, uint8_t low2, uint8_t high2)
        : low1_(low1), high1_(high1), low2_(low2), high2_(high2) {}

    uint8_t low1_ = 1;
    uint8_t high1_ = 0;
    uint8_t low2_ = 1;
    uint8_t high2_ = 0;
#ifdef _WIN32
    bool askSystem_ = false;
#endif
};

}  // namespace kivbcd
