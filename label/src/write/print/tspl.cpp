// TSPL: the label as one BITMAP on a label of its size.
//
// TSC's TSPL/TSPL2 Programming Manual is the reference; every command is a
// line ending in CR LF:
//   SIZE w mm,h mm    the label width and length (millimetres take a space
//                     before "mm"); the printer rounds them back to its dots;
//   GAP 3 mm,0 mm     the gap between labels and its offset: 3 mm, the gap of
//                     common die-cut labels;
//   CLS               clears the image buffer;
//   BITMAP x,y,b,r,0,data   b bytes a row, r rows, mode 0 (overwrite), then
//                     b * r bytes of binary data;
//   PRINT n           prints n labels.
//
// Bit sense and order: in BITMAP data a 0 bit prints a dot and a 1 bit
// leaves it white, the inverse of our Bitmap; the top bit of a byte is the
// leftmost dot. The padding after the last dot of a row is 1, white.
#include <string>

#include "write/print/print.h"

namespace kivbcd::label::print {

Result<Bytes> WriteTspl(const Bitmap& bitmap, const PrintOptions& print, int dpi) {
    Result<Placement> placed = Place(bitmap, print);
    if (!placed) return placed.error();
    const Placement& place = placed.value();
    const size_t bytes = BytesPerRow(bitmap.width);

    Bytes job;
    Append(job, "SIZE " + Millimetres(place.labelWidth, dpi) + " mm," +
                    Millimetres(place.labelHeight, dpi) + " mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nBITMAP " +
                    std::to_string(place.x) + "," + std::to_string(place.y) + "," +
                    std::to_string(bytes) + "," + std::to_string(bitmap.height) + ",0,");
    AppendRowsZeroDark(job, bitmap);
    Append(job, "\r\nPRINT " + std::to_string(place.copies) + "\r\n");
    return job;
}

}  // namespace kivbcd::label::print
