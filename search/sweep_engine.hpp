#pragma once

#include <cstdint>

#include "search/run_state.hpp"

namespace veldrim {

// One sweep over every candidate interchange of the working matrix, in the order
// that the four draw levels give, applying each legal one that lowers Q: the same
// moves, the same Q, the same updts and the same generator state afterwards as the
// plain sweep that judges every candidate with interchangeDelta. It gets there by
// judging whole blocks of candidates at once from the tables, and by advancing the
// generator over every stretch of draws that cannot lead to a move.
void sweepFast(RunState& s);

// The builds of the fast sweep: `generic` with vectors that every target of the
// compilers keeps whole, for any processor of the architecture; `avx2` with 256-bit
// vectors, for x86-64 processors with AVX2. Both make the same moves.
enum class SweepPath : std::int32_t { generic, avx2 };

// Whether this build holds the path (avx2 only on x86-64 builds).
bool sweepPathBuilt(SweepPath path);

// Whether this processor and its operating system run every instruction the path
// is compiled for.
bool processorRunsSweepPath(SweepPath path);

// The path sweepFast takes: the widest built path that the processor runs.
SweepPath sweepPathInUse();

// The fast sweep on the given path, which must be built and run by this processor.
void sweepOnPath(SweepPath path, RunState& s);

// Rebuilds the tables from the working matrix.
void buildSweepTables(RunState& s);

}  // namespace veldrim
