#include "search/progress_line.hpp"

#include <chrono>

namespace veldrim {

namespace {
constexpr std::int64_t kFlushInterval = 100'000'000;  // a tenth of a second
// A sweep that took this long is likely followed by one as long, so its line is
// flushed at once rather than left waiting for the next one.
constexpr std::int64_t kSlowSweep = 20'000'000;
}  // namespace

std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void writeProgressLine(RunState& s, std::FILE* out, std::int64_t sweepStartNanos) {
    std::fprintf(out, "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n", s.it, s.updts,
                 s.nmins, s.Q, s.bestQ, s.bound.qStar);
    const std::int64_t now = steadyNanos();
    if (now - s.lastFlushNanos >= kFlushInterval || now - sweepStartNanos >= kSlowSweep) {
        std::fflush(out);
        s.lastFlushNanos = now;
    }
}

}  // namespace veldrim
