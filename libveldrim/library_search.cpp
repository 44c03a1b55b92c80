#include "libveldrim/library_search.hpp"

namespace veldrim {

namespace {

// How the search ended, from why the loop stopped: a search whose best matrix
// meets the bound met it, whatever ended the loop (the budget, when the last
// sweep allowed met it).
std::int32_t endingOf(const RunState& r, SearchStop stop) {
    if (r.bestQ == r.bound.qStar) return VELDRIM_BOUND_MET;
    return stop == SearchStop::stopRequested ? VELDRIM_STOPPED : VELDRIM_BUDGET_SPENT;
}

}  // namespace

void flattenMatrix(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, std::int32_t* cells) {
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) cells[i * b + j] = m.cells[i][j];
    }
}

void runLibrarySearch(Search& s, std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter,
                      std::uint32_t seed, CandidateSweep sweep, const SearchHooks& hooks,
                      std::int32_t* cells, veldrim_outcome& outcome) {
    prepareSearch(s, v, b, u, niter, seed);
    RunState& r = s.run;
    // Set by the callback or taken from the caller's stop, and read by the loop
    // before each sweep, where the program reads its interrupt.
    std::atomic<int> asked{0};
    r.stopRequested = &asked;
    startSearch(s, sweep);
    std::int32_t sweeps = 0;
    std::int32_t bestSweep = 0;
    SearchStop stop = SearchStop::none;
    for (;;) {
        if (hooks.stop != nullptr && hooks.stop->load(std::memory_order_relaxed) != 0) {
            asked.store(1, std::memory_order_relaxed);
        }
        stop = searchStop(r);
        if (stop != SearchStop::none) break;
        const std::int32_t bestBefore = r.bestQ;
        sweepAndRecord(s, sweep);
        ++sweeps;
        if (r.bestQ < bestBefore) bestSweep = r.it;
        if (hooks.progress != nullptr) {
            const veldrim_progress p{r.it, r.updts, r.nmins, r.Q, r.bestQ};
            if (hooks.progress(&p, hooks.user) != 0) asked.store(1, std::memory_order_relaxed);
        }
        endSweep(s, sweep);
    }
    outcome.seed = seed;
    outcome.q = r.bestQ;
    outcome.q_star = r.bound.qStar;
    outcome.optimal = r.bestQ == r.bound.qStar ? 1 : 0;
    outcome.sweeps = sweeps;
    outcome.minima = r.nmins;
    outcome.best_sweep = bestSweep;
    outcome.ending = endingOf(r, stop);
    if (cells != nullptr) flattenMatrix(r.best, v, b, cells);
}

}  // namespace veldrim
