#include "search/progress_line.hpp"

#include <chrono>
#include <cstring>

namespace veldrim {

namespace {

constexpr std::int64_t kFlushInterval = 100'000'000;  // a tenth of a second
// A sweep that took this long is likely followed by one as long, so its line is
// flushed at once rather than left waiting for the next one.
constexpr std::int64_t kSlowSweep = 20'000'000;

// Copies the fixed text, whose length the compiler knows, without its zero.
template <std::size_t N>
char* putText(char* at, const char (&text)[N]) {
    std::memcpy(at, text, N - 1);
    return at + (N - 1);
}

// The two digits of every number below 100, "00" to "99", so that a number is
// written two digits per division.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text{} {
        for (std::int32_t k = 0; k < 100; ++k) {
            text[2 * k] = static_cast<char>('0' + k / 10);
            text[2 * k + 1] = static_cast<char>('0' + k % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs{};

// Writes value as "%*d" with the given minimum width would: the sign and the
// digits right-aligned in width characters, padded with blanks on the left, and
// in full when they need more. The magnitude is taken as unsigned so that the
// most negative value has one too. The digits are counted first and then written
// from the last one back, straight into place.
char* putNumber(char* at, std::int32_t value, std::int32_t width) {
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Nine comparisons that do not wait on one another, where dividing by ten until
    // nothing is left would make a chain of dependent steps.
    const std::int32_t digits =
        1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) +
        (magnitude >= 10000u) + (magnitude >= 100000u) + (magnitude >= 1000000u) +
        (magnitude >= 10000000u) + (magnitude >= 100000000u) + (magnitude >= 1000000000u);
    for (std::int32_t pad = width - digits - (value < 0 ? 1 : 0); pad > 0; --pad) *at++ = ' ';
    if (value < 0) *at++ = '-';
    char* const end = at + digits;
    char* p = end;
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs.text + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(p - 2, kDigitPairs.text + 2 * magnitude, 2);
    } else {
        p[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

}  // namespace

std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int32_t formatProgressLine(char* line, std::int32_t it, std::int32_t updts, std::int32_t nmins,
                                std::int32_t Q, std::int32_t bestQ, std::int32_t qStar) {
    char* at = line;
    at = putText(at, "it=");
    at = putNumber(at, it, 3);
    at = putText(at, ", updts=");
    at = putNumber(at, updts, 3);
    at = putText(at, ", nmins=");
    at = putNumber(at, nmins, 2);
    at = putText(at, ", Q=");
    at = putNumber(at, Q, 3);
    at = putText(at, ", bestQ=");
    at = putNumber(at, bestQ, 3);
    at = putText(at, ", Q*=");
    at = putNumber(at, qStar, 3);
    *at++ = '\n';
    return static_cast<std::int32_t>(at - line);
}

void startPacing(ProgressPacing& pacing) {
    pacing.lastFlushNanos = steadyNanos();
    pacing.sweepStartNanos = pacing.lastFlushNanos;
}

void writeProgressLine(const RunState& s, ProgressPacing& pacing, std::FILE* out) {
    char line[kProgressLineCapacity];
    const std::int32_t length =
        formatProgressLine(line, s.it, s.updts, s.nmins, s.Q, s.bestQ, s.bound.qStar);
    std::fwrite(line, 1, static_cast<std::size_t>(length), out);
    const std::int64_t now = steadyNanos();
    if (now - pacing.lastFlushNanos >= kFlushInterval ||
        now - pacing.sweepStartNanos >= kSlowSweep) {
        std::fflush(out);
        pacing.lastFlushNanos = now;
    }
    pacing.sweepStartNanos = now;
}

}  // namespace veldrim
