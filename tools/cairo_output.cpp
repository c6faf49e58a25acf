#include "cairo_output.h"

#if KIVBCD_TOOL_CAIRO
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#if KIVBCD_TOOL_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#endif

#include <algorithm>
#include <cstring>

namespace kivbcd::tool {

#if KIVBCD_TOOL_CAIRO

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kPointsPerInch = 72.0;

cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, stream) == length ? CAIRO_STATUS_SUCCESS
                                                          : CAIRO_STATUS_WRITE_ERROR;
}

bool Succeeded(cairo_status_t status, std::string& error) {
    if (status == CAIRO_STATUS_SUCCESS) return true;
    error = std::string("cairo: ") + cairo_status_to_string(status);
    return false;
}

// Sets every label, centred on its x, in user units of dots.
void ShowLabels(cairo_t* cr, const Layout& layout) {
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const Label& label : layout.labels) {
        cairo_set_font_size(cr, label.size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, label.text.c_str(), &extents);
        if (extents.x_advance > label.maxWidth && extents.x_advance > 0) {
            cairo_set_font_size(cr, label.size * label.maxWidth / extents.x_advance);
            cairo_text_extents(cr, label.text.c_str(), &extents);
        }
        cairo_move_to(cr, label.centreX - extents.x_advance / 2, label.baseline);
        cairo_show_text(cr, label.text.c_str());
    }
}

void FillBars(cairo_t* cr, const Layout& layout) {
    for (const Bar& bar : layout.bars) {
        cairo_rectangle(cr, bar.x, bar.top, bar.width, bar.bottom - bar.top);
        cairo_fill(cr);
    }
}

}  // namespace

bool HaveCairo() { return true; }

void ReleaseCairo() {
    cairo_debug_reset_static_data();
#if KIVBCD_TOOL_FONTCONFIG
    FcFini();
#endif
}

void DrawLabels(GreyPicture& picture, const Layout& layout, int scale) {
    if (layout.labels.empty() || picture.width == 0 || picture.height == 0) return;
    cairo_surface_t* mask =
        cairo_image_surface_create(CAIRO_FORMAT_A8, picture.width, picture.height);
    cairo_t* cr = cairo_create(mask);
    cairo_scale(cr, scale, scale);
    ShowLabels(cr, layout);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* ink = cairo_image_surface_get_data(mask);
    const int stride = cairo_image_surface_get_stride(mask);
    if (ink != nullptr) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const auto light = static_cast<uint8_t>(255 - ink[y * stride + x]);
                picture.At(x, y) = std::min(picture.At(x, y), light);
            }
    }
    cairo_surface_destroy(mask);
}

bool WritePng(const GreyPicture& picture, std::FILE* stream, std::string& error) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    if (!Succeeded(cairo_surface_status(surface), error)) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < picture.width; ++x) {
            const uint32_t grey = picture.At(x, y);
            row[x] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
    }
    cairo_surface_mark_dirty(surface);
    const bool ok =
        Succeeded(cairo_surface_write_to_png_stream(surface, WriteToStream, stream), error);
    cairo_surface_destroy(surface);
    return ok;
}

bool WriteVector(const Layout& layout, Format format, int dpi, std::FILE* stream,
                 std::string& error) {
    const double unit = kPointsPerInch / dpi;
    const double width = layout.width * unit;
    const double height = layout.height * unit;
    cairo_surface_t* surface = nullptr;
    if (format == Format::kSvg) {
        surface = cairo_svg_surface_create_for_stream(WriteToStream, stream, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    } else {
        surface = cairo_pdf_surface_create_for_stream(WriteToStream, stream, width, height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kivbcd");
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, unit, unit);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    FillBars(cr, layout);
    ShowLabels(cr, layout);
    bool ok = Succeeded(cairo_status(cr), error);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    ok = ok && Succeeded(cairo_surface_status(surface), error);
    cairo_surface_destroy(surface);
    return ok;
}

#else  // no cairo: PBM without text and the preview only

bool HaveCairo() { return false; }

void ReleaseCairo() {}

void DrawLabels(GreyPicture&, const Layout&, int) {}

bool WritePng(const GreyPicture&, std::FILE*, std::string& error) {
    error = "this kivbcd was built without cairo";
    return false;
}

bool WriteVector(const Layout&, Format, int, std::FILE*, std::string& error) {
    error = "this kivbcd was built without cairo";
    return false;
}

#endif

}  // namespace kivbcd::tool
