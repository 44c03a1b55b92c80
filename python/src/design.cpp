/*
 * Turns the result of a search into Python values. A result starts in emptyDesign as a zeroed
 * numpy matrix with writable cells, and completeDesign then attaches the outcome and locks the
 * matrix. The functions that read it share one row-major buffer, with cell (i, j) at i * b + j.
 * Concurrences are worked out at the first look and kept, which stays right because the matrix no
 * longer changes, while blocks, texts and field books are made afresh for each call. defineDesign
 * registers the types and has to run before a Design or an Outcome is converted to Python.
 */
#include "design.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "library_error.hpp"

namespace veldrim_python {

Design emptyDesign(std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter) {
    Design design{veldrim_outcome{}, v, b, u, niter, py::array_t<std::int32_t>({v, b}), py::none()};
    // A new numpy array of a given shape holds whatever its memory held, so the zeros have to be
    // written. mutable_data() throws on a read-only array, so writing comes before completeDesign.
    std::fill_n(design.incidence.mutable_data(), design.incidence.size(), 0);
    return design;
}

void completeDesign(Design& design, const veldrim_outcome& outcome) {
    // The cast to the base assigns the outcome part alone; the sizes, niter and the matrix keep
    // what emptyDesign and the search put there.
    static_cast<veldrim_outcome&>(design) = outcome;
    // From here numpy refuses writes from Python, and mutable_data() on this array throws. The
    // cache in concurrencesOf relies on this.
    design.incidence.attr("setflags")(py::arg("write") = false);
}

const char* endingName(std::int32_t ending) {
    switch (ending) {
        case VELDRIM_BOUND_MET:
            return "bound_met";
        case VELDRIM_BUDGET_SPENT:
            return "budget_spent";
        case VELDRIM_STOPPED:
            return "stopped";
        case VELDRIM_NOT_STARTED:
            return "not_started";
        // Takes a plain integer, so a value outside the four named endings still gets a printable
        // name. The names are string literals and need no freeing.
        default:
            return "unknown";
    }
}

namespace {

std::string plural(std::int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// How the search went, in words: "the bound met after 3 sweeps".
std::string howItEnded(const veldrim_outcome& outcome) {
    switch (outcome.ending) {
        case VELDRIM_BOUND_MET:
            // Zero sweeps with the bound met means that no sweep was needed, so "after 0 sweeps"
            // is not said.
            return outcome.sweeps == 0
                       ? "the starting matrix meets the bound"
                       : "the bound met after " + plural(outcome.sweeps, "sweep", "sweeps");
        case VELDRIM_BUDGET_SPENT:
            return plural(outcome.sweeps, "sweep", "sweeps") + ", the budget spent";
        case VELDRIM_STOPPED:
            return "stopped after " + plural(outcome.sweeps, "sweep", "sweeps");
        default:
            return "not started";
    }
}

std::string outcomeFields(const veldrim_outcome& outcome) {
    // Shared by the reprs of Outcome and Design. Booleans and the quoted ending are spelled as
    // Python spells them, and minima and best_sweep are left out.
    return "seed=" + std::to_string(outcome.seed) + ", q=" + std::to_string(outcome.q) +
           ", q_star=" + std::to_string(outcome.q_star) +
           ", optimal=" + (outcome.optimal != 0 ? "True" : "False") +
           ", sweeps=" + std::to_string(outcome.sweeps) + ", ending='" +
           endingName(outcome.ending) + "'";
}

std::string designRepr(const Design& d) {
    return "Design(v=" + std::to_string(d.v) + ", b=" + std::to_string(d.b) +
           ", u=" + std::to_string(d.u) + ", " + outcomeFields(d) + ")";
}

// A summary line, then the matrix's rows, each cell in two characters as the
// program's report has them.
std::string designText(const Design& d) {
    // The base reference makes plain which values come from the outcome and which from the
    // design's own sizes.
    const veldrim_outcome& o = d;
    std::string text = std::to_string(d.v) + " x " + std::to_string(d.b) + " design with " +
                       plural(d.u, "one", "ones") + ", seed " + std::to_string(o.seed) +
                       ": Q = " + std::to_string(o.q) + ", Q* = " + std::to_string(o.q_star) +
                       (o.optimal != 0 ? ", optimal; " : "; ") + howItEnded(o) + "\n";
    const std::int32_t* cells = d.incidence.data();
    for (std::int32_t i = 0; i < d.v; ++i) {
        // With b = 3, row 1 starts at index 3 and its last cell is index 5. A row 1 0 1 becomes "
        // 1 0 1".
        for (std::int32_t j = 0; j < d.b; ++j) text += cells[i * d.b + j] != 0 ? " 1" : " 0";
        text += '\n';
    }
    // Drops the last newline, since print() adds its own. The text is not empty here, as the
    // summary line has already been added.
    text.pop_back();
    return text;
}

py::object concurrencesOf(Design& d) {
    // Later looks return the same array object. The design is taken by non-const reference because
    // the first look stores its result in it.
    if (!d.concurrences.is_none()) return d.concurrences;
    py::array_t<std::int32_t> lambda({d.v, d.v});
    const std::int32_t* cells = d.incidence.data();
    std::int32_t* out = lambda.mutable_data();
    for (std::int32_t k = 0; k < d.v; ++k) {
        for (std::int32_t l = 0; l < d.v; ++l) {
            std::int32_t shared = 0;
            for (std::int32_t j = 0; j < d.b; ++j)
                shared += cells[k * d.b + j] * cells[l * d.b + j];
            out[k * d.v + l] = shared;
        }
    }
    // The cached array itself is handed out, so it is locked first; otherwise a caller's write
    // would change what later looks return.
    lambda.attr("setflags")(py::arg("write") = false);
    d.concurrences = lambda;
    return lambda;
}

py::list blocksOf(const Design& d) {
    const std::int32_t* cells = d.incidence.data();
    py::list blocks;
    // The outer loop runs over columns, so the inner one steps through the buffer b cells at a
    // time. Column cells 1, 0, 1 give the block [1, 3]. A column without ones gives an empty list,
    // which keeps list positions equal to column indices.
    for (std::int32_t j = 0; j < d.b; ++j) {
        py::list block;
        for (std::int32_t i = 0; i < d.v; ++i) {
            if (cells[i * d.b + j] != 0) block.append(i + 1);
        }
        blocks.append(block);
    }
    return blocks;
}

py::array_t<veldrim_plot> fieldBookOf(const Design& d, std::optional<std::int64_t> randomise) {
    std::uint32_t seed = 0;
    if (randomise) {
        // The test is made on the 64-bit value, before the cast, so -1 or 4294967296 is refused
        // instead of wrapping to another seed.
        if (*randomise < 0 || *randomise > std::numeric_limits<std::uint32_t>::max()) {
            throw py::value_error("randomise must be a seed from 0 to 4294967295, not " +
                                  std::to_string(*randomise));
        }
        seed = static_cast<std::uint32_t>(*randomise);
    }
    // There is one plot per one of the matrix, so v * b entries are enough for any matrix of these
    // sizes. The cast makes the product a size_t product.
    std::vector<veldrim_plot> plots(static_cast<std::size_t>(d.v) * d.b);
    std::int32_t count = 0;
    veldrim_error error{};
    // Whether to randomise goes as a flag of its own, because 0 is a valid seed: randomise=0 gives
    // a randomised plan, while None gives the systematic one.
    raiseForStatus(veldrim_field_book(d.incidence.data(), d.v, d.b, randomise ? 1 : 0, seed,
                                      plots.data(), &count, &error),
                   error);
    // Copies the first count entries into an array that numpy owns, so the vector may go at
    // return. A matrix without ones gives an array of length 0.
    return py::array_t<veldrim_plot>(count, plots.data());
}

// The fields of an outcome, which a Design has as well.
void defineOutcomeFields(py::class_<veldrim_outcome>& type) {
    // The fields are bound on the base type, so Design gets them by inheritance. optimal and
    // ending go through functions because the struct holds them as integers, where Python is to
    // see a bool and a name.
    type.def_readonly("seed", &veldrim_outcome::seed,
                      "The 32-bit seed of the search: the program run with its clock at second "
                      "seed (since 1970, UTC) gives the same design.")
        .def_readonly("q", &veldrim_outcome::q,
                      "Q of the best matrix (the program's bestQ): the sum over all pairs of "
                      "rows of C(concurrence, 2).")
        .def_readonly("q_star", &veldrim_outcome::q_star,
                      "Q*, the bound: the least Q any matrix of these sizes can have.")
        .def_property_readonly(
            "optimal", [](const veldrim_outcome& o) { return o.optimal != 0; },
            "True when Q meets the bound Q* (the program's \" OPTIMAL\").")
        .def_readonly("sweeps", &veldrim_outcome::sweeps,
                      "The sweeps the search ran (the last progress line's it).")
        .def_readonly("minima", &veldrim_outcome::minima,
                      "The sweeps that ended at a local minimum or at the bound (nmins).")
        .def_readonly("best_sweep", &veldrim_outcome::best_sweep,
                      "The sweep after which the best Q last fell; 0 when it never fell.")
        .def_property_readonly(
            "ending", [](const veldrim_outcome& o) { return endingName(o.ending); },
            "How the search ended: 'bound_met', 'budget_spent', 'stopped' (by Ctrl-C, by "
            "progress, by the time limit or by another search's bound) or 'not_started' (of "
            "many searches: stopped before its first sweep).");
}

}  // namespace

void defineDesign(py::module_& module) {
    // Tells pybind11 the layout of veldrim_plot as a structured dtype. Without it, building the
    // array in fieldBookOf would throw. The names listed here are the column names Python sees.
    PYBIND11_NUMPY_DTYPE(veldrim_plot, plot, block, treatment, column);

    // Outcome is registered before Design, because pybind11 needs a base class to be known when a
    // class derived from it is registered.
    py::class_<veldrim_outcome> outcome(module, "Outcome",
                                        "How one of many searches went (search_many); the "
                                        "design of any seed is search() with that seed.");
    outcome.def("__repr__",
                [](const veldrim_outcome& o) { return "Outcome(" + outcomeFields(o) + ")"; });
    defineOutcomeFields(outcome);

    py::class_<Design, veldrim_outcome> design(
        module, "Design", R"(A design that a search found: the best matrix and how the search went.

The rows of the matrix are the treatments and its columns the blocks; treatments
and blocks are numbered from 1 where they are named (blocks, field_book), as the
program's report and veldrim-report number them. A design is a value: its arrays
are read-only.)");
    // incidence hands out a new reference to the design's own array, not a copy of the cells, so
    // the array can outlive the Design in Python.
    design
        .def_property_readonly(
            "v", [](const Design& d) { return d.v; }, "Rows: the number of treatments.")
        .def_property_readonly(
            "b", [](const Design& d) { return d.b; }, "Columns: the number of blocks.")
        .def_property_readonly(
            "u", [](const Design& d) { return d.u; }, "The number of ones: the plots.")
        .def_property_readonly(
            "niter", [](const Design& d) { return d.niter; },
            "The budget of sweeps the search was given (the program's Niter).")
        .def_property_readonly(
            "incidence", [](const Design& d) { return d.incidence; },
            "The v x b incidence matrix (numpy int32, read-only): cell [i, j] is 1 when "
            "treatment i + 1 is in block j + 1.")
        .def_property_readonly("concurrences", &concurrencesOf,
                               "The v x v concurrence matrix (numpy int32, read-only): cell [k, l] "
                               "counts the blocks that hold both treatments k + 1 and l + 1; the "
                               "diagonal holds each treatment's replications.")
        .def_property_readonly("blocks", &blocksOf,
                               "The blocks in column order, each as the list of its treatments "
                               "in ascending order, numbered from 1 (veldrim-report --blocks).")
        .def("field_book", &fieldBookOf, py::arg("randomise") = py::none(),
             R"(The field book: one plot per one of the matrix, block after block.

With randomise None it is the systematic plan (blocks in column order, the
treatments of each block ascending): the plots of veldrim-report --csv
fieldbook, in its order (it numbers each plot by its place in the block, the
plot number here modulo 100). With a seed it is the plan randomised by that seed
(the blocks in a random order, and the plots of each block in a random order),
plot for plot veldrim-report --csv fieldbook --randomise SEED: the same seed
gives the same plan on every platform.

Returns a numpy structured array with the int32 fields plot (100 * block + the
plot's place in it: 101, 102, ...), block (in the field's order, from 1),
treatment (from 1) and column (the matrix column the block is, from 1);
pandas.DataFrame(design.field_book()) makes it a table.)")
        .def("__repr__", &designRepr)
        .def("__str__", &designText);
}

}  // namespace veldrim_python
