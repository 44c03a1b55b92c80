#include "search/search_loop.hpp"

#include <cassert>
#include <cstring>
#include <type_traits>

namespace veldrim {

void prepareSearch(Search& s, std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter,
                   std::uint32_t seed) {
    // Every run starts from a cleared state, as a fresh one would.
    static_assert(std::is_trivially_copyable_v<Search>);
    std::memset(&s, 0, sizeof s);
    RunState& r = s.run;
    r.v = v;
    r.b = b;
    r.u = u;
    r.Niter = niter;
    r.random = seed;
    computeBound(v, b, u, r.bound);
    r.Q = buildCyclicMatrix(r.work, v, b, u);
    r.bestQ = r.Q;
    copyMatrix(r.work, r.best, v, b);
}

void startSearch(Search& s, CandidateSweep sweep) {
    RunState& r = s.run;
    r.nmins = 0;
    r.it = 1;
    r.budgetSpent = false;
    copyMatrix(r.work, r.start, r.v, r.b);
    r.startQ = r.Q;
    if (sweep.reset != nullptr) sweep.reset(sweep.cache, false);
    startPacing(s.pacing);
}

SearchStop searchStop(const RunState& s) {
    if (s.budgetSpent || s.it > s.Niter) return SearchStop::budgetSpent;
    if (s.Q <= s.bound.qStar) return SearchStop::boundReached;
    if (s.stopRequested != nullptr && *s.stopRequested != 0) return SearchStop::stopRequested;
    return SearchStop::none;
}

SearchStop searchStop(const RunState& s, std::FILE* out) {
    const SearchStop stop = searchStop(s);
    if (stop != SearchStop::none) return stop;
    // Once the output has failed nobody sees what further sweeps find; the run
    // reports the failure when the search returns.
    if (std::ferror(out) != 0) return SearchStop::outputFailed;
    return SearchStop::none;
}

bool runSweep(Search& s, std::FILE* out, CandidateSweep sweep) {
    if (searchStop(s.run, out) != SearchStop::none) return false;
    sweepAndRecord(s, sweep);
    writeProgressLine(s.run, s.pacing, out);
    endSweep(s, sweep);
    return true;
}

void sweepAndRecord(Search& s, CandidateSweep sweep) {
    RunState& r = s.run;
    r.updts = 0;
    sweep.sweep(r, sweep.cache);
    assert(r.Q >= r.bound.qStar);
    // Every move keeps the row and column sums, so the working matrix stays as
    // even as the cyclic one was built.
    assert(checkBalance(r.work, r.v, r.b, r.bound.rowFloor, r.bound.rowExtra, r.bound.colFloor,
                        r.bound.colExtra) == 1);

    if (r.updts == 0 || r.Q == r.bound.qStar) {
        ++r.nmins;
        if (r.Q < r.bestQ) {
            r.bestQ = r.Q;
            copyMatrix(r.work, r.best, r.v, r.b);
        }
    }
}

void endSweep(Search& s, CandidateSweep sweep) {
    RunState& r = s.run;
    if (r.updts == 0) {
        // Restart from the cyclic starting matrix, kept since the search began: the
        // same block and the same Q as building it again.
        copyMatrix(r.start, r.work, r.v, r.b);
        r.Q = r.startQ;
        if (sweep.reset != nullptr) sweep.reset(sweep.cache, true);
    }
    if (r.it == r.Niter) {
        r.budgetSpent = true;
    } else {
        ++r.it;
    }
}

SearchStop runSearch(Search& s, std::FILE* out, CandidateSweep sweep) {
    startSearch(s, sweep);
    while (runSweep(s, out, sweep)) {
    }
    return searchStop(s.run, out);
}

}  // namespace veldrim
