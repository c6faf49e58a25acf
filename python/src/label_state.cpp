// A Label as plain values: what pickle stores, what copy and == work from.
// The state is every member of the label, down to the bits of its picture,
// so that a label that crosses to another process (ProcessPoolExecutor,
// multiprocessing) writes there exactly the bytes it writes here, without
// being made again. The members are taken apart by structured bindings:
// a member added to the label, its options or its layout stops the build
// here until the state carries it too.
#include <string>
#include <utility>

#include "bindings.h"

namespace kivbcd::python {

namespace {

// Raised for a state this build cannot take: another version's pickle, or a
// tuple made by hand.
[[noreturn]] void BadState(const std::string& what) {
    Raise(PyExc_ValueError, "cannot restore a kivbcd.Label: " + what);
}

template <class T>
T Item(const py::tuple& t, size_t i) {
    try {
        return t[i].cast<T>();
    } catch (const py::cast_error&) {
        BadState("item " + std::to_string(i) + " has the wrong type");
    }
}

py::tuple Tuple(const py::handle& h, size_t size, const char* what) {
    if (!py::isinstance<py::tuple>(h)) BadState(std::string(what) + " is not a tuple");
    py::tuple t = py::reinterpret_borrow<py::tuple>(h);
    if (t.size() != size)
        BadState(std::string(what) + " has " + std::to_string(t.size()) + " items, not " +
                 std::to_string(size));
    return t;
}

// Bumped whenever the tuple's layout changes.
constexpr int kStateVersion = 2;

py::object FormatValue(const std::optional<label::Format>& format) {
    if (!format) return py::none();
    return py::str(label::FormatName(*format));
}

std::optional<label::Format> FormatFrom(const py::handle& h) {
    if (h.is_none()) return std::nullopt;
    const auto format = label::FormatFromName(py::cast<std::string>(h));
    if (!format) BadState("unknown printer format");
    return format;
}

py::tuple OptionsState(const label::Options& o) {
    const auto& [widthIndex, ratio, check, escapes, gs1NoCheck, fullAscii, height, quietZone,
                 text, barReduction, dpi, rotate, scale, moduleMm, compliant, foreground,
                 background, bearer, print, given] = o;
    const auto& [labelWidth, labelHeight, originX, originY, copies, cut, labelWidthMm,
                 labelHeightMm, printer] = print;
    return py::make_tuple(widthIndex, ratio, check, escapes, gs1NoCheck, fullAscii, height,
                          quietZone, text, barReduction, dpi, rotate, scale, moduleMm,
                          compliant, foreground, background,
                          bearer ? py::object(py::int_(static_cast<int>(*bearer))) : py::none(),
                          py::make_tuple(labelWidth, labelHeight, originX, originY, copies, cut,
                                         labelWidthMm, labelHeightMm, FormatValue(printer)),
                          given);
}

label::Options OptionsFrom(const py::handle& h) {
    const py::tuple t = Tuple(h, 20, "the options");
    label::Options o;
    auto& [widthIndex, ratio, check, escapes, gs1NoCheck, fullAscii, height, quietZone, text,
           barReduction, dpi, rotate, scale, moduleMm, compliant, foreground, background, bearer,
           print, given] = o;
    widthIndex = Item<std::optional<int>>(t, 0);
    ratio = Item<std::optional<int>>(t, 1);
    check = Item<bool>(t, 2);
    escapes = Item<bool>(t, 3);
    gs1NoCheck = Item<bool>(t, 4);
    fullAscii = Item<bool>(t, 5);
    height = Item<int>(t, 6);
    quietZone = Item<int>(t, 7);
    text = Item<bool>(t, 8);
    barReduction = Item<int>(t, 9);
    dpi = Item<int>(t, 10);
    rotate = Item<int>(t, 11);
    scale = Item<int>(t, 12);
    moduleMm = Item<double>(t, 13);
    compliant = Item<bool>(t, 14);
    foreground = Item<uint32_t>(t, 15);
    background = Item<std::optional<uint32_t>>(t, 16);
    const std::optional<int> bearerCode = Item<std::optional<int>>(t, 17);
    if (bearerCode) {
        if (*bearerCode < 0 || *bearerCode > static_cast<int>(label::Bearer::kFrame))
            BadState("a bearer no label has");
        bearer = static_cast<label::Bearer>(*bearerCode);
    }
    if (foreground > 0xFFFFFF || (background && *background > 0xFFFFFF))
        BadState("a colour no label has");
    const py::tuple p = Tuple(t[18], 9, "the print options");
    auto& [labelWidth, labelHeight, originX, originY, copies, cut, labelWidthMm, labelHeightMm,
           printer] = print;
    labelWidth = Item<int>(p, 0);
    labelHeight = Item<int>(p, 1);
    originX = Item<int>(p, 2);
    originY = Item<int>(p, 3);
    copies = Item<int>(p, 4);
    cut = Item<bool>(p, 5);
    labelWidthMm = Item<double>(p, 6);
    labelHeightMm = Item<double>(p, 7);
    printer = FormatFrom(p[8]);
    // The options given by name, by which the writers tell what applies.
    given = Item<uint64_t>(t, 19);
    // The writers trust these: a state made by hand must not reach them.
    if (scale < 1 || dpi < 1 || rotate % 90 != 0 || rotate < 0 || rotate > 270)
        BadState("a scale, dpi or rotation no label has");
    return o;
}

py::tuple LayoutState(const label::Layout& layout) {
    const auto& [width, height, module, bars, texts] = layout;
    py::tuple barTuples(bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto& [x, w, top, bottom] = bars[i];
        barTuples[i] = py::make_tuple(x, w, top, bottom);
    }
    py::tuple textTuples(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const auto& [s, centreX, baseline, size, maxWidth] = texts[i];
        textTuples[i] = py::make_tuple(py::bytes(s), centreX, baseline, size, maxWidth);
    }
    return py::make_tuple(width, height, module, barTuples, textTuples);
}

label::Layout LayoutFrom(const py::handle& h) {
    const py::tuple t = Tuple(h, 5, "the layout");
    label::Layout layout;
    auto& [width, height, module, bars, texts] = layout;
    width = Item<int>(t, 0);
    height = Item<int>(t, 1);
    module = Item<int>(t, 2);
    if (!py::isinstance<py::tuple>(t[3]) || !py::isinstance<py::tuple>(t[4]))
        BadState("the bars and texts are not tuples");
    for (const py::handle bar : py::reinterpret_borrow<py::tuple>(t[3])) {
        const py::tuple b = Tuple(bar, 4, "a bar");
        bars.push_back(label::Bar{Item<int>(b, 0), Item<int>(b, 1), Item<int>(b, 2), Item<int>(b, 3)});
    }
    for (const py::handle run : py::reinterpret_borrow<py::tuple>(t[4])) {
        const py::tuple r = Tuple(run, 5, "a text run");
        texts.push_back(label::TextRun{Item<std::string>(r, 0), Item<double>(r, 1),
                                       Item<double>(r, 2), Item<double>(r, 3),
                                       Item<double>(r, 4)});
    }
    return layout;
}

py::tuple BitmapState(const label::Bitmap& bitmap) {
    const auto& [width, height, stride, bits] = bitmap;
    return py::make_tuple(width, height, stride,
                          py::bytes(reinterpret_cast<const char*>(bits.data()), bits.size()));
}

label::Bitmap BitmapFrom(const py::handle& h) {
    const py::tuple t = Tuple(h, 4, "the picture");
    label::Bitmap bitmap;
    auto& [width, height, stride, bits] = bitmap;
    width = Item<int>(t, 0);
    height = Item<int>(t, 1);
    stride = Item<size_t>(t, 2);
    const std::string bytes = Item<std::string>(t, 3);
    if (width < 0 || height < 0 || stride != (static_cast<size_t>(width) + 7) / 8 ||
        bytes.size() != stride * static_cast<size_t>(height))
        BadState("the picture's size does not match its bits");
    bits.assign(bytes.begin(), bytes.end());
    return bitmap;
}

}  // namespace

py::tuple LabelState(const label::Label& l) {
    const auto& [symbology, text, layout, options, bitmap, warnings] = l;
    py::tuple warningTuple(warnings.size());
    for (size_t i = 0; i < warnings.size(); ++i) warningTuple[i] = py::bytes(warnings[i]);
    // Text as bytes: the library's strings are UTF-8, and bytes compare and
    // hash as they are.
    return py::make_tuple(kStateVersion, symbology->name, py::bytes(text), LayoutState(layout),
                          OptionsState(options), BitmapState(bitmap), warningTuple);
}

label::Label LabelFrom(const py::tuple& state) {
    if (state.size() < 1 || !py::isinstance<py::int_>(state[0]) ||
        state[0].cast<int>() != kStateVersion)
        BadState("made by another version of kivbcd");
    const py::tuple t = Tuple(state, 7, "the state");
    label::Label l;
    auto& [symbology, text, layout, options, bitmap, warnings] = l;
    symbology = label::FindSymbology(Item<std::string>(t, 1));
    if (symbology == nullptr) BadState("unknown symbology");
    text = Item<std::string>(t, 2);
    layout = LayoutFrom(t[3]);
    options = OptionsFrom(t[4]);
    bitmap = BitmapFrom(t[5]);
    if (!py::isinstance<py::tuple>(t[6])) BadState("the warnings are not a tuple");
    for (const py::handle w : py::reinterpret_borrow<py::tuple>(t[6]))
        warnings.push_back(py::cast<std::string>(w));
    return l;
}

void BindLabelState(py::module_& m) {
    auto c = py::reinterpret_borrow<py::class_<label::Label>>(m.attr("Label"));
    c.def(py::pickle([](const label::Label& l) { return LabelState(l); },
                     [](const py::tuple& state) { return LabelFrom(state); }));
    c.def("__copy__", [](const label::Label& l) { return label::Label(l); });
    c.def("__deepcopy__", [](const label::Label& l, const py::handle&) { return label::Label(l); },
          py::arg("memo"));
    // Equal when every member is: the same symbol, picture, text and
    // options, so the same bytes from every writer.
    c.def("__eq__", [](const label::Label& a, const py::object& b) -> py::object {
        if (!py::isinstance<label::Label>(b)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(LabelState(a).equal(LabelState(b.cast<const label::Label&>())));
    }, py::is_operator());
    c.def("__hash__", [](const label::Label& l) { return py::hash(LabelState(l)); });
}

}  // namespace kivbcd::python
