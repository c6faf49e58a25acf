#include "check/lead_byte.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#endif

namespace kivbcd {

namespace {

// Letters in upper case; '-', '_' and spaces dropped. `out` holds 32 bytes;
// a longer name is no name that we know and gives "".
void NormalizeCodeset(const char* name, char (&out)[32]) {
    unsigned n = 0;
    for (; *name != '\0'; ++name) {
        char c = *name;
        if (c == '-' || c == '_' || c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (n + 1 == sizeof out) {
            n = 0;
            break;
        }
        out[n++] = c;
    }
    out[n] = '\0';
}

bool Equal(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

struct CodesetName {
    const char* name;  // normalised
    uint32_t codePage;
};

constexpr CodesetName kDoubleByteCodesets[] = {
    {"SHIFTJIS", kCodePageShiftJis},   {"SJIS", kCodePageShiftJis},
    {"CP932", kCodePageShiftJis},      {"MS932", kCodePageShiftJis},
    {"WINDOWS31J", kCodePageShiftJis}, {"WINDOWS932", kCodePageShiftJis},
    {"MSKANJI", kCodePageShiftJis},    {"CSSHIFTJIS", kCodePageShiftJis},
    {"SHIFTJISX0213", kCodePageShiftJis},
    {"GBK", kCodePageGbk},             {"GB2312", kCodePageGbk},
    {"EUCCN", kCodePageGbk},           {"CP936", kCodePageGbk},
    {"MS936", kCodePageGbk},           {"WINDOWS936", kCodePageGbk},
    {"GB18030", kCodePageGbk},
    {"EUCKR", kCodePageKorean},        {"UHC", kCodePageKorean},
    {"CP949", kCodePageKorean},        {"MS949", kCodePageKorean},
    {"WINDOWS949", kCodePageKorean},
    {"BIG5", kCodePageBig5},           {"BIG5HKSCS", kCodePageBig5},
    {"CP950", kCodePageBig5},          {"MS950", kCodePageBig5},
    {"WINDOWS950", kCodePageBig5},
};

}  // namespace

uint32_t CodePageOfCodeset(const char* codeset) {
    if (codeset == nullptr) return kSingleByteCodePage;
    char name[32];
    NormalizeCodeset(codeset, name);
    for (const CodesetName& known : kDoubleByteCodesets)
        if (Equal(name, known.name)) return known.codePage;
    return kSingleByteCodePage;
}

#ifdef _WIN32

bool IsLeadByte(uint8_t byte) { return IsDBCSLeadByte(byte) != FALSE; }

LeadByteSet LeadByteSet::Current() {
    LeadByteSet set;
    set.askSystem_ = true;
    return set;
}

#else

// The library never sets the locale itself: the codeset is whatever the
// caller's setlocale made it (the C locale when it made none).
LeadByteSet LeadByteSet::Current() { return OfCodePage(CodePageOfCodeset(nl_langinfo(CODESET))); }

bool IsLeadByte(uint8_t byte) { return LeadByteSet::Current().Contains(byte); }

#endif

}  // namespace kivbcd
