#pragma once

#include <cstdio>

#include "search/progress_line.hpp"
#include "search/run_state.hpp"

namespace veldrim {

// Everything the search loop works on, by owner: the run's own state and the
// progress line's pacing. Fixed storage, nothing allocated. The pass over the
// candidates keeps its own storage, beside it (CandidateSweep).
struct Search {
    RunState run;
    ProgressPacing pacing;
};

// The pass over every candidate of one sweep that the loop runs: it applies each
// improving legal interchange and counts it in updts, drawing from the run's
// generator. Whoever puts a search together chooses it (the program and the
// library take the fast sweep of fast_sweep/, the tests the plain one too) and
// holds the storage it keeps between sweeps, `cache`, which the loop passes to
// each call and never reads.
struct CandidateSweep {
    void (*sweep)(RunState& s, void* cache);
    // Called with restart false when a search starts, its working matrix a
    // starting matrix the pass has not seen, and with restart true when the
    // working matrix is back at the search's starting matrix. Null for a pass
    // that keeps nothing between sweeps.
    void (*reset)(void* cache, bool restart);
    void* cache;
};

// The run's setup after the dialogue, for the program and the tests alike: clears
// the whole search, then takes the answers and the seed of its generator,
// computes the bound, builds the cyclic starting matrix into the working matrix,
// takes its Q as Q and bestQ, and copies it into the best matrix.
void prepareSearch(Search& s, std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter,
                   std::uint32_t seed);

// Prepares the loop counters, keeps the starting matrix for the restarts, tells
// the pass that a search starts, and reads the clock for the progress line. On
// entry the working matrix holds the cyclic starting matrix, the best matrix a
// copy of it, and Q and bestQ its measure (as prepareSearch leaves them).
void startSearch(Search& s, CandidateSweep sweep);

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

// The same for a search that writes no output: never outputFailed.
SearchStop searchStop(const RunState& s);

// Runs one sweep with the given pass and writes its progress line, unless the
// search is over (see searchStop). Returns false, having done nothing, when the
// search is over.
bool runSweep(Search& s, std::FILE* out, CandidateSweep sweep);

// The two halves of a sweep, for a caller that reports its sweeps in a way of its
// own (runSweep writes the progress line between them). The search must not be
// over (searchStop). The first runs the pass and counts a minimum, recording a
// better working matrix as the best: the numbers of the progress line are then
// those of the sweep. The second restarts after a minimum and moves on to the
// next sweep's number.
void sweepAndRecord(Search& s, CandidateSweep sweep);
void endSweep(Search& s, CandidateSweep sweep);

// The whole improvement phase: startSearch, then sweeps until runSweep says the
// search is over. Leaves the best matrix and bestQ final, and returns why the
// search ended.
SearchStop runSearch(Search& s, std::FILE* out, CandidateSweep sweep);

}  // namespace veldrim
