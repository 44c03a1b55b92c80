#pragma once

#include "fast_sweep/sweep_paths.hpp"
#include "fast_sweep/sweep_tables.hpp"
#include "search/run_state.hpp"

namespace veldrim {

// The fast sweep's own state: its tables for the working matrix, and those of the
// starting matrix, kept for the restarts. Owned by the engine; the search loop
// holds it beside the run state and tells the engine, by the two calls below,
// when the working matrix has been set back to the starting matrix.
struct SweepCache {
    SweepTables tables;       // of the working matrix, while `current`
    SweepTables startTables;  // of the starting matrix, once `startKept`
    bool current;             // tables match the working matrix; a sweep's moves keep them so
    bool startKept;           // startTables have been made from the starting matrix
    // The weights of tables.cellWeight laid out by columns, byColumn[j][i] =
    // cellWeight[i][j], made by a pass that judges many blocks before its first
    // move and read by it until then; stale after any move. Lanes from v on
    // are never written and stay 0.
    alignas(64) std::int16_t byColumn[kTableLanes][kTableLanes];
};

// A new search: the working matrix holds a starting matrix the cache has not seen.
void startSweepCache(SweepCache& cache);

// A restart: the working matrix is back at the starting matrix. The next fast
// sweep copies the kept starting tables instead of building them anew.
void restartSweepCache(SweepCache& cache);

#if defined(VELDRIM_COUNT_ROW_CHECKS)
// How often the rows' bounds spared a row's check, counted over every sweep
// since the program started. Only a build made to count (the benchmark's) has
// it; the program and the tests are built without it.
struct RowCheckCounts {
    std::int64_t judged;   // rows with a zero in j1 judged by their bounds
    std::int64_t checked;  // of those, the rows whose bound passed, then checked column by column
};
extern RowCheckCounts rowCheckCounts;
#endif

// Each built path's fast sweep (sweepOnPath dispatches to these); returns the
// path whose code ran.
#define VELDRIM_DECLARE_PATH_SWEEP(name, bytes, features, attribute) \
    SweepPath sweepOn(OnPath<SweepPath::name>, RunState& s, SweepCache& cache);
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DECLARE_PATH_SWEEP)
#undef VELDRIM_DECLARE_PATH_SWEEP

}  // namespace veldrim
