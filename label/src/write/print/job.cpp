// The placement and the rows shared by the four printer languages.
#include <cstdio>
#include <string>

#include "write/print/print.h"
#include "write/print/print_options.h"
#include "write/writers.h"

namespace kivbcd::label::print {

namespace {

std::string Size(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " dots";
}

}  // namespace

Result<Placement> Place(const Bitmap& bitmap, const PrintOptions& print) {
    if (bitmap.width <= 0 || bitmap.height <= 0)
        return Error{ErrorKind::kOutput, "the label is empty", 0};
    // Options filled in by hand that Render's checks did not see.
    const auto refuse = [](const char* option, const char* takes) {
        Error error{ErrorKind::kOption, takes, 0};
        error.option = FindOption(option);
        return error;
    };
    if (print.originX < 0 || print.originY < 0) return refuse("origin", "takes X,Y in whole dots from 0");
    if (print.labelWidth < 0 || print.labelHeight < 0) return refuse("label", "takes WxH above 0");
    if (print.copies < 1 || print.copies > kMostCopies)
        return refuse("copies", "takes a whole number from 1 to 65535");

    // Widths in long: an origin near INT_MAX must not wrap around.
    const long needWidth = static_cast<long>(print.originX) + bitmap.width;
    const long needHeight = static_cast<long>(print.originY) + bitmap.height;
    Placement place;
    place.x = print.originX;
    place.y = print.originY;
    place.copies = print.copies;
    place.labelWidth = print.labelWidth > 0 ? print.labelWidth : static_cast<int>(needWidth);
    place.labelHeight = print.labelHeight > 0 ? print.labelHeight : static_cast<int>(needHeight);
    if (needWidth > place.labelWidth || needHeight > place.labelHeight ||
        needWidth > 0x7fff'ffffL || needHeight > 0x7fff'ffffL)
        return Error{ErrorKind::kOption,
                     "the symbol (" + Size(bitmap.width, bitmap.height) + " at " +
                         std::to_string(print.originX) + "," + std::to_string(print.originY) +
                         ") does not fit on the label (" +
                         Size(place.labelWidth, place.labelHeight) + ")",
                     0};
    return place;
}

void PackRow(const Bitmap& bitmap, int y, uint8_t* out) {
    const size_t bytes = BytesPerRow(bitmap.width);
    const uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
    for (size_t i = 0; i < bytes; ++i) out[i] = row[i];
    if (const int tail = bitmap.width % 8; tail != 0)
        out[bytes - 1] &= static_cast<uint8_t>(0xff00u >> tail);
}

void AppendRowsZeroDark(Bytes& job, const Bitmap& bitmap) {
    const size_t bytes = BytesPerRow(bitmap.width);
    const size_t start = job.size();
    job.resize(start + bytes * static_cast<size_t>(bitmap.height));
    for (int y = 0; y < bitmap.height; ++y) {
        uint8_t* row = job.data() + start + bytes * static_cast<size_t>(y);
        PackRow(bitmap, y, row);
        for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(~row[i]);
    }
}

std::string Millimetres(int dots, int dpi) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", dots * 25.4 / dpi);
    std::string mm = text;
    while (mm.back() == '0') mm.pop_back();
    if (mm.back() == '.') mm.pop_back();
    return mm;
}

}  // namespace kivbcd::label::print

namespace kivbcd::label {

Result<Bytes> WritePrintJob(const Label& label, Format format) {
    const int dpi = label.options.dpi;
    const PrintOptions print = print::ResolveLabelSize(label.options.print, dpi);
    switch (format) {
        case Format::kZpl: return print::WriteZpl(label.bitmap, print, dpi);
        case Format::kEpl: return print::WriteEpl(label.bitmap, print, dpi);
        case Format::kTspl: return print::WriteTspl(label.bitmap, print, dpi);
        case Format::kEscPos: return print::WriteEscPos(label.bitmap, print, dpi);
        default: break;
    }
    return Error{ErrorKind::kOutput, std::string(FormatName(format)) + " is no printer language", 0};
}

}  // namespace kivbcd::label
