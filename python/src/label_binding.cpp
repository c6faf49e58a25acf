// kivbcd.render and kivbcd.Label: a label made by the label library, its
// 1-bit picture shared with Python through the buffer protocol, and its
// writers. Rendering and writing run with the GIL released: they touch no
// Python object, and the label they read is kept alive by the call.
#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>

#include "bindings.h"

namespace kivbcd::python {

namespace {

// A Python value as the option table takes it, typed here at the edge: a
// bool is a flag, anything with __index__ (int, numpy.int64, ...) a whole
// number, a float a decimal, a str text, and a pair of whole numbers the
// text of a size ("406x203") or a point ("0,10"). `text` keeps the text
// the value may point into.
std::optional<label::OptionValue> Typed(const label::OptionInfo& option, py::handle value,
                                        std::string& text) {
    PyObject* v = value.ptr();
    if (PyBool_Check(v)) return label::OptionValue(v == Py_True);
    // numpy's bool, as a mask or an array's element gives it, is a flag too
    // (it has no __index__ to take it for a number).
    const std::string_view type = Py_TYPE(v)->tp_name;
    if (type == "numpy.bool_" || type == "numpy.bool") {
        const int on = PyObject_IsTrue(v);
        if (on < 0) throw py::error_already_set();
        return label::OptionValue(on == 1);
    }
    if (PyFloat_Check(v)) return label::OptionValue(PyFloat_AsDouble(v));
    if (PyUnicode_Check(v)) {
        text = value.cast<std::string>();
        return label::OptionValue(std::string_view(text));
    }
    const auto whole = [](PyObject* item) -> std::optional<long long> {
        if (PyBool_Check(item) || !PyIndex_Check(item)) return std::nullopt;
        const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(item));
        if (!index) throw py::error_already_set();
        int overflow = 0;
        const long long n = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
        // Beyond a long long is beyond every range of the table.
        if (overflow != 0) return overflow > 0 ? LLONG_MAX : LLONG_MIN;
        return n;
    };
    if (const std::optional<long long> n = whole(v)) return label::OptionValue(*n);
    const bool pair = option.type == label::OptionType::kSize || option.type == label::OptionType::kPoint;
    if (pair && (PyTuple_Check(v) || PyList_Check(v)) && py::len(value) == 2) {
        const py::sequence items = py::reinterpret_borrow<py::sequence>(value);
        const std::optional<long long> a = whole(items[0].ptr()), b = whole(items[1].ptr());
        if (!a || !b) return std::nullopt;
        text = std::to_string(*a) + (option.type == label::OptionType::kSize ? "x" : ",") +
               std::to_string(*b);
        return label::OptionValue(std::string_view(text));
    }
    return std::nullopt;
}

std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

std::string TextArgument(py::handle value, const char* what) {
    if (PyUnicode_Check(value.ptr())) return value.cast<std::string>();
    if (PyBytes_Check(value.ptr())) return value.cast<std::string>();
    Raise(PyExc_TypeError, std::string("render() ") + what + " takes str or bytes, not " +
                               TypeName(value));
}

label::Label Render(py::handle symbologyArgument, py::handle dataArgument, py::dict keywords) {
    if (!PyUnicode_Check(symbologyArgument.ptr()))
        Raise(PyExc_TypeError, "render() symbology takes a str such as 'ean13', not " +
                                   TypeName(symbologyArgument));
    const std::string symbology = symbologyArgument.cast<std::string>();
    const std::string data = TextArgument(dataArgument, "data");
    label::Options o;
    for (const auto& [key, value] : keywords) {
        const std::string keyword = py::str(key).cast<std::string>();
        const label::OptionInfo* option = label::FindOption(keyword, label::Spelling::kPython);
        if (option == nullptr)
            Raise(PyExc_TypeError, "render() got an unexpected keyword argument '" + keyword + "'");
        if (value.is_none()) continue;  // the option's own default
        std::string text;
        const std::optional<label::OptionValue> typed = Typed(*option, value, text);
        // A value of no type the table knows (a dict, None inside a pair)
        // is refused as a value of a wrong type is: with the option's words.
        const bool textual = option->type == label::OptionType::kChoice ||
                             option->type == label::OptionType::kSize ||
                             option->type == label::OptionType::kPoint ||
                             option->type == label::OptionType::kColour;
        const label::OptionValue wrongValue =
            textual ? label::OptionValue(false) : label::OptionValue(std::string_view());
        std::optional<label::Error> error = label::SetOption(o, *option, typed ? *typed : wrongValue);
        if (error && error->wrongType)
            Raise(PyExc_TypeError, label::Describe(*error, label::Spelling::kPython) + ", not " +
                                       TypeName(value));
        if (error) Raise(*error);
    }
    std::optional<label::Result<label::Label>> made;
    {
        py::gil_scoped_release release;
        made.emplace(label::Render(symbology, data, o));
    }
    if (!*made) Raise(made->error());
    return std::move(*made).value();
}

py::bytes WriteBytes(const label::Label& self, label::Format format) {
    std::optional<label::Result<label::Bytes>> written;
    {
        py::gil_scoped_release release;
        written.emplace(label::Write(self, format));
    }
    if (!*written) Raise(written->error());
    const label::Bytes& bytes = written->value();
    return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

label::Format FormatByName(py::handle value) {
    if (!PyUnicode_Check(value.ptr()))
        Raise(PyExc_TypeError, "write() format takes a str such as 'png', not " + TypeName(value));
    const std::string name = value.cast<std::string>();
    const std::optional<label::Format> format = label::FormatFromName(name);
    if (!format)
        Raise(GetTypes().optionError, "unknown format '" + name +
                                          "': png, svg, pdf, pbm, zpl, epl, tspl or escpos");
    return *format;
}

py::buffer_info Rows(label::Label& self) {
    const label::Bitmap& b = self.bitmap;
    return py::buffer_info(const_cast<uint8_t*>(b.bits.data()), 1,
                           py::format_descriptor<uint8_t>::format(), 2,
                           {static_cast<py::ssize_t>(b.height), static_cast<py::ssize_t>(b.stride)},
                           {static_cast<py::ssize_t>(b.stride), py::ssize_t{1}},
                           /*readonly=*/true);
}

std::string Repr(const label::Label& self) {
    return "<kivbcd.Label " + std::string(self.symbology->name) + " " +
           py::repr(py::str(self.text)).cast<std::string>() + ", " +
           std::to_string(self.Width()) + "x" + std::to_string(self.Height()) + " dots>";
}

// Pillow's "1;I" raw mode is the picture's own: one bit a pixel, the
// leftmost in the top bit, 1 dark. Every dot then becomes scale x scale
// pixels, as to_png() draws it.
py::object ToImage(const label::Label& l) {
    const py::module_ image = py::module_::import("PIL.Image");
    const py::bytes bits(reinterpret_cast<const char*>(l.bitmap.bits.data()), l.bitmap.bits.size());
    py::object picture = image.attr("frombytes")("1", py::make_tuple(l.Width(), l.Height()), bits,
                                                 "raw", "1;I", l.bitmap.stride, 1);
    const int scale = l.options.scale;
    if (scale != 1)
        picture = picture.attr("resize")(py::make_tuple(l.Width() * scale, l.Height() * scale),
                                         image.attr("NEAREST"));
    const int dpi = l.options.dpi * scale;
    picture.attr("info")["dpi"] = py::make_tuple(dpi, dpi);
    return picture;
}

py::array_t<uint8_t> ToArray(const label::Label& l) {
    const label::Bitmap& b = l.bitmap;
    py::array_t<uint8_t> out({static_cast<py::ssize_t>(b.height), static_cast<py::ssize_t>(b.width)});
    uint8_t* to = out.mutable_data();
    {
        py::gil_scoped_release release;
        for (int y = 0; y < b.height; ++y) {
            const uint8_t* row = b.bits.data() + static_cast<size_t>(y) * b.stride;
            for (int x = 0; x < b.width; ++x)
                *to++ = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
        }
    }
    return out;
}

template <label::Format F>
py::bytes WriteAs(const label::Label& self) {
    return WriteBytes(self, F);
}

}  // namespace

void BindLabel(py::module_& m) {
    py::class_<label::Label> c(m, "Label", py::buffer_protocol(), R"(A barcode laid out as a label: bars, quiet zones and the human-readable line,
as a 1-bit picture of one pixel a printer dot. Made by kivbcd.render().

The label supports the buffer protocol: numpy.asarray(label) is its picture
without a copy, a read-only uint8 array of shape (height, stride), every byte
eight dots with the leftmost in the top bit, 1 dark. A view keeps the label
alive.)");
    c.def_buffer(&Rows);
    c.def_property_readonly("width", &label::Label::Width, "Dots across, after rotation.");
    c.def_property_readonly("height", &label::Label::Height, "Dots down, after rotation.");
    c.def_property_readonly("stride", [](const label::Label& l) { return l.bitmap.stride; },
                            "Bytes a row of the picture.");
    c.def_property_readonly("text", [](const label::Label& l) { return l.text; },
                            "The human-readable line as plain text.");
    c.def_property_readonly("symbology", [](const label::Label& l) { return l.symbology->name; },
                            "The symbology's name, such as 'ean13'.");
    c.def_property_readonly("module", [](const label::Label& l) { return l.layout.module; },
                            "The narrow element (module) in dots.");
    c.def_property_readonly("dpi", [](const label::Label& l) { return l.options.dpi; },
                            "The printer resolution the label was made for.");
    c.def_property_readonly("warnings", [](const label::Label& l) { return l.warnings; },
                            "What the label was made with in spite of it: a GS1 rule another "
                            "symbol may keep, a size outside GS1's table (compliant refuses it).");
    c.def_property_readonly(
        "rows", [](py::object self) { return py::memoryview(self); },
        "The picture as a read-only memoryview of shape (height, stride), shared with the label.");
    c.def("write", [](const label::Label& l, py::handle f) { return WriteBytes(l, FormatByName(f)); },
          py::arg("format"),
          "The file or printer job as bytes: format is png, svg, pdf, pbm, zpl, epl, tspl or escpos.");
    c.def("to_png", &WriteAs<label::Format::kPng>,
          "A 1-bit PNG, one pixel a dot (times the scale), its resolution stated at the dpi.");
    c.def("to_svg", &WriteAs<label::Format::kSvg>, "An SVG sized at the dpi; the text as OCR-B outlines.");
    c.def("to_pdf", &WriteAs<label::Format::kPdf>, "A one-page PDF sized at the dpi.");
    c.def("to_pbm", &WriteAs<label::Format::kPbm>, "A binary PBM (P4), one pixel a dot.");
    c.def("to_zpl", &WriteAs<label::Format::kZpl>, "A ZPL II job printing the label as a graphic.");
    c.def("to_epl", &WriteAs<label::Format::kEpl>, "An EPL2 job printing the label as a graphic.");
    c.def("to_tspl", &WriteAs<label::Format::kTspl>, "A TSPL job printing the label as a bitmap.");
    c.def("to_escpos", &WriteAs<label::Format::kEscPos>, "An ESC/POS raster job.");
    c.def("preview", [](const label::Label& l) { return label::Preview(l); },
          "The bars in block characters for a terminal, and the text under them.");
    c.def("to_image", &ToImage,
          "The picture as a 1-bit PIL.Image (mode '1', white 255) of the PNG's size (every dot\n"
          "scale x scale pixels) with info['dpi'] as the PNG states it; needs Pillow.");
    c.def("to_array", &ToArray,
          "The picture unpacked, a new numpy uint8 array of shape (height, width): one element a\n"
          "dot, 0 dark and 255 light, as an 8-bit grey picture has it; needs numpy.");
    c.def_property_readonly(
        "printer",
        [](const label::Label& l) -> std::optional<std::string> {
            if (!l.options.print.printer) return std::nullopt;
            return std::string(label::FormatName(*l.options.print.printer));
        },
        "The printer language the label was made for (printer=), or None.");
    c.def("_repr_png_", &WriteAs<label::Format::kPng>);
    c.def("_repr_svg_", [](const label::Label& l) {
        const py::bytes svg = WriteBytes(l, label::Format::kSvg);
        return py::str(svg);
    });
    c.def("__repr__", &Repr);

    m.def("format_of", [](const std::string& path) -> std::optional<std::string> {
            if (const auto format = label::FormatFromPath(path)) return label::FormatName(*format);
            return std::nullopt;
        }, py::arg("path"), "The format that the file name's extension names, or None.");
    m.def("render", &Render, py::arg("symbology"), py::arg("data"), py::arg("options"),
          "The label for data in the symbology; options by their keywords (OPTIONS), typed.");

    // The option table, for the package's help and the test that holds the
    // stubs to it.
    py::list table;
    for (const label::OptionInfo& o : label::OptionTable()) {
        static constexpr const char* kTypes[] = {"flag", "int", "decimal", "choice", "size", "point",
                                                 "colour"};
        py::dict entry;
        entry["name"] = o.name;
        entry["keyword"] = o.python;
        entry["type"] = kTypes[static_cast<int>(o.type)];
        entry["low"] = o.low;
        entry["high"] = o.high;
        entry["values"] = o.values;
        entry["sets"] = o.sets == nullptr ? py::object(py::none()) : py::object(py::str(o.sets));
        entry["default"] = o.byDefault;
        entry["help"] = o.help;
        py::list formats;
        for (int f = 0; f < 8; ++f)
            if ((o.formats >> f & 1) != 0) formats.append(label::FormatName(static_cast<label::Format>(f)));
        entry["formats"] = formats;
        table.append(entry);
    }
    m.attr("OPTIONS") = table;
}

}  // namespace kivbcd::python
