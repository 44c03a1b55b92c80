#pragma once

#include <cstdint>
#include <cstdio>

#include "search/run_state.hpp"

namespace veldrim {

// Room for the longest progress line: its 37 characters of fixed text and six
// numbers of at most 11 characters each ("-2147483648").
inline constexpr std::int32_t kProgressLineCapacity = 37 + 6 * 11;

// Puts into line the text that "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n"
// formats from the six values, byte for byte, without a terminating zero, and
// returns its length. line holds at least kProgressLineCapacity characters.
std::int32_t formatProgressLine(char* line, std::int32_t it, std::int32_t updts, std::int32_t nmins,
                                std::int32_t Q, std::int32_t bestQ, std::int32_t qStar);

// The progress line's pacing of its flushes, owned by the progress line: two
// steady-clock readings, in nanoseconds, kept from one line to the next.
struct ProgressPacing {
    std::int64_t lastFlushNanos;   // when the progress output was last flushed
    std::int64_t sweepStartNanos;  // when the sweep under way began
};

// Reads the clock once just before the search: the reading counts as the last
// flush (the run has just flushed what it wrote before the search) and as the
// first sweep's start, so that no sweep needs a reading of its own before it
// begins.
void startPacing(ProgressPacing& pacing);

// Writes the progress line of the sweep just ended, in one write, and reads the
// clock once: that reading ends this sweep and starts the next (sweepStartNanos).
// A buffered stream is flushed when a tenth of a second has passed since its last
// flush, or when the sweep itself took long, so that no line waits long unseen
// while a run of many fast sweeps still writes in large blocks.
void writeProgressLine(const RunState& s, ProgressPacing& pacing, std::FILE* out);

// Steady-clock reading in nanoseconds.
std::int64_t steadyNanos();

}  // namespace veldrim
