// SVG and PDF through cairo.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "cairo_common.h"
#include "writers.h"

namespace kivbcd::label {

namespace {

constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kPointsPerInch = 72.0;

cairo_status_t AppendTo(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<Bytes*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void FillBars(cairo_t* cr, const Layout& layout) {
    for (const Bar& bar : layout.bars) {
        cairo_rectangle(cr, bar.x, bar.top, bar.width, bar.bottom - bar.top);
        cairo_fill(cr);
    }
}

// Turns the unrotated label clockwise onto the page.
void RotateOnto(cairo_t* cr, const Layout& layout, int degrees) {
    const double w = layout.width;
    const double h = layout.height;
    switch (degrees) {
        case 90: cairo_translate(cr, h, 0); cairo_rotate(cr, M_PI / 2); break;
        case 180: cairo_translate(cr, w, h); cairo_rotate(cr, M_PI); break;
        case 270: cairo_translate(cr, 0, w); cairo_rotate(cr, -M_PI / 2); break;
        default: break;
    }
}

Result<Bytes> WriteVector(const Label& label, bool svg) {
    const Layout& layout = label.layout;
    const double unit = kPointsPerInch / label.options.dpi;
    const bool quarter = label.options.rotate == 90 || label.options.rotate == 270;
    const double width = (quarter ? layout.height : layout.width) * unit;
    const double height = (quarter ? layout.width : layout.height) * unit;
    Bytes out;
    cairo_surface_t* surface = nullptr;
    if (svg) {
        surface = cairo_svg_surface_create_for_stream(AppendTo, &out, width, height);
        cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    } else {
        surface = cairo_pdf_surface_create_for_stream(AppendTo, &out, width, height);
        cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "kivbcd");
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, unit, unit);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    RotateOnto(cr, layout, label.options.rotate);
    cairo_set_source_rgb(cr, 0, 0, 0);
    FillBars(cr, layout);
    ShowTexts(cr, layout.texts);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return Error{ErrorKind::kOutput, std::string("cairo: ") + cairo_status_to_string(status),
                     0};
    return out;
}

}  // namespace

void ReleaseCairoAtExit() {
    static const bool registered = [] {
        std::atexit([] {
            cairo_debug_reset_static_data();
            FcFini();
        });
        return true;
    }();
    (void)registered;
}

void ShowTexts(cairo_t* cr, const std::vector<TextRun>& texts) {
    ReleaseCairoAtExit();
    cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    for (const TextRun& run : texts) {
        cairo_set_font_size(cr, run.size);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, run.text.c_str(), &extents);
        if (extents.x_advance > run.maxWidth && extents.x_advance > 0) {
            cairo_set_font_size(cr, run.size * run.maxWidth / extents.x_advance);
            cairo_text_extents(cr, run.text.c_str(), &extents);
        }
        cairo_move_to(cr, run.centreX - extents.x_advance / 2, run.baseline);
        cairo_show_text(cr, run.text.c_str());
    }
}

bool CanWriteVector() { return true; }

Result<Bytes> WriteSvg(const Label& label) { return WriteVector(label, true); }

Result<Bytes> WritePdf(const Label& label) { return WriteVector(label, false); }

}  // namespace kivbcd::label
