/*
 * Adapts the fast sweep to the search loop's CandidateSweep as plain functions paired with an
 * untyped pointer to the caller's SweepCache, which they cast back.
 */
#include "fast_sweep/candidate_sweep.hpp"

namespace veldrim {

namespace {

SweepCache& cacheOf(void* cache) { return *static_cast<SweepCache*>(cache); }

void sweepInUse(RunState& s, void* cache) { sweepFast(s, cacheOf(cache)); }

// The path is a template argument because the function pointer's parameters have no room for it.
template <SweepPath P>
void sweepOnlyOn(RunState& s, void* cache) {
    sweepOnPath(P, s, cacheOf(cache));
}

void resetCache(void* cache, bool restart) {
    if (restart) {
        restartSweepCache(cacheOf(cache));
    } else {
        startSweepCache(cacheOf(cache));
    }
}

}  // namespace

CandidateSweep fastCandidateSweep(SweepCache& cache) { return {sweepInUse, resetCache, &cache}; }

CandidateSweep fastCandidateSweepOn(SweepPath path, SweepCache& cache) {
// One test per listed path picks its instantiation; an unlisted path falls through to sweepInUse.
#define VELDRIM_PATH_CANDIDATE_SWEEP(name, bytes, features, attribute) \
    if (path == SweepPath::name) return {sweepOnlyOn<SweepPath::name>, resetCache, &cache};
    VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_CANDIDATE_SWEEP)
#undef VELDRIM_PATH_CANDIDATE_SWEEP
    return fastCandidateSweep(cache);
}

}  // namespace veldrim
