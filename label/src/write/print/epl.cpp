// EPL2: the label as one direct graphic write (GW) on a label of its size.
//
// Zebra's EPL Programming Guide (14245L-003 Rev. A) is the reference; every
// command is a line ending in a line feed:
//   (an empty line)  ends whatever partial command an earlier job left, as
//                 the guide asks before N;
//   N             clears the image buffer;
//   qw            the label width in dots;
//   Qh,g          the label length and the gap between labels in dots
//                 (p. 139; the gap 16 to 240 dots at 203 dpi): we take 3 mm,
//                 the gap of common die-cut labels;
//   GWx,y,b,r,data   direct graphic write (p. 110): b bytes a row, r rows,
//                 then b * r bytes of binary data and the line feed;
//   Pn            prints n labels.
//
// Bit sense and order: in GW data a 0 bit prints a dot and a 1 bit leaves it
// white, the inverse of our Bitmap; the top bit of a byte is the leftmost
// dot. The padding after the last dot of a row is 1, white.
#include <string>

#include "write/print/print.h"

namespace kivbcd::label::print {

Result<Bytes> WriteEpl(const Bitmap& bitmap, const PrintOptions& print, int dpi) {
    Result<Placement> placed = Place(bitmap, print);
    if (!placed) return placed.error();
    const Placement& place = placed.value();
    const size_t bytes = BytesPerRow(bitmap.width);
    const int gap = (3 * dpi * 10 + 127) / 254;  // 3 mm to the nearest dot

    Bytes job;
    Append(job, "\nN\nq" + std::to_string(place.labelWidth) + "\nQ" +
                    std::to_string(place.labelHeight) + "," + std::to_string(gap) + "\nGW" +
                    std::to_string(place.x) + "," + std::to_string(place.y) + "," +
                    std::to_string(bytes) + "," + std::to_string(bitmap.height) + ",");
    AppendRowsZeroDark(job, bitmap);
    Append(job, "\nP" + std::to_string(place.copies) + "\n");
    return job;
}

}  // namespace kivbcd::label::print
