// The human-readable characters through cairo's text, thresholded to whole dots.
#include <cairo.h>

#include "bitmap.h"
#include "cairo_common.h"
#include "text.h"

namespace kivbcd::label {

void DrawTexts(Bitmap& bitmap, const std::vector<TextRun>& texts) {
    if (texts.empty() || bitmap.width == 0 || bitmap.height == 0) return;
    cairo_surface_t* mask =
        cairo_image_surface_create(CAIRO_FORMAT_A8, bitmap.width, bitmap.height);
    cairo_t* cr = cairo_create(mask);
    ShowTexts(cr, texts);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* ink = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (ink != nullptr) {
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                if (ink[y * stride + x] > 127) SetDark(bitmap, x, y);
    }
    cairo_surface_destroy(mask);
}

}  // namespace kivbcd::label
