#include "search/search_loop.hpp"

#include <cassert>

#include "search/interchange.hpp"
#include "search/progress_line.hpp"

namespace veldrim {

namespace {

// The four nested levels of a sweep, each visiting its indices in an order drawn
// anew every time the level is entered.
void sweepAllCandidates(RunState& s) {
    IncidenceMatrix& m = s.work;
    fillList(s.v, s.rowsFirst);
    for (std::int32_t p1 = 0; p1 < s.v; ++p1) {
        s.i1 = drawFromList(s.rowsFirst);
        fillList(s.b, s.columnsFirst);
        for (std::int32_t p2 = 0; p2 < s.b; ++p2) {
            s.j1 = drawFromList(s.columnsFirst);
            fillList(s.v, s.rowsSecond);
            for (std::int32_t p3 = 0; p3 < s.v; ++p3) {
                s.i2 = drawFromList(s.rowsSecond);
                if (s.i2 == s.i1) continue;
                fillList(s.b, s.columnsSecond);
                for (std::int32_t p4 = 0; p4 < s.b; ++p4) {
                    s.j2 = drawFromList(s.columnsSecond);
                    if (s.j2 == s.j1) continue;
                    if (m.cells[s.i1][s.j1] == 0 || m.cells[s.i1][s.j2] != 0 ||
                        m.cells[s.i2][s.j1] != 0 || m.cells[s.i2][s.j2] == 0) {
                        continue;
                    }
                    s.delta = interchangeDelta(m, s.v, s.b, s.i1, s.i2, s.j1, s.j2);
                    if (s.delta < 0) {
                        s.Q += s.delta;
                        applyInterchange(m, s.i1, s.i2, s.j1, s.j2);
                        ++s.updts;
                    }
                }
            }
        }
    }
}

}  // namespace

void startSearch(RunState& s) {
    s.nmins = 0;
    s.it = 1;
    s.budgetSpent = false;
}

bool runSweep(RunState& s, std::FILE* out) {
    if (s.budgetSpent || s.it > s.Niter) return false;
    if (s.Q <= s.bound.qStar) return false;
    if (s.stopRequested != nullptr && *s.stopRequested != 0) return false;

    const std::int64_t started = steadyNanos();
    s.updts = 0;
    sweepAllCandidates(s);
    assert(s.Q >= s.bound.qStar);

    if (s.updts == 0 || s.Q == s.bound.qStar) {
        ++s.nmins;
        if (s.Q < s.bestQ) {
            s.bestQ = s.Q;
            copyMatrix(s.work, s.best, s.v, s.b);
        }
    }
    writeProgressLine(s, out, started);
    if (s.updts == 0) s.Q = buildCyclicMatrix(s.work, s.v, s.b, s.u);
    if (s.it == s.Niter) {
        s.budgetSpent = true;
    } else {
        ++s.it;
    }
    return true;
}

void runSearch(RunState& s, std::FILE* out) {
    startSearch(s);
    while (runSweep(s, out)) {
    }
}

}  // namespace veldrim
