// What the binding files of the Python module share: text conversion, the module's error and
// warning types.
#pragma once

#include <cstdint>
#include <string>

#include <pybind11/pybind11.h>

namespace qel::python {

namespace py = pybind11;

// Bytes from a file as str: UTF-8, with undecodable bytes replaced (names and data items of old
// files are often Latin-1).
py::str Text(const std::string& s);

// qel.ReadError (a ValueError) and qel.ReadWarning (a UserWarning), made by the module.
void MakeErrorTypes(py::module_& m);
// Raises qel.ReadError with the attributes record, line (None when 0) and reason.
[[noreturn]] void RaiseReadError(const std::string& message, std::int64_t record,
                                 std::int64_t line, const std::string& reason);
// Issues a qel.ReadWarning (raises when warnings are turned into errors).
void Warn(const std::string& message);

void BindMolecule(py::module_& m);
void BindReader(py::module_& m);
void BindFormula(py::module_& m);
void BindCip(py::module_& m);

}  // namespace qel::python
