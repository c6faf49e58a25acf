// What the four printer languages share: where the label's bitmap lands on
// the printer's label, its rows packed as the printers take them, and the
// job text around them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kivbcd/label.h"

namespace kivbcd::label::print {

// The printer's label and the bitmap's place on it, in dots.
struct Placement {
    int labelWidth = 0;
    int labelHeight = 0;
    int x = 0;  // the bitmap's top left corner
    int y = 0;
    int copies = 1;
};

// The most copies a job asks for: EPL2's P takes up to 65 535, and no label
// run needs more in one job.
constexpr int kMostCopies = 65535;

// The label size of the options (0: the bitmap's own size plus the origin),
// or an error of kind kOption when the bitmap does not fit on it.
Result<Placement> Place(const Bitmap& bitmap, const PrintOptions& print);

// Whole bytes a row, the last one padded.
inline size_t BytesPerRow(int width) { return (static_cast<size_t>(width) + 7) / 8; }

// Row y of the bitmap into `out` (BytesPerRow bytes): 1 dark, the leftmost
// dot in the top bit, the padding bits after the last dot 0 whatever the
// bitmap holds there.
void PackRow(const Bitmap& bitmap, int y, uint8_t* out);

// Every row of the bitmap packed as PackRow does and inverted, 0 dark and
// the padding 1 (white): the bit sense of EPL2's GW and TSPL's BITMAP.
void AppendRowsZeroDark(Bytes& job, const Bitmap& bitmap);

inline void Append(Bytes& job, std::string_view text) { job.insert(job.end(), text.begin(), text.end()); }
inline void Append(Bytes& job, const uint8_t* data, size_t size) { job.insert(job.end(), data, data + size); }

// Millimetres of `dots` at `dpi`, to 0.01 mm, trailing zeros dropped ("50.8").
std::string Millimetres(int dots, int dpi);

// ---------------------------------------------------------------- the writers

// One job printing `print.copies` labels of the bitmap at the printer's
// resolution `dpi`. Each checks everything before it writes a byte.
Result<Bytes> WriteZpl(const Bitmap& bitmap, const PrintOptions& print, int dpi);
Result<Bytes> WriteEpl(const Bitmap& bitmap, const PrintOptions& print, int dpi);
Result<Bytes> WriteTspl(const Bitmap& bitmap, const PrintOptions& print, int dpi);
Result<Bytes> WriteEscPos(const Bitmap& bitmap, const PrintOptions& print, int dpi);

// ZPL's two encodings of a graphic field's data, for the tests: the hex
// digits with ZPL's repeat counts, and ":Z64:" base64 of the deflated rows
// with its CRC. `WriteZpl` takes the shorter.
std::string ZplAscii(const Bitmap& bitmap, int firstRow, int rows);
std::string ZplZ64(const Bitmap& bitmap, int firstRow, int rows);
// CRC-16 with polynomial 0x1021, initial value 0, no reflection (the CRC of
// ZPL's Z64 and B64 data, taken over the base64 text).
uint16_t Crc16(std::string_view text);

}  // namespace kivbcd::label::print
