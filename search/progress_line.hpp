#pragma once

#include <cstdio>

#include "search/run_state.hpp"

namespace veldrim {

// Writes the progress line of the sweep just ended:
// "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n".
// A buffered stream is flushed when a tenth of a second has passed since its last
// flush, or when the sweep itself took long, so that no line waits long unseen
// while a run of many fast sweeps still writes in large blocks.
void writeProgressLine(RunState& s, std::FILE* out, std::int64_t sweepStartNanos);

// Steady-clock reading in nanoseconds.
std::int64_t steadyNanos();

}  // namespace veldrim
