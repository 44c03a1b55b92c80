// The Python module veldrim._veldrim: libveldrim's bound, search, many searches
// and field book for Python, with numpy arrays for the matrices. Every design
// comes from the library as it is; the module adds no search of its own, so the
// same seed gives the same design as the program.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "design.hpp"
#include "library_error.hpp"
#include "sweep_watch.hpp"
#include "veldrim.h"

namespace veldrim_python {

namespace {

// Held in 64 bits and signed, so that comparing a Python seed with it involves no unsigned
// conversion that would turn -1 into a large number.
constexpr std::int64_t kLargestSeed = std::numeric_limits<std::uint32_t>::max();
// The most searches veldrim_search_many takes in one call.
constexpr std::int64_t kMostSearches = VELDRIM_MAX_SEARCHES;

// Has to be asked before a cast to 32 bits: 4294967303 would otherwise become 7 and pass for a
// valid size.
bool fitsInt32(std::int64_t value) {
    return value >= std::numeric_limits<std::int32_t>::min() &&
           value <= std::numeric_limits<std::int32_t>::max();
}

// v, b and u as the library takes them. A Python int that does not fit in 32
// bits is outside every range the library accepts, and is refused with the
// message of the library's code for that size.
struct Shape {
    std::int32_t v;
    std::int32_t b;
    std::int32_t u;
};

std::int32_t sizeArgument(std::int64_t value, std::int32_t code) {
    // This test covers the width alone. A value such as -5 fits and goes on unchanged, to be
    // refused by the library's own range check in boundOf. The code only picks the message. An int
    // beyond 64 bits does not get here, as pybind11 fails its conversion with a TypeError.
    if (!fitsInt32(value)) {
        throw py::value_error(std::string(veldrim_strerror(code)) + " (" + std::to_string(value) +
                              ")");
    }
    return static_cast<std::int32_t>(value);
}

Shape shapeArgument(std::int64_t v, std::int64_t b, std::int64_t u) {
    // A braced list is evaluated from left to right, so when several sizes do not fit, the error
    // is about v first, then b, then u.
    return {sizeArgument(v, VELDRIM_ERROR_ROWS), sizeArgument(b, VELDRIM_ERROR_COLUMNS),
            sizeArgument(u, VELDRIM_ERROR_ONES)};
}

// The program's Niter is a signed 32-bit integer; 0 or less runs no sweep.
std::int32_t niterArgument(std::int64_t niter) {
    if (!fitsInt32(niter)) {
        throw py::value_error("niter must be from -2147483648 to 2147483647, not " +
                              std::to_string(niter));
    }
    return static_cast<std::int32_t>(niter);
}

std::uint32_t seedArgument(std::int64_t seed, const std::string& name) {
    // The name goes into the message so that a seed from a list can be pointed out, as in
    // "seeds[3] must be from 0 to 4294967295".
    if (seed < 0 || seed > kLargestSeed) {
        throw py::value_error(name + " must be from 0 to 4294967295, not " + std::to_string(seed));
    }
    return static_cast<std::uint32_t>(seed);
}

void checkProgress(const py::object& progress) {
    // Checked before the search starts, so that a wrong argument fails at once and not at the
    // first sweep. The message names the type given, for instance "not int".
    if (!progress.is_none() && PyCallable_Check(progress.ptr()) == 0) {
        throw py::type_error(
            "progress must be a callable or None, not " +
            py::str(py::type::handle_of(progress).attr("__name__")).cast<std::string>());
    }
}

// A seed drawn from the operating system's source of randomness, for a search
// whose caller named none (the program takes the clock's second, which two calls
// in one second would share). Seeds S and S + 2^31 are one search, since bit 31
// of the generator's state never reaches a result; drawing below 2^31 makes
// distinct drawn seeds distinct searches.
std::uint32_t drawnSeed(std::random_device& source) {
    // The mask clears bit 31, which leaves 0 to 2147483647: a draw of 2147483653 becomes 5.
    return static_cast<std::uint32_t>(source()) & 0x7FFFFFFFu;
}

// The bound of the sizes, or the library's refusal of them. A search asks for it
// before it takes any storage for the sizes.
veldrim_bound boundOf(const Shape& shape) {
    veldrim_bound bound{};
    veldrim_error error{};
    // The bound is returned only when the status was VELDRIM_OK; otherwise this throws and the
    // zeroed struct is dropped.
    raiseForStatus(veldrim_compute_bound(shape.v, shape.b, shape.u, &bound, &error), error);
    return bound;
}

veldrim_bound bound(std::int64_t v, std::int64_t b, std::int64_t u) {
    return boundOf(shapeArgument(v, b, u));
}

// Checks the arguments, has the library accept the sizes, runs the search without the lock, then
// builds the Design and lastly raises whatever interrupted the search. That order lets an
// exception from an interruption carry a finished design.
py::object search(std::int64_t v, std::int64_t b, std::int64_t u, std::int64_t niter,
                  std::optional<std::int64_t> seed, py::object progress) {
    const Shape shape = shapeArgument(v, b, u);
    const std::int32_t budget = niterArgument(niter);
    std::uint32_t s = 0;
    // A seed of 0 is a given seed, since the test is on presence and not on value. A drawn one can
    // be read back from the outcome, so the search can be repeated.
    if (seed) {
        s = seedArgument(*seed, "seed");
    } else {
        std::random_device source;
        s = drawnSeed(source);
    }
    checkProgress(progress);
    // Called for its refusal alone; the bound is not used. emptyDesign needs sizes the library has
    // accepted, and a size such as -5 has passed the 32-bit check and would reach numpy as a
    // dimension.
    boundOf(shape);

    Design design = emptyDesign(shape.v, shape.b, shape.u, budget);
    // The raw pointer is fetched while the lock is still held, since mutable_data() looks at a
    // Python object. It stays valid during the search because design owns the array.
    std::int32_t* cells = design.incidence.mutable_data();
    // The library gets this object's address as the callback's user pointer, so it must outlive
    // the call and is declared outside the unlocked scope.
    SweepWatch watch(std::move(progress));
    veldrim_outcome outcome{};
    veldrim_error error{};
    std::int32_t status = VELDRIM_OK;
    {
        // Nothing in this scope may touch a Python object without taking the lock again. The
        // closing brace takes it back, which the steps below need, since they raise exceptions and
        // create objects.
        const py::gil_scoped_release unlocked;
        status = veldrim_search(shape.v, shape.b, shape.u, budget, s, watch.sweepCallback(), &watch,
                                cells, &outcome, &error);
    }
    // Comes before the outcome is used. On a failed status the design is dropped and the caller
    // sees just the exception.
    raiseForStatus(status, error);
    completeDesign(design, outcome);
    // Moves the design into the Python object, so the local one must not be used after this.
    py::object result = py::cast(std::move(design));
    // Comes last because the exception, if there is one, carries the result as its attribute
    // "design". With nothing to raise, the result is returned as usual.
    watch.raiseWhatStopped("design", result);
    return result;
}

// The result of many searches.
struct Batch {
    py::object best;             // the best search's Design, or None when none ran
    py::list outcomes;           // an Outcome per seed, in the order of the seeds
    std::int32_t bestIndex = 0;  // the best search's place in outcomes
};

std::vector<std::uint32_t> seedsArgument(const std::optional<std::vector<std::int64_t>>& seeds,
                                         std::optional<std::int64_t> runs) {
    // The two flags are equal both when neither argument is given and when both are, so one test
    // refuses the two cases.
    if (seeds.has_value() == runs.has_value()) {
        throw py::type_error("search_many takes either seeds or runs, and not both");
    }
    std::vector<std::uint32_t> list;
    if (seeds) {
        list.reserve(seeds->size());
        // Given seeds keep their order and any duplicates, so outcome k belongs to seeds[k]. An
        // empty list is let through here and left to the library.
        for (std::size_t k = 0; k < seeds->size(); ++k) {
            list.push_back(seedArgument((*seeds)[k], "seeds[" + std::to_string(k) + "]"));
        }
        return list;
    }
    // Checked before drawing, so that a huge count does not keep the loop below running and
    // filling memory.
    if (*runs < 1 || *runs > kMostSearches) {
        throw py::value_error("runs must be from 1 to " + std::to_string(kMostSearches) + ", not " +
                              std::to_string(*runs));
    }
    // Distinct seeds, each drawn as search() draws one.
    std::random_device source;
    std::unordered_set<std::uint32_t> drawn;
    while (static_cast<std::int64_t>(list.size()) < *runs) {
        const std::uint32_t s = drawnSeed(source);
        // insert() reports whether the seed is new, and a repeated draw is skipped. With runs = 3,
        // draws of 5, 9, 5, 2 give the list 5, 9, 2. The vector keeps the order of drawing, which
        // the set would not.
        if (drawn.insert(s).second) list.push_back(s);
    }
    return list;
}

// Follows the same steps as search(), but with a list of seeds, one outcome for each, and a single
// matrix that receives the best design.
py::object searchMany(std::int64_t v, std::int64_t b, std::int64_t u, std::int64_t niter,
                      std::optional<std::vector<std::int64_t>> seeds,
                      std::optional<std::int64_t> runs, std::optional<std::int64_t> threads,
                      std::optional<double> time, bool all) {
    const Shape shape = shapeArgument(v, b, u);
    const std::int32_t budget = niterArgument(niter);
    const std::vector<std::uint32_t> list = seedsArgument(seeds, runs);
    // Zeroed first, so threads and time_limit stay 0 where the caller gives None.
    veldrim_many_options options{};
    if (threads) {
        if (!fitsInt32(*threads)) {
            throw py::value_error("threads must be a 32-bit integer, not " +
                                  std::to_string(*threads));
        }
        options.threads = static_cast<std::int32_t>(*threads);
    }
    if (time) {
        // Written as a negated comparison so that NaN is refused too: NaN > 0 is false, but so is
        // NaN <= 0, which would let it through.
        if (!(*time > 0)) {
            throw py::value_error("time must be a number of seconds above 0, or None, not " +
                                  py::repr(py::float_(*time)).cast<std::string>());
        }
        // An infinite time passes the test above and leaves time_limit at 0, the same as giving no
        // time.
        if (std::isfinite(*time)) options.time_limit = *time;
    }
    options.run_all = all ? 1 : 0;
    boundOf(shape);

    // A list of seeds the library refuses by its length (none, or too many) is
    // passed on for it to say so.
    const std::int32_t count = list.size() <= static_cast<std::size_t>(kMostSearches)
                                   ? static_cast<std::int32_t>(list.size())
                                   : static_cast<std::int32_t>(kMostSearches + 1);
    // Gives the library a valid address when the list is empty, as data() of an empty vector may
    // be null. The count passed with it is still 0.
    const std::uint32_t none = 0;
    Design design = emptyDesign(shape.v, shape.b, shape.u, budget);
    std::int32_t* cells = design.incidence.mutable_data();
    // At least one element, so that data() is a real address for an empty list as well.
    std::vector<veldrim_outcome> outcomes(std::max<std::size_t>(list.size(), 1));
    // There is no progress callable for many searches, so the watch gets None and serves through
    // its poll. As in search(), it must live until the library returns.
    SweepWatch watch{py::none()};
    options.poll = watch.batchPoll();
    options.user = &watch;
    std::int32_t best = 0;
    veldrim_error error{};
    std::int32_t status = VELDRIM_OK;
    {
        const py::gil_scoped_release unlocked;
        status = veldrim_search_many(shape.v, shape.b, shape.u, budget,
                                     list.empty() ? &none : list.data(), count, &options,
                                     outcomes.data(), &best, cells, &error);
    }
    raiseForStatus(status, error);

    Batch batch;
    // Casting an element of the vector copies it into a Python object, so the outcomes list does
    // not depend on the vector, which ends with this function.
    for (std::size_t k = 0; k < list.size(); ++k) batch.outcomes.append(py::cast(outcomes[k]));
    batch.bestIndex = best;
    // The library wrote the best search's matrix into cells, so the design takes the outcome at
    // the same index. This runs after the status check, when best has been set.
    completeDesign(design, outcomes[static_cast<std::size_t>(best)]);
    // If even the best search has not started, there is no found matrix to show, so best is None.
    // The outcomes and the index are still filled in.
    batch.best = outcomes[static_cast<std::size_t>(best)].ending == VELDRIM_NOT_STARTED
                     ? py::none()
                     : py::cast(std::move(design));
    py::object result = py::cast(std::move(batch));
    // The exception carries the whole batch as its attribute "batch", so the batch has to be
    // complete before this call.
    watch.raiseWhatStopped("batch", result);
    return result;
}

}  // namespace

}  // namespace veldrim_python

// Runs once, when the module is imported. Types are registered before the functions that return
// them, so the signatures pybind11 writes into the docstrings show the Python names.
PYBIND11_MODULE(_veldrim, module) {
    namespace py = pybind11;
    using namespace veldrim_python;

    module.doc() =
        "veldrim's search: near-balanced 0/1 matrices (block designs) from their sizes "
        "and a seed.";
    module.attr("__version__") = veldrim_version();

    defineDesign(module);

    // With v = 3, b = 4, u = 10, the rows sum to 3 with one at 4, and the columns to 2 with two at
    // 3. Those columns hold 1 + 1 + 3 + 3 = 8 pairs, spread over 3 pairs of rows:
    // concurrence_floor 2 and concurrence_extra 2. Q* is then C(3, 2) + C(3, 2) + C(2, 2) = 7.
    py::class_<veldrim_bound>(module, "Bound",
                              "The balance bound of (v, b, u): the even row and column sums, the "
                              "concurrences they allow, and Q*.")
        .def_readonly("row_floor", &veldrim_bound::row_floor,
                      "Every row sum is row_floor or row_floor + 1.")
        .def_readonly("row_extra", &veldrim_bound::row_extra,
                      "The rows whose sum is row_floor + 1.")
        .def_readonly("col_floor", &veldrim_bound::col_floor,
                      "Every column sum (block size) is col_floor or col_floor + 1.")
        .def_readonly("col_extra", &veldrim_bound::col_extra,
                      "The columns whose sum is col_floor + 1.")
        .def_readonly("concurrence_floor", &veldrim_bound::concurrence_floor,
                      "The bound's concurrence of every pair of rows but concurrence_extra.")
        .def_readonly("concurrence_extra", &veldrim_bound::concurrence_extra,
                      "The pairs of rows whose concurrence is one more.")
        .def_readonly("q_star", &veldrim_bound::q_star,
                      "Q*: the least Q any matrix of these sizes can have.")
        .def("__repr__", [](const veldrim_bound& x) {
            return "Bound(row_floor=" + std::to_string(x.row_floor) +
                   ", row_extra=" + std::to_string(x.row_extra) +
                   ", col_floor=" + std::to_string(x.col_floor) +
                   ", col_extra=" + std::to_string(x.col_extra) +
                   ", concurrence_floor=" + std::to_string(x.concurrence_floor) +
                   ", concurrence_extra=" + std::to_string(x.concurrence_extra) +
                   ", q_star=" + std::to_string(x.q_star) + ")";
        });

    // Registered so that a sweep's numbers can be passed to the progress callable as a Python
    // object.
    py::class_<veldrim_progress>(module, "Progress",
                                 "The numbers of the program's progress line after a sweep.")
        .def_readonly("it", &veldrim_progress::it, "The sweep's number, from 1.")
        .def_readonly("updts", &veldrim_progress::updts, "The interchanges the sweep applied.")
        .def_readonly("nmins", &veldrim_progress::nmins,
                      "The sweeps so far that ended at a local minimum or at the bound.")
        .def_readonly("q", &veldrim_progress::q, "Q of the working matrix after the sweep.")
        .def_readonly("best_q", &veldrim_progress::best_q, "Q of the best matrix so far.")
        .def("__repr__", [](const veldrim_progress& p) {
            return "Progress(it=" + std::to_string(p.it) + ", updts=" + std::to_string(p.updts) +
                   ", nmins=" + std::to_string(p.nmins) + ", q=" + std::to_string(p.q) +
                   ", best_q=" + std::to_string(p.best_q) + ")";
        });

    // Read-only here means that the attributes cannot be rebound; outcomes itself is an ordinary
    // Python list.
    py::class_<Batch>(module, "Batch", "The result of many searches of one design (search_many).")
        .def_readonly("best", &Batch::best,
                      "The best search's Design (the lowest Q, then the fewest sweeps to reach "
                      "it, then the lowest seed), or None when no search ran.")
        .def_readonly("outcomes", &Batch::outcomes,
                      "An Outcome per seed, in the order of the seeds.")
        .def_readonly("best_index", &Batch::bestIndex, "The best search's place in outcomes.")
        .def("__repr__", [](const Batch& batch) {
            std::string text =
                "Batch(" + std::to_string(py::len(batch.outcomes)) + " searches, best=";
            // Uses Python's repr of best, so the text ends in a full Design(...) or in None.
            return text + py::repr(batch.best).cast<std::string>() + ")";
        });

    module.def("bound", &bound, py::arg("v"), py::arg("b"), py::arg("u"),
               R"(The balance bound of a v x b matrix with u ones.

Raises ValueError, with the library's message, for v outside 2 to 75, b outside
1 to 100 or u outside 0 to v * b.)");

    module.def("search", &search, py::arg("v"), py::arg("b"), py::arg("u"), py::arg("niter"),
               py::arg("seed") = py::none(), py::arg("progress") = py::none(),
               R"(One search of a v x b matrix with u ones and at most niter sweeps.

The program's own search: with seed S it gives the design that the program gives
when its clock reads second S (seconds since 1970, UTC). With seed None a seed is
drawn, and the design records it. niter of 0 or less runs no sweep.

progress, when given, is called after every sweep with a Progress; a true answer
stops the search, which then ends 'stopped' with its best matrix. Without it the
search runs without the interpreter's lock, so that other Python threads (and
other searches) run meanwhile.

Ctrl-C (SIGINT, on Python's main thread) stops the search within a few
milliseconds (up to half a second while another thread keeps the interpreter
busy) and raises KeyboardInterrupt; the best design so far is on the
exception, as its attribute design. So is it on any exception that progress
raises.

Raises ValueError, with the library's message, for sizes outside their ranges
(v from 2 to 75, b from 1 to 100, u from 0 to v * b) and for a seed outside 0 to
4294967295, and TypeError for an argument of the wrong type.)");

    // Everything after niter has to be given by name. seeds and runs both default to None, so
    // leaving out both gets as far as seedsArgument, which raises the TypeError.
    module.def("search_many", &searchMany, py::arg("v"), py::arg("b"), py::arg("u"),
               py::arg("niter"), py::kw_only(), py::arg("seeds") = py::none(),
               py::arg("runs") = py::none(), py::arg("threads") = py::none(),
               py::arg("time") = py::none(), py::arg("all") = false,
               R"(Many searches of one design on threads of this process.

Either seeds (a sequence of seeds from 0 to 4294967295) or runs (that many
distinct seeds, drawn) names the searches. threads runs at most that many at once
(None: one per processor this process may use). Once one search meets the bound
the others are stopped, unless all is true; time stops every search still
running after that many seconds.

Each search that runs to its own end gives exactly the design of search() with
its seed. Returns a Batch: an Outcome per seed and the best search's Design (the
lowest Q, then the fewest sweeps to reach it, then the lowest seed). The searches
run without the interpreter's lock; Ctrl-C stops them all and raises
KeyboardInterrupt, with the batch so far as its attribute batch.)");

    module.def("processors", &veldrim_processors,
               "The processors this process may run on, as search_many counts them.");
}
