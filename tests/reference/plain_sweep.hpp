#pragma once

#include "search/run_state.hpp"

namespace veldrim {

// The reference pass over all candidates of a sweep, done the plain way: the four
// draw lists drawn one by one, every candidate tested for legality and judged by
// interchangeDelta. The fast sweep must match it move for move.
void sweepPlain(RunState& s);

}  // namespace veldrim
