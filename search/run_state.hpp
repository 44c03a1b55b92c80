#pragma once

#include <atomic>
#include <cstdint>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// The run's own state: the answers, the bound, the working and best matrices with
// their measures, and the search loop's counters, draw lists and chosen rows and
// columns, and the generator's state. Fixed storage, nothing allocated; it lives
// as long as the run, and nothing outside it holds any state of the search. The
// caches and the pacing that serve the run are owned elsewhere: the tables of the
// pass over the candidates by that pass (the fast sweep's SweepCache,
// fast_sweep/sweep_engine.hpp), the progress line's clock readings by the
// progress line (ProgressPacing, progress_line.hpp).
struct RunState {
    std::int32_t v;        // rows; the first answer
    std::int32_t b;        // columns; the second answer
    std::int32_t u;        // ones; the third answer
    std::int32_t Niter;    // the budget of sweeps; the fourth answer
    BalanceBound bound;    // filled once from (v, b, u); its qStar ends the search
    IncidenceMatrix work;  // the working matrix, which the sweeps change and restarts reset
    IncidenceMatrix best;  // the best working matrix recorded; the one reported
    std::int32_t Q;        // Q of the working matrix, kept by every applied move
    std::int32_t bestQ;    // Q of the best matrix
    // The generator's state (random_draws.hpp): the seed when the search is
    // prepared, stepped by every draw of the sweeps and by nothing else.
    std::uint32_t random;

    std::int32_t it;     // the number of the sweep under way (from 1); the progress line shows it
    std::int32_t updts;  // moves applied by the sweep under way, reset before each sweep
    std::int32_t nmins;  // sweeps that ended at a minimum (no move, or Q at the bound)
    // Set once the sweep numbered Niter has run, so that the sweep counter never has
    // to step past the largest 32-bit value.
    bool budgetSpent;
    DrawList rowsFirst;      // the plain sweep's level 1: the rows i1
    DrawList columnsFirst;   // level 2: the columns j1
    DrawList rowsSecond;     // level 3: the rows i2
    DrawList columnsSecond;  // level 4: the columns j2
    // The candidate the plain sweep is judging, and its change of Q; the fast sweep
    // keeps its own in registers.
    std::int32_t i1;
    std::int32_t j1;
    std::int32_t i2;
    std::int32_t j2;
    std::int32_t delta;

    // The starting matrix and its Q, kept when the search starts for the restarts:
    // every restart returns to this same matrix, the one buildCyclicMatrix builds
    // for (v, b, u).
    IncidenceMatrix start;
    std::int32_t startQ;

    // When set and nonzero, the search stops before its next sweep as if its budget
    // were spent. Written from a signal handler or, on Windows, from the thread of
    // a console control handler, hence the type.
    const std::atomic<int>* stopRequested;
};

}  // namespace veldrim
