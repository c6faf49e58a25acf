/* A C program as a user of an installed Kivbcd writes it: the header from the
 * installed tree, the library found by pkg-config or find_package(Kivbcd).
 * Prints the header's version and renders EAN-13 4006381333931; exits with 1
 * when the symbol is not what the barcode's own rules give. */
#include <kivbcd.h>
#include <stdio.h>
#include <string.h>

_Static_assert(sizeof(BcdBarcode) == 666, "BcdBarcode is the packed 666-byte record");

static int Dark(const BcdBarcode *bc, int dot) { return (bc->image[dot / 8] >> (dot % 8)) & 1; }

int main(void) {
    BcdBarcode bc;
    memset(&bc, 0, sizeof bc);
    bc.protocol = BCD_EAN13;
    bc.widthIndex = 1; /* a module of 3 dots */
    memcpy(bc.data, "400638133393", 12);
    bc.length = 12;
    printf("%d.%d.%d\n", KIVBCD_VERSION_MAJOR, KIVBCD_VERSION_MINOR, KIVBCD_VERSION_PATCH);
    if (!Bcd_GetBarcode(&bc)) {
        fprintf(stderr, "Bcd_GetBarcode refused EAN-13 400638133393\n");
        return 1;
    }
    /* 95 modules; the check digit of 400638133393 is 1; the start guard is
     * bar, space, bar, and the first digit after it (0, in the odd set A of
     * the left half, 0001101) begins with three light modules. */
    static const char guard_and_zero[] = "101" "0001101";
    int ok = bc.symbolWidth == 95 * 3 && bc.textLength == 13 &&
             memcmp(bc.text, "4006381333931", 13) == 0;
    for (int module = 0; ok && module < 10; ++module) {
        for (int dot = 0; dot < 3; ++dot) {
            ok = ok && Dark(&bc, module * 3 + dot) == (guard_and_zero[module] == '1');
        }
    }
    if (!ok) {
        fprintf(stderr, "EAN-13 400638133393: width %d, text %.*s, not the symbol expected\n",
                bc.symbolWidth, bc.textLength, (const char *)bc.text);
        return 1;
    }
    return 0;
}
