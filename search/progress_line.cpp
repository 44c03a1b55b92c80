// The progress line: its text, written by hand, and the pacing of its flushes.
//
// 1. What a person sees. On a terminal the C library writes each line out as it
//    is written (a terminal's output is line-buffered; on Windows each write to a
//    console is shown at once), so every line is on the screen as soon as its
//    sweep ends, whatever the pacing decides, and a flush there finds nothing left
//    to write. The pacing matters only where the output is fully buffered, to a
//    pipe or a file: there whoever reads it sees the lines arrive in blocks, one
//    at each flush and one whenever the buffer fills, which the pacing does not
//    touch. At each reading of the clock the pacing flushes when
//      (a) a tenth of a second has passed since the last flush (kFlushInterval),
//          so that no line waits long unseen; or
//      (b) 20 ms or more have passed since the reading before (kSlowSweeps), so
//          that the line of a slow sweep is seen at once rather than a slow
//          sweep later.
//    (c) Either way a flush comes at least 20 ms after the one before: the last
//    flush was made at a reading no later than the last reading. So fast sweeps
//    still write in large blocks.
//
// 2. Fewer readings. The clock was read after every line. A reading costs some
//    20 ns, more under a library that wraps the clock: 10 to 12 % of a whole run
//    at 5 x 6, where a sweep takes some 350 ns, measured side by side. Now it
//    is read after every k-th line, k = sweepsPerReading, and the tests (a) and
//    (b) are the same; (b) measures the k sweeps since the last reading. With
//    k = 1 this is the rule that read after every sweep, reading for reading and
//    flush for flush. With k > 1 the one change is that a test that would come
//    true at a sweep's end is made at the end of its stride, at most k - 1 sweeps
//    later, and (c) holds as before.
//
// 3. The stride. At every reading, k is set from the pace just measured: the
//    sweeps that take kReadingSpanNanos = 50 µs at that pace, rounded down, and
//    from 1 to kMaxSweepsPerReading = 32 (sweepsBetweenReadings). So
//    - where a sweep takes more than 25 µs, k stays 1 and nothing changes at all:
//      at full size every sweep is read (make bench counts the readings per
//      sweep: 1.00), at 50 x 60 most (0.79), at 30 x 40 fewer (0.39);
//    - where sweeps are faster (0.03 readings a sweep at 10 x 15 and at 5 x 6),
//      a flush comes at most the rest of a stride late, under 50 µs at the pace
//      measured: 2000 times less than (a), 400 times less than (b), and some 300
//      times less than one frame of a screen (16 ms), so that no reader can tell
//      the two rules apart. 32 sweeps between readings
//      make a reading cost under 1 ns a sweep (0.3 % at 5 x 6), and keep k
//      within 32 sweeps of any change of pace.
//
// 4. When the pace falls within a stride. A stride planned for 50 µs can take
//    far longer: a slow sweep among fast ones, or the process stopped or starved.
//    If one of its sweeps took 20 ms or more, the rule that read every sweep
//    flushed at that sweep's end; (b), tested over the stride, flushes at the
//    stride's end, at most k - 1 sweeps later. If 20 ms or more passed without
//    any one sweep taking that long, which takes several stalls of milliseconds
//    within 32 sweeps of microseconds, (b) flushes where the old rule would have
//    waited for (a): those lines are seen sooner, never later, and (c) holds.
//    Either way the next stride is one sweep (32 x 50 µs / 20 ms < 1), and k
//    grows back only as fast sweeps are measured again.
#include "search/progress_line.hpp"

#include <cassert>
#include <chrono>
#include <cstring>
#include <string_view>

#include "design/report_layout.hpp"

namespace veldrim {

namespace {

constexpr std::int64_t kFlushInterval = 100'000'000;  // a tenth of a second
// Sweeps that took this long are likely followed by others as long, so their
// lines are flushed at once rather than left waiting for the next reading.
constexpr std::int64_t kSlowSweeps = 20'000'000;
static_assert(kMaxSweepsPerReading * kReadingSpanNanos < kSlowSweeps,
              "a stride that took 20 ms is followed by a stride of one sweep");

// Copies the text, whose length the compiler knows, without its zero.
char* putText(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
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

// Field F of the progress line: the separator before every field but the first,
// its name and "=", then its value in its width. Every name and width is known
// when this is compiled, so that each field takes the stores it took when its
// text was written out here.
template <std::size_t F>
char* putField(char* at, std::int32_t value) {
    constexpr layout::ProgressField field = layout::kProgressFields[F];
    static_assert(field.width == 2 || field.width == 3, "the tables hold fields of 2 and 3");
    if constexpr (F > 0) at = putText(at, layout::kProgressSeparator);
    at = putText(at, field.name);
    *at++ = '=';
    return field.width == 3 ? putNumber3(at, value) : putNumber2(at, value);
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
    at = putField<0>(at, it);
    at = putField<1>(at, updts);
    at = putField<2>(at, nmins);
    at = putField<3>(at, Q);
    at = putField<4>(at, bestQ);
    at = putField<5>(at, qStar);
    *at++ = '\n';
    return static_cast<std::int32_t>(at - line);
}

void startPacing(ProgressPacing& pacing) {
    pacing.lastFlushNanos = steadyNanos();
    pacing.lastReadingNanos = pacing.lastFlushNanos;
    pacing.sweepsPerReading = 1;
    pacing.linesToReading = 1;
}

std::int32_t sweepsBetweenReadings(std::int32_t sweeps, std::int64_t elapsed) {
    const std::int64_t span = elapsed > 0 ? elapsed : 1;
    const std::int64_t k = static_cast<std::int64_t>(sweeps) * kReadingSpanNanos / span;
    if (k < 1) return 1;
    return k > kMaxSweepsPerReading ? kMaxSweepsPerReading : static_cast<std::int32_t>(k);
}

bool paceAtReading(ProgressPacing& pacing, std::int64_t now) {
    const std::int64_t elapsed = now - pacing.lastReadingNanos;
    const bool flush = now - pacing.lastFlushNanos >= kFlushInterval || elapsed >= kSlowSweeps;
    if (flush) pacing.lastFlushNanos = now;
    pacing.sweepsPerReading = sweepsBetweenReadings(pacing.sweepsPerReading, elapsed);
    pacing.linesToReading = pacing.sweepsPerReading;
    pacing.lastReadingNanos = now;
    return flush;
}

void writeProgressLine(const RunState& s, ProgressPacing& pacing, std::FILE* out) {
    char line[kProgressLineCapacity];
    const std::int32_t length =
        formatProgressLine(line, s.it, s.updts, s.nmins, s.Q, s.bestQ, s.bound.qStar);
    std::fwrite(line, 1, static_cast<std::size_t>(length), out);
    if (!readingDue(pacing)) return;
    if (paceAtReading(pacing, steadyNanos())) std::fflush(out);
}

}  // namespace veldrim
