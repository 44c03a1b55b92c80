#pragma once

#include <cstdio>

#include "search/run_state.hpp"

namespace veldrim {

// Prepares the loop counters. On entry the working matrix holds the cyclic starting
// matrix, the best matrix a copy of it, and Q and bestQ its measure.
void startSearch(RunState& s);

// Why the search is over before its next sweep, or none while it goes on.
enum class SearchStop {
    none,
    budgetSpent,    // Niter sweeps have run (or Niter is below 1)
    boundReached,   // Q has come down to Q*
    stopRequested,  // the stop flag was set (an interrupt)
    outputFailed,   // writing to out has failed
};

// The first of the reasons above that holds now, in the order listed: a search
// whose budget ran out or that reached its bound as a stop was requested ended
// by the budget or the bound. Reads the state and the error indicator of out only.
SearchStop searchStop(const RunState& s, std::FILE* out);

// Runs one sweep and writes its progress line, unless the search is over (see
// searchStop). Returns false, having done nothing, when the search is over.
bool runSweep(RunState& s, std::FILE* out);

// The pass over all candidates of one sweep, applying each improving legal
// interchange and counting it in updts.
using CandidateSweep = void (*)(RunState& s);

// runSweep with the given pass over the candidates in place of the fast one; the
// counting of minima, the records, the progress line and the restarts stay the same.
bool runSweepWith(RunState& s, std::FILE* out, CandidateSweep sweep);

// The whole improvement phase: startSearch, then sweeps until runSweep says the
// search is over. Leaves the best matrix and bestQ final, and returns why the
// search ended.
SearchStop runSearch(RunState& s, std::FILE* out);

}  // namespace veldrim
