// ESC/POS: the label as raster bit images for a receipt printer.
//
// Epson's ESC/POS Application Programming Guide (Ver. 10.01) is the
// reference; every command is bytes, no line ends:
//   ESC @           (1B 40) initialises the printer: left aligned, no modes;
//   GS v 0 m xL xH yL yH d1...dk   (1D 76 30, pp. 292-293) prints a raster
//                   bit image, m = 0 normal size, xL + xH * 256 bytes a row
//                   and yL + yH * 256 rows, both low byte first;
//   GS V 66 0       (1D 56 42 00, pp. 372-373) feeds the paper to the cutter
//                   and cuts, leaving one point uncut;
//   ESC d 4         (1B 64 04) prints and feeds four lines, past the tear
//                   bar, when there is no cut.
// Receipt printers take a limited number of rows in one image (2 303 for
// the TM-T88 family, fewer for some others), so the picture goes in bands
// of at most 2 047 rows, which print one under the other without a gap.
//
// Bit sense and order: a 1 bit prints a dot, the top bit of a byte is the
// leftmost dot, as in our Bitmap.
//
// A receipt has no label to place the bitmap on: the origin and the label
// size become white dots around it in the raster itself.
#include <string>
#include <vector>

#include "write/print/print.h"

namespace kivbcd::label::print {

namespace {

constexpr int kBandRows = 2047;

}  // namespace

Result<Bytes> WriteEscPos(const Bitmap& bitmap, const PrintOptions& print, int /*dpi*/) {
    Result<Placement> placed = Place(bitmap, print);
    if (!placed) return placed.error();
    const Placement& place = placed.value();
    const size_t bytes = BytesPerRow(place.labelWidth);
    if (bytes > 0xffff)
        return Error{ErrorKind::kOutput, "an ESC/POS raster row holds at most 524 280 dots", 0};

    // The whole receipt, origin and margins included, 1 dark.
    std::vector<uint8_t> raster(bytes * static_cast<size_t>(place.labelHeight));
    std::vector<uint8_t> row(BytesPerRow(bitmap.width));
    for (int y = 0; y < bitmap.height; ++y) {
        PackRow(bitmap, y, row.data());
        uint8_t* out = raster.data() + bytes * static_cast<size_t>(place.y + y);
        for (int x = 0; x < bitmap.width; ++x) {
            if ((row[x / 8] >> (7 - x % 8) & 1) == 0) continue;
            const int to = place.x + x;
            out[to / 8] = static_cast<uint8_t>(out[to / 8] | 0x80 >> (to % 8));
        }
    }

    Bytes job = {0x1b, 0x40};
    for (int copy = 0; copy < place.copies; ++copy) {
        for (int first = 0; first < place.labelHeight; first += kBandRows) {
            const int rows = place.labelHeight - first < kBandRows ? place.labelHeight - first
                                                                   : kBandRows;
            const uint8_t head[] = {0x1d,
                                    0x76,
                                    0x30,
                                    0x00,
                                    static_cast<uint8_t>(bytes & 0xff),
                                    static_cast<uint8_t>(bytes >> 8),
                                    static_cast<uint8_t>(rows & 0xff),
                                    static_cast<uint8_t>(rows >> 8)};
            Append(job, head, sizeof head);
            Append(job, raster.data() + bytes * static_cast<size_t>(first),
                   bytes * static_cast<size_t>(rows));
        }
        constexpr uint8_t kCut[] = {0x1d, 0x56, 0x42, 0x00};
        constexpr uint8_t kFeed[] = {0x1b, 0x64, 0x04};
        if (print.cut)
            Append(job, kCut, sizeof kCut);
        else
            Append(job, kFeed, sizeof kFeed);
    }
    return job;
}

}  // namespace kivbcd::label::print
