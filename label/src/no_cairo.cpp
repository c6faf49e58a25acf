// A build without cairo: no text in the bitmap, no SVG or PDF.
#include "text.h"
#include "writers.h"

namespace kivbcd::label {

void DrawTexts(Bitmap&, const std::vector<TextRun>&) {}

bool CanWriteVector() { return false; }

Result<Bytes> WriteSvg(const Label&) {
    return Error{ErrorKind::kOutput, "this build cannot write svg", 0};
}

Result<Bytes> WritePdf(const Label&) {
    return Error{ErrorKind::kOutput, "this build cannot write pdf", 0};
}

}  // namespace kivbcd::label
