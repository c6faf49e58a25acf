// Bcd_GetBarcode on a record made whole from the fuzzer's bytes.
//
// The input is the record itself, byte for byte (666 bytes; a shorter input
// is followed by zero bytes). The record sits between canaries. A refusal
// must leave it byte-identical; a rendered record must be consistent, must
// not depend on what image held before, and must come out the same when it
// is rendered again. For the protocols with two rows the other row of the
// same data is rendered too: it has the same geometry and its bars are the
// right part of the base row's bars.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_util.h"
#include "kivbcd.h"

namespace {

using kivbcd::fuzz::Fail;
using kivbcd::fuzz::Guarded;
using kivbcd::fuzz::Require;

constexpr size_t kRecordSize = sizeof(BcdBarcode);
static_assert(kRecordSize == 666);

bool Dark(const BcdBarcode& r, int32_t dot) { return ((r.image[dot / 8] >> (dot % 8)) & 1) != 0; }

int32_t Narrow(const BcdBarcode& r) { return static_cast<int16_t>(r.widthIndex + 2); }

// The dots the encoder draws before its fill. symbolWidth for all protocols
// but UPC-E (51 modules drawn, 53 counted) and the EAN-13 add-ons (124 and
// 151 modules drawn, one more counted).
int32_t DrawnWidth(const BcdBarcode& r) {
    switch (r.protocol) {
        case BCD_UPCE:
        case BCD_UPCE + BCD_COMPANION:
            Require(r.symbolWidth == 53 * Narrow(r), "UPC-E symbolWidth is 53 modules");
            return 51 * Narrow(r);
        case BCD_EAN13_ADDON2:
        case BCD_EAN13_ADDON2 + BCD_COMPANION:
            Require(r.symbolWidth == 125 * Narrow(r), "2-digit add-on symbolWidth is 125 modules");
            return 124 * Narrow(r);
        case BCD_EAN13_ADDON5:
        case BCD_EAN13_ADDON5 + BCD_COMPANION:
            Require(r.symbolWidth == 152 * Narrow(r), "5-digit add-on symbolWidth is 152 modules");
            return 151 * Narrow(r);
        default:
            return r.symbolWidth;
    }
}

// Rows whose last drawn element is a bar: every symbol that ends on a guard
// or a stop pattern (Code 39, Codabar and POSTNET count a light gap, the
// add-on companion rows are light at the end).
bool EndsWithBar(int16_t protocol) {
    switch (protocol) {
        case BCD_ITF: case BCD_UPCA: case BCD_UPCE: case BCD_EAN13: case BCD_EAN8:
        case BCD_CODE128: case BCD_EAN128: case BCD_ITF_SUM: case BCD_EAN13_ADDON2:
        case BCD_EAN13_ADDON5: case BCD_UPCA + BCD_COMPANION: case BCD_UPCE + BCD_COMPANION:
        case BCD_EAN13 + BCD_COMPANION: case BCD_EAN8 + BCD_COMPANION:
            return true;
        default:
            return false;
    }
}

void CheckRendered(const BcdBarcode& before, const BcdBarcode& r) {
    // Inputs stay as they were; length is lowered to 92.
    Require(r.protocol == before.protocol && r.widthIndex == before.widthIndex &&
                r.checkDigit == before.checkDigit && r.ratio == before.ratio,
            "the settings are not written");
    Require(std::memcmp(r.data, before.data, sizeof r.data) == 0, "data is not written");
    Require(r.length == (before.length > 92 ? 92 : before.length), "length is lowered to 92");

    Require(r.textLength >= 1 && r.textLength <= BCD_TEXT_SIZE, "textLength is 1 to 48");
    Require(std::memcmp(r.text + r.textLength, before.text + r.textLength,
                        sizeof r.text - static_cast<size_t>(r.textLength)) == 0,
            "text after textLength keeps its bytes");

    Require(r.symbolWidth > 0, "symbolWidth is positive");
    const int32_t drawn = DrawnWidth(r);
    Require(drawn > 0 && drawn <= BCD_IMAGE_SIZE * 8, "the drawn symbol fits the row");
    Require(drawn <= r.symbolWidth, "nothing is drawn beyond symbolWidth");
    for (int32_t dot = drawn; dot < ((drawn + 7) / 8) * 8; ++dot)
        Require(!Dark(r, dot), "the fill up to the next byte is light");
    for (size_t i = static_cast<size_t>((drawn + 7) / 8); i < sizeof r.image; ++i)
        Require(r.image[i] == 0, "the bytes after the row are 0");
    Require(Dark(r, 0), "every row starts with a bar");
    if (EndsWithBar(r.protocol)) Require(Dark(r, drawn - 1), "the row ends with its last bar");
}

// The other row of a two-row symbol, or 0.
int16_t OtherRow(int16_t protocol) {
    switch (protocol) {
        case BCD_UPCA: case BCD_UPCE: case BCD_EAN13: case BCD_EAN8: case BCD_POSTNET:
        case BCD_EAN13_ADDON2: case BCD_EAN13_ADDON5:
            return static_cast<int16_t>(protocol + BCD_COMPANION);
        case BCD_UPCA + BCD_COMPANION: case BCD_UPCE + BCD_COMPANION:
        case BCD_EAN13 + BCD_COMPANION: case BCD_EAN8 + BCD_COMPANION:
        case BCD_POSTNET + BCD_COMPANION: case BCD_EAN13_ADDON2 + BCD_COMPANION:
        case BCD_EAN13_ADDON5 + BCD_COMPANION:
            return static_cast<int16_t>(protocol - BCD_COMPANION);
        default:
            return 0;
    }
}

// The two rows share their geometry. The companion rows of the EAN/UPC family
// hold some of the base row's bars; the POSTNET companion row holds every
// bar, the tall ones of the base row among them.
void CheckTwoRows(const BcdBarcode& input, const BcdBarcode& rendered, int result) {
    const int16_t other = OtherRow(input.protocol);
    if (other == 0) return;
    BcdBarcode second;
    std::memcpy(&second, &input, sizeof second);
    second.protocol = other;
    const int secondResult = Bcd_GetBarcode(&second);
    Require(secondResult == result, "both rows of a symbol are rendered or both refused");
    if (result == 0) return;
    Require(second.length == rendered.length && second.symbolWidth == rendered.symbolWidth &&
                second.textLength == rendered.textLength &&
                std::memcmp(second.text, rendered.text, sizeof second.text) == 0,
            "both rows have the same text and width");
    const bool baseIsRendered = input.protocol < BCD_COMPANION;
    const BcdBarcode& base = baseIsRendered ? rendered : second;
    const BcdBarcode& companion = baseIsRendered ? second : rendered;
    const bool postnet = base.protocol == BCD_POSTNET;
    for (size_t i = 0; i < sizeof base.image; ++i) {
        const uint8_t fewer = postnet ? base.image[i] : companion.image[i];
        const uint8_t more = postnet ? companion.image[i] : base.image[i];
        Require((fewer & ~more) == 0, "one row's bars are a part of the other row's bars");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BcdBarcode input;
    std::memset(&input, 0, sizeof input);
    std::memcpy(&input, data, size < kRecordSize ? size : kRecordSize);

    Guarded block(kRecordSize);
    std::memcpy(block.Middle(), &input, kRecordSize);
    auto* record = reinterpret_cast<BcdBarcode*>(block.Middle());
    const int result = Bcd_GetBarcode(record);
    Require(block.CanariesIntact(), "nothing is written around the record");
    Require(result == 0 || result == 1, "the result is 0 or 1");

    BcdBarcode rendered;
    std::memcpy(&rendered, record, sizeof rendered);
    if (result == 0) {
        Require(std::memcmp(&rendered, &input, sizeof input) == 0,
                "a refused record is left byte-identical");
        CheckTwoRows(input, rendered, result);
        return 0;
    }
    Require(Bcd_CheckProtocol(input.protocol) == 1, "only known protocols are rendered");
    Require(input.length > 0 && input.widthIndex >= 0, "empty records and negative widths are refused");
    CheckRendered(input, rendered);

    // Rendering the result again changes nothing.
    const int again = Bcd_GetBarcode(record);
    Require(again == 1 && std::memcmp(record, &rendered, sizeof rendered) == 0,
            "rendering a rendered record again gives the same record");
    Require(block.CanariesIntact(), "nothing is written around the record");

    // What image and the other outputs held before does not matter.
    BcdBarcode dirty;
    std::memcpy(&dirty, &input, sizeof dirty);
    for (size_t i = 0; i < sizeof dirty.image; ++i) dirty.image[i] = static_cast<uint8_t>(~input.image[i]);
    dirty.symbolWidth = static_cast<int16_t>(~input.symbolWidth);
    dirty.textLength = static_cast<int16_t>(~input.textLength);
    Require(Bcd_GetBarcode(&dirty) == 1, "the old image does not decide the result");
    Require(std::memcmp(dirty.image, rendered.image, sizeof dirty.image) == 0 &&
                dirty.symbolWidth == rendered.symbolWidth &&
                dirty.textLength == rendered.textLength &&
                std::memcmp(dirty.text, rendered.text, sizeof dirty.text) == 0,
            "the old image does not show in the new one");

    CheckTwoRows(input, rendered, result);
    return 0;
}
