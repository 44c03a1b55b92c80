/*
 * Turns a status other than VELDRIM_OK into a Python exception, taking the message from the error
 * struct first and from the code otherwise.
 */
#include "library_error.hpp"

#include <pybind11/pybind11.h>

namespace veldrim_python {

namespace py = pybind11;

void raiseForStatus(std::int32_t status, const veldrim_error& error) {
    if (status == VELDRIM_OK) return;
    const char* message = error.message[0] != '\0' ? error.message : veldrim_strerror(status);
    switch (status) {
        case VELDRIM_ERROR_MEMORY:
            // Sets Python's pending error, which error_already_set then picks up, so the caller
            // must hold the interpreter's lock.
            PyErr_SetString(PyExc_MemoryError, message);
            throw py::error_already_set();
        case VELDRIM_ERROR_THREADS:
            PyErr_SetString(PyExc_RuntimeError, message);
            throw py::error_already_set();
        default:
            throw py::value_error(message);
    }
}

}  // namespace veldrim_python
