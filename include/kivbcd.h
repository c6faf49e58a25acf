/*
 * Kivbcd - one-dimensional barcodes rendered as rows of printer dots.
 *
 * The caller fills a BcdBarcode with a protocol code, a width setting and the
 * data characters and calls Bcd_GetBarcode. The library writes back a row of
 * up to 4096 dots (image, one bit per dot), the symbol width in dots and the
 * human-readable text. The library keeps no state and allocates nothing that
 * outlives a call; calls on different records may run at the same time.
 *
 * Every function returns 1 for success and 0 for failure.
 */
#ifndef KIVBCD_H
#define KIVBCD_H

#include <stdint.h>

/* Version of the library and of this header. The build takes its version
 * from these three lines, so the header, the shared library's file name,
 * the packages and the DLL's version resource always agree. A change of
 * KIVBCD_VERSION_MAJOR means a change of the binary interface. */
#define KIVBCD_VERSION_MAJOR 1
#define KIVBCD_VERSION_MINOR 0
#define KIVBCD_VERSION_PATCH 0

/* Calling convention and linkage of the exported functions. On Windows they
 * are exported from Kivbcd.dll (32-bit or 64-bit, the same header for both),
 * and on 32-bit Windows they are __stdcall; define KIVBCD_STATIC to link the
 * static library instead. (The DLL's build defines
 * KIVBCD_DEF_EXPORTS: its .def file names the exports.) Elsewhere they are
 * plain C functions. */
#if defined(_WIN32)
#  if defined(_M_IX86) || defined(__i386__)
#    define BCD_CALL __stdcall
#  else
#    define BCD_CALL
#  endif
#  if defined(KIVBCD_STATIC) || defined(KIVBCD_DEF_EXPORTS)
#    define BCD_API
#  elif defined(KIVBCD_BUILDING)
#    define BCD_API __declspec(dllexport)
#  else
#    define BCD_API __declspec(dllimport)
#  endif
#else
#  define BCD_CALL
#  if defined(KIVBCD_BUILDING) && defined(__GNUC__)
#    define BCD_API __attribute__((visibility("default")))
#  else
#    define BCD_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Protocol codes. */
#define BCD_CODE39        0  /* Code 39 */
#define BCD_ITF           1  /* Interleaved 2 of 5, check digit on request */
#define BCD_UPCA          2  /* UPC-A */
#define BCD_UPCE          3  /* UPC-E, number system 0 */
#define BCD_EAN13         4  /* EAN-13 */
#define BCD_EAN8          5  /* EAN-8 */
#define BCD_CODABAR       6  /* Codabar */
#define BCD_CODE128       7  /* Code 128 */
#define BCD_EAN128        8  /* UCC/EAN-128 (GS1-128) */
#define BCD_POSTNET       9  /* POSTNET */
#define BCD_ITF_SUM      10  /* Interleaved 2 of 5, digit-sum check, 3:1 */
#define BCD_EAN13_ADDON2 11  /* EAN-13 with a 2-digit add-on */
#define BCD_EAN13_ADDON5 12  /* EAN-13 with a 5-digit add-on */

/* Base code + BCD_COMPANION renders the second row of a symbol with two bar
 * heights (codes 130, 131, 132, 133, 137, 139 and 140). */
#define BCD_COMPANION   128

#define BCD_DATA_SIZE    92
#define BCD_IMAGE_SIZE  512   /* bytes: 4096 dots */
#define BCD_TEXT_SIZE    48

#pragma pack(push, 1)
/* The request and result record: 666 bytes, no gaps. */
typedef struct BcdBarcode {
    int16_t protocol;                  /* in: protocol code */
    int16_t widthIndex;                /* in: narrow width in dots minus 2 */
    int16_t checkDigit;                /* in: nonzero adds the optional check character */
    int16_t ratio;                     /* in: 1 gives 5:2, 2 gives 2:1, other 3:1 */
    uint8_t data[BCD_DATA_SIZE];       /* in: data characters, no terminator */
    int16_t length;                    /* in: characters in data; lowered to 92 */
    uint8_t image[BCD_IMAGE_SIZE];     /* out: dot k is bit (k % 8) of byte (k / 8), 1 dark */
    int16_t symbolWidth;               /* out: width of the symbol in dots */
    uint8_t text[BCD_TEXT_SIZE];       /* out: human-readable characters, no terminator */
    int16_t textLength;                /* out: characters in text */
} BcdBarcode;
#pragma pack(pop)

/* Which of the caller's settings apply to a protocol: 5 applies, 0 does not. */
typedef struct BcdControlParam {
    int32_t slot[10];
} BcdControlParam;

/* 1 if protocol is one of the 20 protocol codes. */
BCD_API int BCD_CALL Bcd_CheckProtocol(int32_t protocol);

/* Renders the symbol that the record asks for. 0 when the protocol code is
 * unknown, length is 0 or less, widthIndex is negative, the data holds a
 * character that the symbology cannot draw, or the symbol would not fit
 * (text over 48 characters, more than 4096 dots); the record is then left
 * unchanged byte for byte. */
BCD_API int BCD_CALL Bcd_GetBarcode(BcdBarcode *barcode);

/* Shortest and longest data length of a base protocol (0 to 12). Both outputs
 * are written also when the result is 0 (with 1 and 30). */
BCD_API int BCD_CALL Bcd_GetProtocolLimit(int32_t protocol, int32_t *minLength,
                                          int32_t *maxLength);

/* 1 if dataLength is an acceptable data length for the protocol. */
BCD_API int BCD_CALL Bcd_CheckDataLength(int32_t protocol, int32_t dataLength);

/* Appends every character of input that the protocol accepts to output, each
 * followed by a terminator, and returns 1 when all of input was accepted (and,
 * with checkLength nonzero, the length and the Codabar start/stop placement
 * pass). markerStyle 0 lets the markers 0xD5/0xD6 through, any other value
 * ">" and "<". input and output are terminated strings.
 *
 * output must have room for its current contents, strlen(input) more bytes
 * and a terminator. It is not touched when protocol is not 0 to 12. */
BCD_API int BCD_CALL Bcd_CheckData(int32_t protocol, const char *input, char *output,
                                   int32_t checkLength, int32_t markerStyle);

/* Fills the slots of param for the protocol; 0 for codes other than 0 to 12. */
BCD_API int BCD_CALL Bcd_GetControlParam(int32_t protocol, BcdControlParam *param);

#ifdef __cplusplus
}
#endif

#endif /* KIVBCD_H */
