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

// Writes value as "%*d" with the given minimum width would: the sign and the
// digits right-aligned in width characters, padded with blanks on the left, and
// in full when they need more. The magnitude is taken as unsigned so that the
// most negative value has one too.
char* putNumber(char* at, std::int32_t value, std::int32_t width) {
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char digits[10];  // 4294967295 has ten
    std::int32_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (std::int32_t pad = width - count - (value < 0 ? 1 : 0); pad > 0; --pad) *at++ = ' ';
    if (value < 0) *at++ = '-';
    while (count > 0) *at++ = digits[--count];
    return at;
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

void writeProgressLine(RunState& s, std::FILE* out) {
    char line[kProgressLineCapacity];
    const std::int32_t length =
        formatProgressLine(line, s.it, s.updts, s.nmins, s.Q, s.bestQ, s.bound.qStar);
    std::fwrite(line, 1, static_cast<std::size_t>(length), out);
    const std::int64_t now = steadyNanos();
    if (now - s.lastFlushNanos >= kFlushInterval || now - s.sweepStartNanos >= kSlowSweep) {
        std::fflush(out);
        s.lastFlushNanos = now;
    }
    s.sweepStartNanos = now;
}

}  // namespace veldrim
