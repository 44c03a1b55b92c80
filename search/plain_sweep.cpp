/*
 * Four nested loops visit the quadruples (i1, j1, i2, j2), each inner list refilled after an outer
 * draw; the matrix, Q, updts and the generator's state all live in s.
 */
#include "search/plain_sweep.hpp"

#include "search/interchange.hpp"

namespace veldrim {

void sweepPlain(RunState& s) {
    IncidenceMatrix& m = s.work;
    fillList(s.v, s.rowsFirst);
    for (std::int32_t p1 = 0; p1 < s.v; ++p1) {
        s.i1 = drawFromList(s.rowsFirst, s.random);
        fillList(s.b, s.columnsFirst);
        for (std::int32_t p2 = 0; p2 < s.b; ++p2) {
            s.j1 = drawFromList(s.columnsFirst, s.random);
            fillList(s.v, s.rowsSecond);
            for (std::int32_t p3 = 0; p3 < s.v; ++p3) {
                s.i2 = drawFromList(s.rowsSecond, s.random);
                // Skipped only after its draw, so every sweep of a given v and b advances the
                // generator equally far.
                if (s.i2 == s.i1) continue;
                fillList(s.b, s.columnsSecond);
                for (std::int32_t p4 = 0; p4 < s.b; ++p4) {
                    s.j2 = drawFromList(s.columnsSecond, s.random);
                    if (s.j2 == s.j1) continue;
                    if (!interchangeLegal(m, s.i1, s.i2, s.j1, s.j2)) continue;
                    s.delta = interchangeDelta(m, s.v, s.b, s.i1, s.i2, s.j1, s.j2);
                    if (s.delta < 0) {
                        s.Q += s.delta;
                        // This clears (i1, j1), so no later i2 or j2 under this pair is legal,
                        // though their draws are still made.
                        applyInterchange(m, s.i1, s.i2, s.j1, s.j2);
                        ++s.updts;
                    }
                }
            }
        }
    }
}

}  // namespace veldrim
