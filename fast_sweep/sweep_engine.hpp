#pragma once

// The fast sweep as the search loop calls it: its cache, the two calls that
// tell it of a new search and of a restart, and sweepFast.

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
    // cellWeight[i][j]: made by a pass that judges a block without a move before
    // its first move, and read until the next move, by that pass and by later
    // passes that move nothing (ColumnWeights, row_bounds.hpp, says when it is
    // current). Lanes from v on are never written and stay 0.
    alignas(64) std::int16_t byColumn[kTableLanes][kTableLanes];
};

// A new search: the working matrix holds a starting matrix the cache has not seen.
void startSweepCache(SweepCache& cache);

// A restart: the working matrix is back at the starting matrix. The next fast
// sweep copies the kept starting tables instead of building them anew.
void restartSweepCache(SweepCache& cache);

// One sweep over every candidate interchange of the working matrix, in the order
// that the four draw levels give, applying each legal one that lowers Q: the same
// moves, the same Q, the same updts and the same generator state afterwards as the
// plain sweep (plain_sweep.hpp). Runs on sweepPathInUse() (sweep_paths.hpp).
void sweepFast(RunState& s, SweepCache& cache);

#if defined(VELDRIM_COUNT_ROW_CHECKS)
// What the benchmark's counting program reads of the sweeps, counted since the
// program started (defined in sweep_engine.cpp). Only a build made to count (the
// benchmark's) has it; the program and the tests are built without it.
struct DescentCounts {
    std::int64_t descended;    // blocks descended row by row (descendInBlock)
    std::int64_t withoutMove;  // of those, the blocks that held no move
};
extern DescentCounts descentCounts;

// The moves applied while `recording` is set, in order, up to kCapacity of them.
struct MoveLog {
    static constexpr std::int32_t kCapacity = 16384;
    struct Move {
        std::int8_t i1, i2, j1, j2;
    };
    bool recording;
    std::int32_t count;
    Move moves[kCapacity];
};
extern MoveLog moveLog;
#endif

// Each built path's fast sweep (sweepOnPath dispatches to these); returns the
// path whose code ran.
#define VELDRIM_DECLARE_PATH_SWEEP(name, bytes, features, attribute) \
    SweepPath sweepOn(OnPath<SweepPath::name>, RunState& s, SweepCache& cache);
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DECLARE_PATH_SWEEP)
#undef VELDRIM_DECLARE_PATH_SWEEP

}  // namespace veldrim
