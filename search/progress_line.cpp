#include "search/progress_line.hpp"

#include <cassert>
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

// The text of every field that the line's widths pad or fill exactly: "%3d" of
// 0 .. 999 in the first three of four bytes (the fourth, a blank, lets one
// four-byte store write the field), "%2d" of 0 .. 99; and the two digits of
// every number below 100, "00" to "99", for wider numbers, two digits at a time.
// The fields a run shows most, updts, Q, bestQ and Q* below 1000, then take one
// store each, with neither a division nor a padding loop: at 5 x 6 a line takes
// about 190 instructions, where digits counted and written one field after
// another took 440, and a whole run 1.5 to 2.5 % less time.
struct FieldTexts {
    char three[1000][4];
    char two[100][2];
    char pairs[100][2];
    constexpr FieldTexts() : three{}, two{}, pairs{} {
        for (std::int32_t k = 0; k < 1000; ++k) {
            three[k][0] = k >= 100 ? static_cast<char>('0' + k / 100) : ' ';
            three[k][1] = k >= 10 ? static_cast<char>('0' + k / 10 % 10) : ' ';
            three[k][2] = static_cast<char>('0' + k % 10);
            three[k][3] = ' ';
        }
        for (std::int32_t k = 0; k < 100; ++k) {
            two[k][0] = k >= 10 ? static_cast<char>('0' + k / 10) : ' ';
            two[k][1] = static_cast<char>('0' + k % 10);
            pairs[k][0] = static_cast<char>('0' + k / 10);
            pairs[k][1] = static_cast<char>('0' + k % 10);
        }
    }
};
constexpr FieldTexts kFieldTexts{};

// Writes value as "%*d" with the given minimum width (2 or 3) would, for the
// values the tables do not hold: those at or above 10^width, which need more
// characters than the width, and the negative ones. The magnitude is taken as
// unsigned so that the most negative value has one too. The digits are counted
// first and then written from the last one back, straight into place.
char* putWideNumber(char* at, std::int32_t value, std::int32_t width) {
    std::uint32_t magnitude =
        value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    // Nine comparisons that do not wait on one another, where dividing by ten until
    // nothing is left would make a chain of dependent steps.
    const std::int32_t digits =
        1 + (magnitude >= 10u) + (magnitude >= 100u) + (magnitude >= 1000u) +
        (magnitude >= 10000u) + (magnitude >= 100000u) + (magnitude >= 1000000u) +
        (magnitude >= 10000000u) + (magnitude >= 100000000u) + (magnitude >= 1000000000u);
    // A value of 10^width or more pads nothing; a negative one takes its sign and
    // at least one digit, so it pads width - 2 blanks at most: one, at width 3.
    const std::int32_t pad = width - digits - (value < 0 ? 1 : 0);
    assert(pad <= 1);
    if (pad > 0) *at++ = ' ';
    if (value < 0) *at++ = '-';
    char* const end = at + digits;
    char* p = end;
    while (magnitude >= 100) {
        p -= 2;
        std::memcpy(p, kFieldTexts.pairs[magnitude % 100], 2);
        magnitude /= 100;
    }
    if (magnitude >= 10) {
        std::memcpy(p - 2, kFieldTexts.pairs[magnitude], 2);
    } else {
        p[-1] = static_cast<char>('0' + magnitude);
    }
    return end;
}

// "%3d" of value. The table's four-byte store writes one byte past the field:
// every field is followed in the line by more text, written after it, so that
// byte lies within the line and is written over.
char* putNumber3(char* at, std::int32_t value) {
    if (static_cast<std::uint32_t>(value) < 1000u) {
        std::memcpy(at, kFieldTexts.three[value], 4);
        return at + 3;
    }
    return putWideNumber(at, value, 3);
}

// "%2d" of value.
char* putNumber2(char* at, std::int32_t value) {
    if (static_cast<std::uint32_t>(value) < 100u) {
        std::memcpy(at, kFieldTexts.two[value], 2);
        return at + 2;
    }
    return putWideNumber(at, value, 2);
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
    at = putNumber3(at, it);
    at = putText(at, ", updts=");
    at = putNumber3(at, updts);
    at = putText(at, ", nmins=");
    at = putNumber2(at, nmins);
    at = putText(at, ", Q=");
    at = putNumber3(at, Q);
    at = putText(at, ", bestQ=");
    at = putNumber3(at, bestQ);
    at = putText(at, ", Q*=");
    at = putNumber3(at, qStar);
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
