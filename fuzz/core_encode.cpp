// kivbcd::core::Encode on a request, a row size and a text size taken from
// the fuzzer's bytes.
//
// The input: protocol, widthIndex, checkDigit and ratio (2 bytes each, as in
// a record), the row's size in bytes and the text's size (2 bytes each, up
// to a little beyond the largest the core fills), then the data. Data, row
// and text each sit between canaries. A refusal must leave the row, the text
// and the symbol's outputs as they were. A rendered symbol must fit its
// sizes, leave light every dot after it, not depend on what the row held
// before, and be the same symbol in the largest row and text. Where a
// record could hold the request, Bcd_GetBarcode must agree with it: the same
// reason to refuse, or the same dots, text and width.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/render.h"
#include "fuzz_util.h"
#include "kivbcd.h"
#include "kivbcd/core.hpp"

namespace {

using kivbcd::Refusal;
using kivbcd::fuzz::Guarded;
using kivbcd::fuzz::Require;
namespace core = kivbcd::core;

constexpr size_t kHeader = 12;

int16_t Field(const uint8_t* bytes, size_t at) {
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Sizes from 0 to a little past the core's largest, most of them small.
int32_t SizeField(const uint8_t* bytes, size_t at, int32_t largest) {
    const auto raw = static_cast<uint16_t>(Field(bytes, at));
    return raw % 4 == 0 ? static_cast<int32_t>(raw % (largest + 64)) : static_cast<int32_t>(raw % 600);
}

// The dots drawn of a symbol `width` dots wide: UPC-E counts two light
// modules after its end guard (51 drawn of 53), the EAN-13 add-ons one (124
// of 125, 151 of 152), which may lie past the row.
int32_t DrawnWidth(int16_t protocol, int32_t width) {
    switch (protocol & ~BCD_COMPANION) {
        case BCD_UPCE: return width / 53 * 51;
        case BCD_EAN13_ADDON2: return width / 125 * 124;
        case BCD_EAN13_ADDON5: return width / 152 * 151;
        default: return width;
    }
}

struct Rendered {
    Refusal why;
    std::vector<uint8_t> row;
    std::vector<uint8_t> text;
    int32_t width;
    int32_t textLength;
};

// Encode into guarded buffers prefilled with `fill`.
Rendered Render(const core::Request& request, int32_t rowBytes, int32_t textSize, uint8_t fill) {
    const auto rowSize = static_cast<size_t>(std::max(rowBytes, 0));
    const auto textRoom = static_cast<size_t>(std::max(textSize, 0));
    Guarded row(rowSize);
    Guarded text(textRoom);
    std::memset(row.Middle(), fill, rowSize);
    std::memset(text.Middle(), fill, textRoom);
    core::Symbol symbol{row.Middle(), rowBytes, text.Middle(), textSize, -7, -9};
    const Refusal why = core::Encode(request, symbol);
    Require(row.CanariesIntact() && text.CanariesIntact(), "nothing written around the buffers");
    Rendered r{why, std::vector<uint8_t>(row.Middle(), row.Middle() + rowSize),
               std::vector<uint8_t>(text.Middle(), text.Middle() + textRoom), symbol.width,
               symbol.textLength};
    if (why != Refusal::kNone) {
        Require(symbol.width == -7 && symbol.textLength == -9, "a refusal leaves the outputs");
        Require(std::all_of(r.row.begin(), r.row.end(), [fill](uint8_t b) { return b == fill; }),
                "a refusal leaves the row");
        Require(std::all_of(r.text.begin(), r.text.end(), [fill](uint8_t b) { return b == fill; }),
                "a refusal leaves the text");
        return r;
    }
    const int32_t rowDots = 8 * std::min(rowBytes, core::kMaxRowBytes);
    Require(symbol.width > 0 && DrawnWidth(request.protocol, symbol.width) <= rowDots,
            "the symbol fits the row");
    Require(symbol.textLength >= 0 && symbol.textLength <= std::min(textSize, core::kMaxTextLength),
            "the text fits its size");
    for (int32_t dot = DrawnWidth(request.protocol, symbol.width); dot < rowDots; ++dot)
        Require(((r.row[static_cast<size_t>(dot / 8)] >> (dot % 8)) & 1) == 0,
                "light after the symbol");
    r.row.resize(static_cast<size_t>(rowDots / 8));  // the bytes past the largest row are not its
    r.text.resize(static_cast<size_t>(symbol.textLength));
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < kHeader) return 0;
    const size_t length = std::min(size - kHeader, size_t{core::kMaxDataLength + 8});
    Guarded data(length);
    std::memcpy(data.Middle(), bytes + kHeader, length);
    core::Request request;
    request.protocol = Field(bytes, 0);
    request.widthIndex = Field(bytes, 2);
    request.checkDigit = Field(bytes, 4);
    request.ratio = Field(bytes, 6);
    request.data = data.Middle();
    request.length = static_cast<int32_t>(length);
    const int32_t rowBytes = SizeField(bytes, 8, core::kMaxRowBytes);
    const int32_t textSize = SizeField(bytes, 10, core::kMaxTextLength);

    const Rendered first = Render(request, rowBytes, textSize, 0x00);
    Require(data.CanariesIntact(), "the data is only read");
    if (first.why == Refusal::kNone) {
        const Rendered again = Render(request, rowBytes, textSize, 0xFF);
        Require(again.why == Refusal::kNone && again.row == first.row && again.text == first.text &&
                    again.width == first.width,
                "the symbol does not depend on what the buffers held");
        const Rendered largest = Render(request, core::kMaxRowBytes, core::kMaxTextLength, 0x5A);
        Require(largest.why == Refusal::kNone && largest.width == first.width &&
                    largest.text == first.text &&
                    std::equal(first.row.begin(), first.row.end(), largest.row.begin()),
                "the same symbol in the largest row and text");
    }

    // A record holds 92 data bytes, a row of 512 bytes and 48 text characters;
    // its data past the length is zero, as Encode's is.
    if (length >= 1 && length <= BCD_DATA_SIZE && rowBytes == BCD_IMAGE_SIZE &&
        textSize == BCD_TEXT_SIZE) {
        BcdBarcode record;
        std::memset(&record, 0, sizeof record);
        record.protocol = request.protocol;
        record.widthIndex = request.widthIndex;
        record.checkDigit = request.checkDigit;
        record.ratio = request.ratio;
        std::memcpy(record.data, data.Middle(), length);
        record.length = static_cast<int16_t>(length);
        const Refusal why = kivbcd::GetBarcode(record);
        Require(why == first.why, "Bcd_GetBarcode refuses for the same reason");
        if (why == Refusal::kNone)
            Require(std::memcmp(record.image, first.row.data(), BCD_IMAGE_SIZE) == 0 &&
                        record.symbolWidth == first.width && record.textLength == first.textLength &&
                        std::memcmp(record.text, first.text.data(), first.text.size()) == 0,
                    "Bcd_GetBarcode draws the same symbol");
    }
    return 0;
}
