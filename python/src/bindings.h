// The pieces of the kivbcd._kivbcd module, one file each.
#pragma once

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "kivbcd/label.h"

namespace kivbcd::python {

namespace py = pybind11;

// The exception classes and result types of kivbcd._types, looked up once
// when the module loads.
struct Types {
    py::handle error;        // kivbcd.Error (a ValueError)
    py::handle dataError;    // kivbcd.DataError, with .position
    py::handle optionError;  // kivbcd.OptionError
    py::handle outputError;  // kivbcd.OutputError
    py::handle barcode;      // kivbcd.Barcode, the record's results
    py::handle checked;      // kivbcd.CheckedData
    py::handle symbology;    // kivbcd.Symbology
};
const Types& GetTypes();

// Raises the Python exception that matches the library's error.
[[noreturn]] void Raise(const label::Error& error);
// Raises `type(message)`.
[[noreturn]] void Raise(py::handle type, const std::string& message);

void BindLabel(py::module_& m);
// Pickling, copy and == for the Label that BindLabel made.
void BindLabelState(py::module_& m);
void BindRecord(py::module_& m);

}  // namespace kivbcd::python
