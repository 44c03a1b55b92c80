// The C interface: its checks, its messages and its storage, around the search
// as the program runs it.

// The library is compiled with its symbols hidden, so that its own calls bind
// within it; the interface's functions alone are visible, declared so here before
// anything else includes the header.
#pragma GCC visibility push(default)
#include "libveldrim/veldrim.h"
#pragma GCC visibility pop

#include <cstdarg>
#include <cstdio>
#include <new>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"
#include "design/version.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "libveldrim/library_search.hpp"
#include "libveldrim/processors.hpp"
#include "search/field_book.hpp"

namespace veldrim {

namespace {

// Returns code, having put it and the formatted message into *error (when not
// null).
[[gnu::format(printf, 3, 4)]] std::int32_t fail(veldrim_error* error, std::int32_t code,
                                                const char* format, ...) {
    if (error != nullptr) {
        error->code = code;
        std::va_list args;
        va_start(args, format);
        std::vsnprintf(error->message, sizeof error->message, format, args);
        va_end(args);
    }
    return code;
}

std::int32_t succeed(veldrim_error* error) {
    if (error != nullptr) {
        error->code = VELDRIM_OK;
        error->message[0] = '\0';
    }
    return VELDRIM_OK;
}

// VELDRIM_OK when (v, b, u) lies within the data model's limits, else the code
// of the first size outside them, with its message.
std::int32_t checkSizes(std::int32_t v, std::int32_t b, std::int32_t u, veldrim_error* error) {
    if (v < kMinRows || v > kMaxRows) {
        return fail(error, VELDRIM_ERROR_ROWS, "v must be from %d to %d, not %d", kMinRows,
                    kMaxRows, v);
    }
    if (b < kMinColumns || b > kMaxColumns) {
        return fail(error, VELDRIM_ERROR_COLUMNS, "b must be from %d to %d, not %d", kMinColumns,
                    kMaxColumns, b);
    }
    if (u < 0 || u > v * b) {
        return fail(error, VELDRIM_ERROR_ONES, "u must be from 0 to v * b = %d, not %d", v * b, u);
    }
    return VELDRIM_OK;
}

std::int32_t nullArgument(veldrim_error* error, const char* name) {
    return fail(error, VELDRIM_ERROR_ARGUMENT, "%s must not be null", name);
}

}  // namespace

}  // namespace veldrim

using namespace veldrim;

extern "C" {

const char* veldrim_version(void) { return kVersion; }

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
    const std::int32_t sizes = checkSizes(v, b, u, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (bound == nullptr) return nullArgument(error, "bound");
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
    if (outcome == nullptr) return nullArgument(error, "outcome");
    Search* s = new (std::nothrow) Search;
    if (s == nullptr) {
        return fail(error, VELDRIM_ERROR_MEMORY, "the search's %zu bytes of working storage",
                    sizeof(Search));
    }
    runLibrarySearch(*s, v, b, u, niter, seed, sweepFast, SearchHooks{progress, user, nullptr},
                     cells, *outcome);
    delete s;
    return succeed(error);
}

int32_t veldrim_processors(void) { return processorsOfThisProcess(); }

int32_t veldrim_field_book(const int32_t* cells, int32_t v, int32_t b, int32_t randomise,
                           uint32_t seed, veldrim_plot* plots, int32_t* count,
                           veldrim_error* error) {
    const std::int32_t sizes = checkSizes(v, b, 0, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (cells == nullptr) return nullArgument(error, "cells");
    if (plots == nullptr) return nullArgument(error, "plots");
    if (count == nullptr) return nullArgument(error, "count");
    for (std::int32_t k = 0; k < v * b; ++k) {
        if (cells[k] != 0 && cells[k] != 1) {
            return fail(error, VELDRIM_ERROR_ARGUMENT,
                        "cells must hold 0 or 1, not %d at row %d, column %d", cells[k], k / b,
                        k % b);
        }
    }
    struct Storage {
        IncidenceMatrix matrix;
        FieldBook book;
    };
    Storage* s = new (std::nothrow) Storage;
    if (s == nullptr) {
        return fail(error, VELDRIM_ERROR_MEMORY, "the field book's %zu bytes of working storage",
                    sizeof(Storage));
    }
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) s->matrix.cells[i][j] = cells[i * b + j];
    }
    if (randomise != 0) {
        randomisedFieldBook(s->matrix, v, b, seed, s->book);
    } else {
        systematicFieldBook(s->matrix, v, b, s->book);
    }
    for (std::int32_t p = 0; p < s->book.count; ++p) {
        const FieldPlot& x = s->book.plots[p];
        plots[p] = {x.plot, x.block, x.treatment, x.column};
    }
    *count = s->book.count;
    delete s;
    return succeed(error);
}

}  // extern "C"
