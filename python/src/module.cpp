// kivbcd._kivbcd: the label library, the core's six functions and the tool's
// command line for Python. The package kivbcd (kivbcd/__init__.py) is its
// public face; this module holds what runs in C++.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "bindings.h"
#include "command_line.h"
#include "kivbcd.h"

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

// A standard stream of the command line over a Python callable: read(n)
// giving bytes (b"" at the end), or write(bytes). The calls take the GIL,
// from whichever thread of the run writes. A Python exception in a call is
// a failed read or write, which the tool reports as such.
struct PythonStream {
    py::object call;
    std::string unread;  // bytes read() gave beyond what was asked

    static ssize_t Read(void* cookie, char* to, size_t size) {
        auto& self = *static_cast<PythonStream*>(cookie);
        py::gil_scoped_acquire gil;
        try {
            if (self.unread.empty()) self.unread = py::bytes(self.call(size));
        } catch (const py::error_already_set&) {
            errno = EIO;
            return -1;
        }
        const size_t n = std::min(size, self.unread.size());
        std::memcpy(to, self.unread.data(), n);
        self.unread.erase(0, n);
        return static_cast<ssize_t>(n);
    }

    static ssize_t Write(void* cookie, const char* from, size_t size) {
        auto& self = *static_cast<PythonStream*>(cookie);
        py::gil_scoped_acquire gil;
        try {
            self.call(py::bytes(from, size));
        } catch (const py::error_already_set&) {
            errno = EIO;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
};

// A FILE for the run: a file descriptor (a terminal, written directly so
// that the tool sees its width) duplicated, or a Python callable.
std::FILE* Open(const py::object& stream, PythonStream& through, bool input) {
    if (py::isinstance<py::int_>(stream)) {
        const int fd = dup(stream.cast<int>());
        std::FILE* file = fd < 0 ? nullptr : fdopen(fd, input ? "r" : "w");
        if (file == nullptr) {
            if (fd >= 0) close(fd);
            Raise(PyExc_OSError, std::string("cannot open a standard stream: ") + std::strerror(errno));
        }
        return file;
    }
    through.call = stream;
    cookie_io_functions_t functions{};
    if (input) functions.read = &PythonStream::Read; else functions.write = &PythonStream::Write;
    std::FILE* file = fopencookie(&through, input ? "r" : "w", functions);
    if (file == nullptr) Raise(PyExc_MemoryError, "cannot open a standard stream");
    return file;
}

int RunCommandLine(const std::vector<std::string>& args, const py::object& in,
                   const py::object& out, const py::object& err) {
    PythonStream through[3];
    std::FILE* files[3] = {};
    struct Close {
        std::FILE** files;
        ~Close() {
            // With the GIL held, as a last flush into Python may call it.
            for (int i = 0; i < 3; ++i)
                if (files[i] != nullptr) std::fclose(files[i]);
        }
    } close{files};
    files[0] = Open(in, through[0], true);
    files[1] = Open(out, through[1], false);
    files[2] = Open(err, through[2], false);
    // Output in large blocks, messages a line at a time, as a terminal's.
    std::setvbuf(files[1], nullptr, _IOFBF, 1 << 16);
    std::setvbuf(files[2], nullptr, _IOLBF, 1 << 12);
    const kivbcd::tool::Streams streams{files[0], files[1], files[2]};
    // Batch work runs on threads of its own, and the streams take the GIL
    // when they reach Python.
    py::gil_scoped_release release;
    return kivbcd::tool::RunCommandLine(args, streams);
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

    m.def("run_command_line", &RunCommandLine, py::arg("args"), py::arg("stdin"),
          py::arg("stdout"), py::arg("stderr"),
          "Runs the kivbcd tool's command line (args without the program's name); the exit "
          "status. Each stream is a file descriptor, or a callable: read(n) -> bytes for "
          "stdin, write(bytes) for the others.");
    m.def("symbologies", &Symbologies, "The symbologies in the order `kivbcd --list` shows them.");
    m.def("list_symbologies", &kivbcd::label::ListSymbologies, "The table of `kivbcd --list`.");

    BindLabel(m);
    BindLabelState(m);
    BindRecord(m);
}
