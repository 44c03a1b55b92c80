#pragma once

// The fast sweep as the search loop's pass over the candidates (CandidateSweep,
// search/search_loop.hpp): where a search is put together (the program, the
// library, the tests and the benchmark), this is how it takes the fast sweep.
// fast_sweep/ includes search/; search/ never includes fast_sweep/.

#include "fast_sweep/sweep_engine.hpp"
#include "search/search_loop.hpp"

namespace veldrim {

// The fast sweep on sweepPathInUse() (sweepFast), its tables in cache, which the
// caller holds for the whole search.
CandidateSweep fastCandidateSweep(SweepCache& cache);

// The same on the given path, which must be built and run by this processor.
CandidateSweep fastCandidateSweepOn(SweepPath path, SweepCache& cache);

}  // namespace veldrim
