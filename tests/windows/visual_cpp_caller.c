/* A caller built the way Visual C++ builds one: compiled by clang for the
 * MSVC target (the same name decoration and calling convention as cl.exe),
 * linked by lld-link (which reads import libraries as Microsoft's linker
 * does) against kivbcd.lib alone, without a C runtime. It calls each of the
 * six functions through the import library and exits with the number of
 * answers that are wrong, so 0 means that every import reached the function
 * it names in Kivbcd.dll. */
#include "kivbcd.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

static int Same(const uint8_t *a, const char *b, int n) {
    for (int i = 0; i < n; ++i) {
        if (a[i] != (uint8_t)b[i]) return 0;
    }
    return 1;
}

/* Static, so that the compiler zeroes them without a call to memset. */
static BcdBarcode record;
static BcdControlParam param;
static char accepted[32];

void __cdecl start(void) {
    unsigned wrong = 0;

    wrong += Bcd_CheckProtocol(BCD_EAN13 + BCD_COMPANION) != 1;
    wrong += Bcd_CheckProtocol(13) != 0;

    /* EAN-13 400638133393: check digit 1, 95 modules of 3 dots. */
    record.protocol = BCD_EAN13;
    record.widthIndex = 1;
    for (int i = 0; i < 12; ++i) record.data[i] = (uint8_t)"400638133393"[i];
    record.length = 12;
    wrong += Bcd_GetBarcode(&record) != 1;
    wrong += record.symbolWidth != 95 * 3;
    wrong += record.textLength != 13 || !Same(record.text, "4006381333931", 13);
    wrong += record.image[0] != 0xC7; /* dots 0-7 of the start guard: 111 000 11 */

    int32_t shortest = 0, longest = 0;
    wrong += Bcd_GetProtocolLimit(BCD_EAN13, &shortest, &longest) != 1;
    wrong += shortest != 12 || longest != 12;
    wrong += Bcd_CheckDataLength(BCD_EAN13, 12) != 1;
    wrong += Bcd_CheckDataLength(BCD_EAN13, 11) != 0;

    /* Code 39 takes capitals and digits: both come back, terminated. */
    wrong += Bcd_CheckData(BCD_CODE39, "A1", accepted, 0, 0) != 1;
    wrong += !Same((const uint8_t *)accepted, "A1", 3);

    wrong += Bcd_GetControlParam(BCD_EAN13, &param) != 1;
    wrong += Bcd_GetControlParam(13, &param) != 0;

    ExitProcess(wrong);
}
