#pragma once

#include "search/run_state.hpp"

namespace veldrim {

// One sweep over every candidate interchange of the working matrix, in the order
// that the four draw levels give, applying each legal one that lowers Q: the same
// moves, the same Q, the same updts and the same generator state afterwards as the
// plain sweep that judges every candidate with interchangeDelta. It gets there by
// judging whole blocks of candidates at once from the tables, and by advancing the
// generator over every stretch of draws that cannot lead to a move.
void sweepFast(RunState& s);

// The same sweep built for any processor of the architecture; sweepFast takes it
// when the processor lacks the wider vector instructions.
void sweepPortable(RunState& s);

// Rebuilds the tables from the working matrix.
void buildSweepTables(RunState& s);

}  // namespace veldrim
