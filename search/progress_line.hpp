#pragma once

#include <cstdint>
#include <cstdio>

#include "design/report_layout.hpp"
#include "search/run_state.hpp"

namespace veldrim {

// Room for the longest progress line: its fixed text and six numbers of at most
// 11 characters each ("-2147483648").
inline constexpr std::int32_t kProgressLineCapacity = layout::kProgressTextLength + 6 * 11;

// Puts into line the text that layout::kProgressLineFormat
// ("it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n") formats from the six values, byte
// for byte, without a terminating zero, and returns its length. line holds at least
// kProgressLineCapacity characters.
std::int32_t formatProgressLine(char* line, std::int32_t it, std::int32_t updts, std::int32_t nmins,
                                std::int32_t Q, std::int32_t bestQ, std::int32_t qStar);

// The most sweeps between two readings of the clock, and the time that the sweeps
// between two readings are meant to take at most; progress_line.cpp derives both
// and the rule they serve.
inline constexpr std::int32_t kMaxSweepsPerReading = 32;
inline constexpr std::int64_t kReadingSpanNanos = 50'000;

// The progress line's pacing of its flushes, owned by the progress line: two
// steady-clock readings, in nanoseconds, and how many sweeps pass between readings.
struct ProgressPacing {
    std::int64_t lastFlushNanos;    // when the progress output was last flushed
    std::int64_t lastReadingNanos;  // the last reading: when the sweeps since began
    std::int32_t sweepsPerReading;  // the stride: sweeps from one reading to the next, 1 to 32
    std::int32_t linesToReading;    // lines still to write before the next reading, >= 1
};

// Reads the clock once just before the search: the reading counts as the last
// flush (the run has just flushed what it wrote before the search) and as the
// first sweep's start. The first sweep is read on its own.
void startPacing(ProgressPacing& pacing);

// Counts a line written: true when the clock is to be read after it, at the end
// of the stride of sweepsPerReading lines.
inline bool readingDue(ProgressPacing& pacing) { return --pacing.linesToReading == 0; }

// Writes the progress line of the sweep just ended, in one write. When a reading
// is due (readingDue), it reads the clock and applies paceAtReading, flushing the
// stream when that says so.
void writeProgressLine(const RunState& s, ProgressPacing& pacing, std::FILE* out);

// The rule at a clock reading `now`: returns whether to flush (a tenth of a second
// since the last flush, or 20 ms or more since the last reading), and moves the
// readings on: now becomes the last reading, and the last flush when it flushes;
// sweepsPerReading becomes sweepsBetweenReadings of the sweeps just read and
// their time, and linesToReading that many.
bool paceAtReading(ProgressPacing& pacing, std::int64_t now);

// The sweeps to run before the next reading, from the `sweeps` sweeps (>= 1) that
// the last `elapsed` nanoseconds held: as many as take kReadingSpanNanos at that
// pace, rounded down, and from 1 to kMaxSweepsPerReading. An elapsed time of 0
// or less (a clock coarser than the sweeps) counts as 1 ns.
std::int32_t sweepsBetweenReadings(std::int32_t sweeps, std::int64_t elapsed);

// Steady-clock reading in nanoseconds.
std::int64_t steadyNanos();

}  // namespace veldrim
