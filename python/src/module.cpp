// kivbcd._kivbcd: the label library, the core's six functions and the tool's
// command line for Python. The package kivbcd (kivbcd/__init__.py) is its
// public face; this module holds what runs in C++.
#include <cstdio>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "bindings.h"
#include "kivbcd.h"

// tools/kivbcd.cpp, compiled into this module with its main renamed.
int KivbcdToolMain(int argc, char** argv);

namespace kivbcd::python {

namespace {

Types types;

// The names of kivbcd.Protocol, in the order of their codes.
constexpr std::pair<const char*, int> kProtocols[] = {
    {"CODE39", BCD_CODE39},   {"ITF", BCD_ITF},         {"UPCA", BCD_UPCA},
    {"UPCE", BCD_UPCE},       {"EAN13", BCD_EAN13},     {"EAN8", BCD_EAN8},
    {"CODABAR", BCD_CODABAR}, {"CODE128", BCD_CODE128}, {"EAN128", BCD_EAN128},
    {"POSTNET", BCD_POSTNET}, {"ITF_SUM", BCD_ITF_SUM}, {"EAN13_ADDON2", BCD_EAN13_ADDON2},
    {"EAN13_ADDON5", BCD_EAN13_ADDON5},
};
static_assert(std::size(kProtocols) == BCD_EAN13_ADDON5 + 1, "every base protocol named");

// Handles that live as long as the process: the module cannot be unloaded,
// and releasing them at exit would run after the interpreter is gone.
py::handle Keep(const py::module_& from, const char* name) {
    return py::object(from.attr(name)).release();
}

int RunTool(const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = 0;
    {
        // Batch work runs on threads of its own; none of it touches Python.
        py::gil_scoped_release release;
        status = KivbcdToolMain(static_cast<int>(copies.size()), argv.data());
        std::fflush(stdout);
        std::fflush(stderr);
    }
    return status;
}

py::list Symbologies() {
    py::list list;
    for (const label::SymbologyInfo& s : label::Symbologies())
        list.append(types.symbology(s.name, s.protocol, s.lengths, s.width, s.ratio, s.check,
                                    s.escapes, s.twoHeights));
    return list;
}

}  // namespace

const Types& GetTypes() { return types; }

void Raise(py::handle type, const std::string& message) {
    PyErr_SetString(type.ptr(), message.c_str());
    throw py::error_already_set();
}

void Raise(const label::Error& error) {
    // The message names its option as the caller wrote it, width_index.
    const std::string message = label::Describe(error, label::Spelling::kPython);
    if (error.wrongType) Raise(PyExc_TypeError, message);
    py::object exception;
    switch (error.kind) {
        case label::ErrorKind::kData: {
            py::object position = py::none();
            if (error.position > 0) position = py::int_(error.position);
            exception = types.dataError(message, position);
            break;
        }
        case label::ErrorKind::kOption:
            exception = types.optionError(message);
            break;
        case label::ErrorKind::kOutput:
            exception = types.outputError(message);
            break;
    }
    if (error.option != nullptr) exception.attr("option") = error.option->python;
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

}  // namespace kivbcd::python

PYBIND11_MODULE(_kivbcd, m) {
    namespace py = pybind11;
    using namespace kivbcd::python;
    m.doc() = "The C++ side of the kivbcd package; use the package itself.";

    const py::module_ t = py::module_::import("kivbcd._types");
    types.error = Keep(t, "Error");
    types.dataError = Keep(t, "DataError");
    types.optionError = Keep(t, "OptionError");
    types.outputError = Keep(t, "OutputError");
    types.barcode = Keep(t, "Barcode");
    types.checked = Keep(t, "CheckedData");
    types.symbology = Keep(t, "Symbology");

    m.attr("VERSION") = kivbcd::label::Version();
    m.attr("COMPANION") = BCD_COMPANION;
    py::dict codes;
    for (const auto& [name, code] : kProtocols) codes[name] = code;
    m.attr("PROTOCOLS") = codes;
    m.attr("DATA_SIZE") = BCD_DATA_SIZE;
    m.attr("IMAGE_SIZE") = BCD_IMAGE_SIZE;
    m.attr("TEXT_SIZE") = BCD_TEXT_SIZE;

    m.def("run_tool", &RunTool, py::arg("argv"),
          "Runs the kivbcd tool's command line (argv[0] is the program name); the exit status.");
    m.def("symbologies", &Symbologies, "The symbologies in the order `kivbcd --list` shows them.");
    m.def("list_symbologies", &kivbcd::label::ListSymbologies, "The table of `kivbcd --list`.");

    BindLabel(m);
    BindLabelState(m);
    BindRecord(m);
}
