// Write: the dispatch to the writer of each format.
#include <string>

#include "layout/bitmap.h"
#include "kivbcd/label.h"
#include "write/writers.h"
#include "input/options.h"
#include "write/print/print_options.h"

namespace kivbcd::label {

bool CanWrite(Format format) {
    switch (format) {
        case Format::kPbm: return true;
        case Format::kPng: return CanWritePng();
        case Format::kSvg:
        case Format::kPdf: return CanWriteVector();
        case Format::kZpl:
        case Format::kEpl:
        case Format::kTspl:
        case Format::kEscPos: return true;
        default: return false;
    }
}

namespace {

Error Over(std::string message, const char* option) {
    Error error{ErrorKind::kOutput, std::move(message), 0};
    if (option != nullptr) error.option = FindOption(option);
    return error;
}

std::string Count(long long n) { return std::to_string(n); }

struct Size {
    long long width;
    long long height;
};

// The label's dots after rotation: its bitmap's, or for a label laid out
// without one, its layout's turned as the bitmap would be.
Size DotsOf(const Label& label) {
    if (!label.bitmap.bits.empty()) return {label.bitmap.width, label.bitmap.height};
    const bool turned = label.options.rotate == 90 || label.options.rotate == 270;
    const Layout& layout = label.layout;
    return turned ? Size{layout.height, layout.width} : Size{layout.width, layout.height};
}

}  // namespace

std::optional<Error> CheckPictureSize(const Label& label) {
    const Size dots = DotsOf(label);
    const long long width = dots.width * label.options.scale;
    const long long height = dots.height * label.options.scale;
    const char* scale = label.options.scale > 1 ? "scale" : nullptr;
    if (width > kLargestPictureSide || height > kLargestPictureSide)
        return Over("the picture would be " + Count(width) + " x " + Count(height) +
                        " pixels, more than " + Count(kLargestPictureSide) + " a side",
                    scale);
    if (width * height > kMostOutputDots)
        return Over("the picture would be " + Count(width) + " x " + Count(height) + " = " +
                        Count(width * height) + " pixels, more than " + Count(kMostOutputDots),
                    scale);
    return std::nullopt;
}

// The budget of a printer job, before any of it is made: the label's dots
// (ESC/POS sends its raster once a copy, the others once and a count), and
// the bytes, ZPL's hexadecimal two a byte of rows at worst.
std::optional<Error> CheckJobSize(const Label& label, Format format) {
    const PrintOptions print = print::ResolveLabelSize(label.options.print, label.options.dpi);
    const Size own = DotsOf(label);
    const long long width = print.labelWidth > 0 ? print.labelWidth : print.originX + own.width;
    const long long height = print.labelHeight > 0 ? print.labelHeight : print.originY + own.height;
    const long long copies = format == Format::kEscPos ? print.copies : 1;
    const long long dots = width * height * copies;
    const long long bytes = (width + 7) / 8 * height * copies * (format == Format::kZpl ? 2 : 1);
    const bool labelGiven = print.labelWidth > 0 || print.labelHeight > 0;
    const char* option = copies > 1 ? "copies" : labelGiven ? "label" : nullptr;
    const std::string what = std::string("the ") + FormatName(format) + " job would be " +
                             Count(width) + " x " + Count(height) + " dots" +
                             (copies > 1 ? " x " + Count(copies) + " copies" : "");
    if (dots > kMostOutputDots)
        return Over(what + " = " + Count(dots) + " dots, more than " + Count(kMostOutputDots), option);
    if (bytes > kMostOutputBytes)
        return Over(what + ", " + Count(bytes) + " bytes, more than " + Count(kMostOutputBytes), option);
    return std::nullopt;
}

namespace {

bool IsVector(Format format) { return format == Format::kSvg || format == Format::kPdf; }

std::optional<Error> CheckWritable(const Label& label, Format format) {
    if (auto error = CheckWrite(label, format)) return error;
    if (!IsVector(format) && label.bitmap.bits.empty())
        return Error{ErrorKind::kOutput,
                     std::string("the label was laid out without its bitmap (RenderLayout); ") +
                         FormatName(format) + " needs Render",
                     0};
    return std::nullopt;
}

}  // namespace

std::optional<Error> CheckWrite(const Label& label, Format format) {
    if (!CanWrite(format))
        return Error{ErrorKind::kOutput,
                     std::string("this build cannot write ") + FormatName(format), 0};
    if (auto error = CheckFormat(label.options, format)) return *std::move(error);
    if (format == Format::kPng || format == Format::kPbm) {
        if (auto error = CheckPictureSize(label)) return *std::move(error);
    } else if (!IsVector(format)) {
        if (auto error = CheckJobSize(label, format)) return *std::move(error);
    }
    return std::nullopt;
}

Result<Bytes> Write(const Label& label, Format format) {
    if (auto error = CheckWritable(label, format)) return *std::move(error);
    switch (format) {
        case Format::kPbm: return WritePbm(label);
        case Format::kPng: return WritePng(label);
        case Format::kSvg: return WriteSvg(label);
        case Format::kPdf: return WritePdf(label);
        case Format::kZpl:
        case Format::kEpl:
        case Format::kTspl:
        case Format::kEscPos: return WritePrintJob(label, format);
        default: break;
    }
    return Error{ErrorKind::kOutput, std::string("this build cannot write ") + FormatName(format),
                 0};
}

// PNG straight into the caller's bytes (once its size is checked, nothing
// can fail); the other formats are made and then moved in.
std::optional<Error> WriteInto(Bytes& out, const Label& label, Format format) {
    if (auto error = CheckWritable(label, format)) return error;
    if (format == Format::kPng) {
        out.clear();
        return AppendPng(out, label);
    }
    Result<Bytes> written = Write(label, format);
    if (!written) return written.error();
    out = std::move(written).value();
    return std::nullopt;
}

}  // namespace kivbcd::label
