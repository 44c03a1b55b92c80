// The C interface: its checks, its messages and its storage, around the search
// as the program runs it.

// The library is compiled with its symbols hidden, so that its own calls bind
// within it; the interface's functions alone are visible, declared so here before
// anything else includes the header.
#pragma GCC visibility push(default)
#include "libveldrim/veldrim.h"
#pragma GCC visibility pop

#include <new>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"
#include "design/version.hpp"
#include "libveldrim/library_search.hpp"
#include "libveldrim/processors.hpp"
#include "libveldrim/refusals.hpp"
#include "search/field_book.hpp"

using namespace veldrim;

extern "C" {

const char* veldrim_version(void) { return kVersion; }

// Every return is a string literal, so the caller has nothing to free and the pointer stays valid.
// The default branch takes care of any code outside the enumeration, so the result is not null.
const char* veldrim_strerror(int32_t code) {
    switch (code) {
        case VELDRIM_OK:
            return "no error";
        case VELDRIM_ERROR_ROWS:
            return "v is outside its range";
        case VELDRIM_ERROR_COLUMNS:
            return "b is outside its range";
        case VELDRIM_ERROR_ONES:
            return "u is outside its range";
        case VELDRIM_ERROR_ARGUMENT:
            return "an argument is null or outside its range";
        case VELDRIM_ERROR_MEMORY:
            return "the working storage could not be had";
        case VELDRIM_ERROR_THREADS:
            return "a thread could not be started";
        default:
            return "unknown error code";
    }
}

int32_t veldrim_compute_bound(int32_t v, int32_t b, int32_t u, veldrim_bound* bound,
                              veldrim_error* error) {
    // The sizes are checked before the pointer, so a call wrong in both respects reports the size.
    const std::int32_t sizes = checkSizes(v, b, u, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (bound == nullptr) return refuseNull(error, "bound");
    // The bound is computed into the design's own type and then copied into the C struct by
    // position, so the order of the initialisers below must follow the field order of
    // veldrim_bound.
    BalanceBound found;
    computeBound(v, b, u, found);
    *bound = {found.rowFloor,         found.rowExtra,         found.colFloor, found.colExtra,
              found.concurrenceFloor, found.concurrenceExtra, found.qStar};
    return succeed(error);
}

int32_t veldrim_search(int32_t v, int32_t b, int32_t u, int32_t niter, uint32_t seed,
                       veldrim_progress_fn progress, void* user, int32_t* cells,
                       veldrim_outcome* outcome, veldrim_error* error) {
    const std::int32_t sizes = checkSizes(v, b, u, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (outcome == nullptr) return refuseNull(error, "outcome");
    // The nothrow form turns a shortage into a null pointer, which becomes an error code here
    // instead of an exception crossing the C interface.
    LibraryStorage* s = new (std::nothrow) LibraryStorage;
    if (s == nullptr) {
        return refuse(error, VELDRIM_ERROR_MEMORY,
                      "the search's %d KiB of working storage could not be had",
                      kibibytesOf(sizeof(LibraryStorage)));
    }
    // The null hook is the outside stop flag, which a single search does not have: only its
    // progress callback can ask it to end early. The sweep is built on s->cache, so s is deleted
    // only after the search returns.
    runLibrarySearch(s->search, v, b, u, niter, seed, fastCandidateSweep(s->cache),
                     SearchHooks{progress, user, nullptr}, cells, *outcome);
    delete s;
    return succeed(error);
}

int32_t veldrim_processors(void) { return processorsOfThisProcess(); }

int32_t veldrim_field_book(const int32_t* cells, int32_t v, int32_t b, int32_t randomise,
                           uint32_t seed, veldrim_plot* plots, int32_t* count,
                           veldrim_error* error) {
    // A field book has no u argument. Passing 0, which is in range for any v and b, leaves only
    // the checks of v and b.
    const std::int32_t sizes = checkSizes(v, b, 0, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (cells == nullptr) return refuseNull(error, "cells");
    if (plots == nullptr) return refuseNull(error, "plots");
    if (count == nullptr) return refuseNull(error, "count");
    // The whole matrix is checked before anything is allocated or written to plots or count. The
    // message counts rows and columns from 0: with b = 4, a bad cell at k = 6 is reported at row
    // 1, column 2.
    for (std::int32_t k = 0; k < v * b; ++k) {
        if (cells[k] != 0 && cells[k] != 1) {
            return refuse(error, VELDRIM_ERROR_ARGUMENT,
                          "cells must hold 0 or 1, not %d at row %d, column %d", cells[k], k / b,
                          k % b);
        }
    }
    // Holding both parts in one struct means one allocation, one null check and one delete.
    struct Storage {
        IncidenceMatrix matrix;
        FieldBook book;
    };
    Storage* s = new (std::nothrow) Storage;
    if (s == nullptr) {
        return refuse(error, VELDRIM_ERROR_MEMORY,
                      "the field book's %d KiB of working storage could not be had",
                      kibibytesOf(sizeof(Storage)));
    }
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) s->matrix.cells[i][j] = cells[i * b + j];
    }
    // Any nonzero value randomises; seed is not used otherwise.
    if (randomise != 0) {
        randomisedFieldBook(s->matrix, v, b, seed, s->book);
    } else {
        systematicFieldBook(s->matrix, v, b, s->book);
    }
    // Only as many entries as the book holds are written, so plots needs room for that many and
    // the rest is left untouched.
    for (std::int32_t p = 0; p < s->book.count; ++p) {
        const FieldPlot& x = s->book.plots[p];
        plots[p] = {x.plot, x.block, x.treatment, x.column};
    }
    *count = s->book.count;
    delete s;
    return succeed(error);
}

}  // extern "C"
