// The design a search gives Python: its incidence matrix as a numpy array, the
// outcome the library reported, and the forms derived from the matrix (the
// concurrences, the blocks, the field book).
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>

#include "veldrim.h"

namespace veldrim_python {

namespace py = pybind11;

// One search's result: the outcome the library reported (so a Design is an
// Outcome in Python too) and the matrix. The library writes the matrix straight
// into the numpy array, which is made read-only once the search is over: a
// design is a value.
struct Design : veldrim_outcome {
    std::int32_t v;                       // rows: the treatments
    std::int32_t b;                       // columns: the blocks
    std::int32_t u;                       // ones
    std::int32_t niter;                   // the budget of sweeps it was given
    py::array_t<std::int32_t> incidence;  // v x b cells, 0 or 1
    py::object concurrences;              // v x v, made at the first look; None before
};

// A design of (v, b, u) with a zeroed matrix for the library to fill. Needs the
// lock; the sizes are those the library has accepted.
Design emptyDesign(std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter);

// Takes the outcome and makes the matrix read-only.
void completeDesign(Design& design, const veldrim_outcome& outcome);

// The name of a veldrim_ending as Python shows it: "bound_met", "budget_spent",
// "stopped" or "not_started".
const char* endingName(std::int32_t ending);

// Registers Design and Outcome (a veldrim_outcome as it stands) in the module.
void defineDesign(py::module_& module);

}  // namespace veldrim_python
