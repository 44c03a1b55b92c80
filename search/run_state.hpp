#pragma once

#include <atomic>
#include <cstdint>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"
#include "search/random_draws.hpp"
#include "search/sweep_tables.hpp"

namespace veldrim {

// Everything one run works on, in storage of fixed size: the answers, the bound,
// the working and best matrices with their measures, and the search loop's counters
// and draw lists. Nothing in it is allocated, and it lives as long as the run.
struct RunState {
    std::int32_t v;
    std::int32_t b;
    std::int32_t u;
    std::int32_t Niter;
    BalanceBound bound;
    IncidenceMatrix work;
    IncidenceMatrix best;
    std::int32_t Q;
    std::int32_t bestQ;

    std::int32_t it;
    std::int32_t updts;
    std::int32_t nmins;
    // Set once the sweep numbered Niter has run, so that the sweep counter never has
    // to step past the largest 32-bit value.
    bool budgetSpent;
    DrawList rowsFirst;
    DrawList columnsFirst;
    DrawList rowsSecond;
    DrawList columnsSecond;
    std::int32_t i1;
    std::int32_t j1;
    std::int32_t i2;
    std::int32_t j2;
    std::int32_t delta;

    // When set and nonzero, the search stops before its next sweep as if its budget
    // were spent. Written from a signal handler or, on Windows, from the thread of
    // a console control handler, hence the type.
    const std::atomic<int>* stopRequested;
    // Steady-clock time, in nanoseconds, at which the progress output was last
    // flushed; see writeProgressLine.
    std::int64_t lastFlushNanos;
    // Steady-clock time at which the sweep under way began: the one reading taken at
    // the end of the sweep before it, or for the first sweep the reading in
    // lastFlushNanos when the search starts.
    std::int64_t sweepStartNanos;

    // The starting matrix and its Q, kept for the restarts: every restart returns
    // to this same matrix, the one buildCyclicMatrix builds for (v, b, u).
    IncidenceMatrix start;
    std::int32_t startQ;

    // The fast sweep's view of the working matrix, valid while tablesCurrent, and
    // its view of the starting matrix, kept once made.
    SweepTables tables;
    SweepTables startTables;
    bool tablesCurrent;
    bool startTablesKept;
    // The SweepPath that the last fast sweep ran on, so that a test sees which path
    // the program takes; both give the same bytes.
    std::int32_t sweepPathTaken;
};

}  // namespace veldrim
