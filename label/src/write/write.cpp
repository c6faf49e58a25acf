// Write: the dispatch to the writer of each format.
#include <string>

#include "layout/bitmap.h"
#include "kivbcd/label.h"
#include "write/writers.h"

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

std::optional<Error> CheckPictureSize(const Label& label) {
    const long width = static_cast<long>(label.bitmap.width) * label.options.scale;
    const long height = static_cast<long>(label.bitmap.height) * label.options.scale;
    if (width <= kLargestSide && height <= kLargestSide) return std::nullopt;
    return Error{ErrorKind::kOutput,
                 "the picture would be " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels, more than " +
                     std::to_string(kLargestSide) + " a side; use a smaller --scale",
                 0};
}

namespace {

std::optional<Error> CheckWritable(const Label& label, Format format) {
    if (!CanWrite(format))
        return Error{ErrorKind::kOutput,
                     std::string("this build cannot write ") + FormatName(format), 0};
    const bool vector = format == Format::kSvg || format == Format::kPdf;
    if (!vector && label.bitmap.bits.empty())
        return Error{ErrorKind::kOutput,
                     std::string("the label was laid out without its bitmap (RenderLayout); ") +
                         FormatName(format) + " needs Render",
                     0};
    const bool coloured = format == Format::kPng || vector;
    if (!coloured && !BlackOnWhite(label.options))
        return Error{ErrorKind::kOption,
                     std::string("colours other than black on white (fg, bg) are for png, svg "
                                 "and pdf, not ") +
                         FormatName(format),
                     0};
    return std::nullopt;
}

}  // namespace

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
        if (auto error = CheckPictureSize(label)) return error;
        out.clear();
        return AppendPng(out, label);
    }
    Result<Bytes> written = Write(label, format);
    if (!written) return written.error();
    out = std::move(written).value();
    return std::nullopt;
}

}  // namespace kivbcd::label
