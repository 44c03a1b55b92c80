#pragma once

#include <cstdio>

#include "search/run_state.hpp"

namespace veldrim {

// Prepares the loop counters. On entry the working matrix holds the cyclic starting
// matrix, the best matrix a copy of it, and Q and bestQ its measure.
void startSearch(RunState& s);

// Runs one sweep and writes its progress line, unless the search is over: the
// budget of Niter sweeps is spent, Q has come down to Q*, a stop was requested,
// or writing to out has failed.
// Returns false, having done nothing, when the search is over.
bool runSweep(RunState& s, std::FILE* out);

// The pass over all candidates of one sweep, applying each improving legal
// interchange and counting it in updts.
using CandidateSweep = void (*)(RunState& s);

// runSweep with the given pass over the candidates in place of the fast one; the
// counting of minima, the records, the progress line and the restarts stay the same.
bool runSweepWith(RunState& s, std::FILE* out, CandidateSweep sweep);

// The whole improvement phase: startSearch, then sweeps until runSweep says the
// search is over. Leaves the best matrix and bestQ final.
void runSearch(RunState& s, std::FILE* out);

}  // namespace veldrim
