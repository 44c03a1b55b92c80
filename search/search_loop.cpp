#include "search/search_loop.hpp"

#include <cassert>

#include "search/progress_line.hpp"
#include "search/sweep_engine.hpp"

namespace veldrim {

void startSearch(RunState& s) {
    s.nmins = 0;
    s.it = 1;
    s.budgetSpent = false;
    copyMatrix(s.work, s.start, s.v, s.b);
    s.startQ = s.Q;
    s.tablesCurrent = false;
    s.startTablesKept = false;
    // The run reads the clock just before the search and keeps the reading as its
    // last flush; it serves as the first sweep's start, so that no sweep needs a
    // reading of its own before it begins.
    s.sweepStartNanos = s.lastFlushNanos;
}

SearchStop searchStop(const RunState& s, std::FILE* out) {
    if (s.budgetSpent || s.it > s.Niter) return SearchStop::budgetSpent;
    if (s.Q <= s.bound.qStar) return SearchStop::boundReached;
    if (s.stopRequested != nullptr && *s.stopRequested != 0) return SearchStop::stopRequested;
    // Once the output has failed nobody sees what further sweeps find; the run
    // reports the failure when the search returns.
    if (std::ferror(out) != 0) return SearchStop::outputFailed;
    return SearchStop::none;
}

bool runSweep(RunState& s, std::FILE* out) { return runSweepWith(s, out, sweepFast); }

bool runSweepWith(RunState& s, std::FILE* out, CandidateSweep sweep) {
    if (searchStop(s, out) != SearchStop::none) return false;

    s.updts = 0;
    sweep(s);
    assert(s.Q >= s.bound.qStar);

    if (s.updts == 0 || s.Q == s.bound.qStar) {
        ++s.nmins;
        if (s.Q < s.bestQ) {
            s.bestQ = s.Q;
            copyMatrix(s.work, s.best, s.v, s.b);
        }
    }
    writeProgressLine(s, out);
    if (s.updts == 0) {
        // Restart from the cyclic starting matrix, kept since the search began: the
        // same block and the same Q as building it again.
        copyMatrix(s.start, s.work, s.v, s.b);
        s.Q = s.startQ;
        s.tablesCurrent = false;
    }
    if (s.it == s.Niter) {
        s.budgetSpent = true;
    } else {
        ++s.it;
    }
    return true;
}

SearchStop runSearch(RunState& s, std::FILE* out) {
    startSearch(s);
    while (runSweep(s, out)) {
    }
    return searchStop(s, out);
}

}  // namespace veldrim
