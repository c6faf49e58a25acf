// Reading rendered rows back with independent decoders (zbar, zxing-cpp).
//
// A typical decode test renders a record, lays its row out as a picture and
// asks each decoder for exactly one symbol with the expected content:
//
//     BcdBarcode r = MakeBarcode(BCD_CODE39, "CODE 39", 0, 1, 2);
//     ASSERT_TRUE(Render(r));
//     const Picture picture = RecordToPicture(r);
//     EXPECT_TRUE(DecodesTo(Decoder::Zbar, picture, Expected("CODE-39", "CODE 39R")));
//     EXPECT_TRUE(DecodesTo(Decoder::Zxing, picture, Expected("Code39", "CODE 39", false, "]A3"),
//                           {.code39Check = true}));
//
// What the decoders installed here (zbar 0.23.9x, zxing-cpp 1.4) report:
//
// - Text is the decoded bytes as the decoder produced them, never transcoded.
//   zbar's linear decoders hand out plain bytes (ZBAR_CFG_BINARY only changes
//   QR/SQ code text); zxing-cpp's come from Result::bytes(). In Code 128 both
//   return the control characters of code set A as the bytes 0x00 to 0x1F and
//   an FNC1 after the first position as GS (0x1D); an FNC1 in first position
//   sets `gs1` and is not in the text. zbar does not implement FNC4 (the text
//   comes out without the 0x80 offset); zxing-cpp adds 0x80.
// - zbar has no Code 39 check character support at all: with
//   `code39Check` its text still ends in the check character, and nothing is
//   verified. zxing-cpp with `code39Check` verifies the check character,
//   drops it from the text and reports the identifier "]A3" (ISO/IEC 16388: check
//   verified and not transmitted); a symbol whose
//   last character is not a valid check is not read.
// - zxing-cpp reports a symbology identifier ("]A0", "]C1", "]E0", ...);
//   zbar reports none (empty).
// - EAN/UPC text carries the check digit: EAN-13 13 digits, UPC-A 12,
//   UPC-E 8 (number system, six digits, check), EAN-8 8.
// - Interleaved 2 of 5: zbar reads from 2 digits with `itfMinLength2`;
//   zxing-cpp 1.4 has a fixed minimum of 6 digits and reads shorter symbols
//   not at all.
// - Codabar: zbar always keeps the start/stop letters; without
//   `codabarStartStop` this layer strips them, as zxing-cpp does itself.
// - An EAN/UPC symbol with an add-on: zbar gives one "COMPOSITE" symbol
//   whose text is the main digits followed by the add-on digits, with the
//   add-on alone in `addOn`; zxing-cpp gives the main symbology with the
//   add-on digits appended to the text (a space between them is removed) and
//   again copied to `addOn`.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kivbcd.h"

namespace kivbcd::testing {

// An 8-bit grey picture, 0 black and 255 white, rows top to bottom.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

constexpr int kPictureHeight = 80;

// Lays out `dots` dots of a rendered row (bit k % 8 of byte k / 8, 1 dark)
// with `quietDots` light dots on each side, repeated to `height` rows. One
// dot is one pixel.
Picture RowToPicture(const uint8_t* image, int dots, int quietDots, int height = kPictureHeight);

// The record's row: its drawn dots (symbolWidth, or `dots` when given) with a
// quiet zone of `quietModules` narrow widths (widthIndex + 2 dots) each side.
Picture RecordToPicture(const BcdBarcode& barcode, int quietModules = 12, int dots = -1);

struct Decoded {
    std::string symbology;  // the decoder's own name, e.g. "CODE-39", "Code39"
    std::string text;       // the decoded bytes
    bool gs1 = false;       // the decoder flagged GS1 (FNC1 in first position)
    std::string symbologyIdentifier;  // e.g. "]C1" where the decoder reports one
    std::string addOn;      // EAN-2/EAN-5 add-on digits, when one was read
};

struct DecodeOptions {
    bool code39Check = false;       // the last character is a mod-43 check (zxing-cpp only)
    bool code39Extended = false;    // full ASCII pairs read as one character (zxing-cpp only)
    bool itfMinLength2 = true;      // zbar: accept ITF from 2 digits (zbar's default is 6)
    bool upce = true;               // zbar: UPC-E enabled
    bool addOns = false;            // read EAN-2/EAN-5 add-ons
    bool codabarStartStop = true;   // keep Codabar start/stop in the text
};

// A new zbar scanner for every call: a reused one can carry a half symbol
// into the next picture.
std::vector<Decoded> DecodeWithZbar(const Picture& picture, const DecodeOptions& options = {});
std::vector<Decoded> DecodeWithZxing(const Picture& picture, const DecodeOptions& options = {});

enum class Decoder { Zbar, Zxing };

const char* DecoderName(Decoder decoder);
std::vector<Decoded> Decode(Decoder decoder, const Picture& picture,
                            const DecodeOptions& options = {});

// A record for `protocol` with the data bytes and settings, all else zero.
BcdBarcode MakeBarcode(int protocol, std::string_view data, int widthIndex = 0,
                       int checkDigit = 0, int ratio = 2);

// Bcd_GetBarcode on the record; true when it rendered.
bool Render(BcdBarcode& barcode);

// Bytes in printable form for messages: control and high bytes as \xNN.
std::string Printable(std::string_view bytes);
// Everything the decoder read, one symbol per line, for failure messages.
std::string Describe(const std::vector<Decoded>& symbols);

// An expected symbol for DecodesTo; the empty strings are not compared.
Decoded Expected(std::string symbology, std::string text, bool gs1 = false,
                 std::string symbologyIdentifier = {}, std::string addOn = {});

// Success when the decoder reads exactly one symbol from the picture and it
// matches `expected`: `text` and `gs1` always, `symbology`,
// `symbologyIdentifier` and `addOn` only where not empty.
::testing::AssertionResult DecodesTo(Decoder decoder, const Picture& picture,
                                     const Decoded& expected, const DecodeOptions& options = {});

// Success when the decoder reads no symbol at all.
::testing::AssertionResult DecodesToNothing(Decoder decoder, const Picture& picture,
                                            const DecodeOptions& options = {});

}  // namespace kivbcd::testing
