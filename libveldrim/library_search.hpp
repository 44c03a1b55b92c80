#pragma once

// One search as the library runs it, for veldrim_search and for each search of
// veldrim_search_many: the program's search (search_loop.hpp) with the fast
// sweep, its progress reported to a callback instead of a stream.

#include <atomic>
#include <cstdint>

#include "fast_sweep/candidate_sweep.hpp"
#include "libveldrim/veldrim.h"
#include "search/search_loop.hpp"

namespace veldrim {

// The working storage of one library search, taken from the heap once per search:
// the search and the fast sweep's tables.
struct LibraryStorage {
    Search search;
    SweepCache cache;
};

// How a library search reports: after each sweep, progress (may be null) with
// user; and before each sweep the search ends if *stop (may be null) is nonzero,
// as an interrupt ends the program's. A nonzero return of progress sets the
// search's own stop.
struct SearchHooks {
    veldrim_progress_fn progress;
    void* user;
    const std::atomic<int>* stop;
};

// Writes the v x b block of m into cells, row after row: cell (i, j) at i * b + j,
// the C interface's layout of a matrix.
void flattenMatrix(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, std::int32_t* cells);

// Runs the search of (v, b, u, niter) from seed in s, which the caller has taken
// (from the heap: it is a few hundred kilobytes), with the given pass over the
// candidates (the C interface's is the fast sweep; the tests take each path), and
// fills outcome. The sizes are within the limits. Allocates nothing; writes s,
// outcome and, where cells is not null, the v * b cells of the best matrix.
void runLibrarySearch(Search& s, std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter,
                      std::uint32_t seed, CandidateSweep sweep, const SearchHooks& hooks,
                      std::int32_t* cells, veldrim_outcome& outcome);

}  // namespace veldrim
