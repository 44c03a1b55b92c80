#pragma once

#include "search/run_state.hpp"

namespace veldrim {

// The sweep as it is defined, and the definition that sweepFast accelerates: the
// four draw lists drawn one by one, every candidate tested for legality and judged
// by interchangeDelta, each improving one applied at once. Too slow for the program
// at large shapes (about 55 million candidates at 75 x 100); the tests, the
// benchmark and the comparison run it beside the fast sweep, which must match it
// move for move and draw for draw.
void sweepPlain(RunState& s);

}  // namespace veldrim
