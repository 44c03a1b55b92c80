#include "search/progress_line.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "search/search_loop.hpp"
#include "support/engine_run.hpp"
#include "support/sink.hpp"

namespace veldrim {
namespace {

constexpr const char* kFormat = "it=%3d, updts=%3d, nmins=%2d, Q=%3d, bestQ=%3d, Q*=%3d\n";

// Each side of every change in the number of characters a field takes: the widths
// 2 and 3 of the format, one digit to ten, and the sign, up to both ends of the
// 32-bit range.
const std::int32_t kValues[] = {
    0,     1,        9,        10,        99,         100,         999,    1000, 9999,
    10000, 13736250, 99999999, 999999999, 1000000000, 2147483647,  -1,     -9,   -10,
    -99,   -100,     -999,     -1000,     -13736250,  -2147483647, INT_MIN};

std::string byPrintf(const std::int32_t (&f)[6]) {
    char text[256];
    const int n = std::snprintf(text, sizeof text, kFormat, f[0], f[1], f[2], f[3], f[4], f[5]);
    return std::string(text, static_cast<std::size_t>(n));
}

std::string byHand(const std::int32_t (&f)[6]) {
    char line[kProgressLineCapacity];
    const std::int32_t n = formatProgressLine(line, f[0], f[1], f[2], f[3], f[4], f[5]);
    return std::string(line, static_cast<std::size_t>(n));
}

// Every value of the table in every one of the six fields, the others holding
// typical small values.
TEST(ProgressLine, EveryWidthInEveryFieldAsPrintfWritesIt) {
    for (std::int32_t field = 0; field < 6; ++field) {
        for (const std::int32_t value : kValues) {
            std::int32_t f[6] = {12, 3, 4, 59, 110, 55};
            f[field] = value;
            EXPECT_EQ(byHand(f), byPrintf(f)) << "field " << field << ", value " << value;
        }
    }
}

// The longest line of all, which the buffer must hold.
TEST(ProgressLine, LongestLineFitsAndMatches) {
    const std::int32_t f[6] = {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    const std::string line = byPrintf(f);
    EXPECT_EQ(static_cast<std::int32_t>(line.size()), kProgressLineCapacity);
    EXPECT_EQ(byHand(f), line);
}

// Every value from -1100 to 1100 (both sides of the tables of 0 .. 99 and
// 0 .. 999, and every padded negative), each side of every power of ten up to
// both ends of the 32-bit range, and 20000 values spread over the whole range,
// in every one of the six fields.
TEST(ProgressLine, WholeRangesInEveryFieldAsPrintfWritesThem) {
    std::vector<std::int32_t> values;
    for (std::int32_t x = -1100; x <= 1100; ++x) values.push_back(x);
    for (std::int64_t power = 10; power <= 1'000'000'000; power *= 10) {
        for (const std::int64_t x : {power - 1, power, power + 1}) {
            values.push_back(static_cast<std::int32_t>(x));
            values.push_back(static_cast<std::int32_t>(-x));
        }
    }
    values.insert(values.end(), {INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1});
    std::uint32_t state = 12345;
    for (std::int32_t k = 0; k < 20000; ++k) {
        state = state * 1664525u + 1013904223u;
        values.push_back(static_cast<std::int32_t>(state));
    }
    for (std::int32_t field = 0; field < 6; ++field) {
        for (const std::int32_t value : values) {
            std::int32_t f[6] = {12, 3, 4, 59, 110, 55};
            f[field] = value;
            const std::string hand = byHand(f);
            const std::string printed = byPrintf(f);
            if (hand != printed) {
                ADD_FAILURE() << "field " << field << ", value " << value << ": \"" << hand
                              << "\" against \"" << printed << "\"";
                return;
            }
        }
    }
}

constexpr std::int64_t kMicro = 1'000;
constexpr std::int64_t kMilli = 1'000'000;

// The rule at a reading, on readings given relative to the reading `now`: a tenth
// of a second since the last flush, or 20 ms since the reading before, flushes;
// the next stride is the sweeps that take 50 µs at the pace just measured.
struct ReadingCase {
    const char* name;
    std::int64_t lastFlushAgo;
    std::int64_t lastReadingAgo;
    std::int32_t sweeps;  // the stride just ended
    bool flushed;
    std::int32_t nextSweeps;
};

const ReadingCase kReadingCases[] = {
    {"recent flush, quick sweep", 50 * kMilli, 1 * kMicro, 1, false, 32},
    {"a tenth of a second since the flush", 100 * kMilli, 1 * kMicro, 1, true, 32},
    {"just under a tenth of a second", 100 * kMilli - 1, 1 * kMicro, 1, false, 32},
    {"a sweep of 20 ms", 20 * kMilli, 20 * kMilli, 1, true, 1},
    {"a sweep just under 20 ms", 20 * kMilli - 1, 20 * kMilli - 1, 1, false, 1},
    {"a stride of 32 sweeps that took 20 ms", 30 * kMilli, 20 * kMilli, 32, true, 1},
    {"a sweep of 25 µs: strides of two", 1 * kMilli, 25 * kMicro, 1, false, 2},
    {"a sweep just over 25 µs stays alone", 1 * kMilli, 25 * kMicro + 1, 1, false, 1},
    {"16 sweeps of 3 µs", 1 * kMilli, 48 * kMicro, 16, false, 16},
    {"a clock that has not moved", 1 * kMilli, 0, 4, false, 32},
    {"flushed long ago, slow sweep", 1000 * kMilli, 1000 * kMilli, 1, true, 1},
};

TEST(ProgressLine, AReadingFlushesAfterATenthOfASecondOrASlowStride) {
    constexpr std::int64_t now = 3'600'000'000'000;  // any time
    for (const ReadingCase& c : kReadingCases) {
        ProgressPacing pacing{now - c.lastFlushAgo, now - c.lastReadingAgo, c.sweeps, 1};
        EXPECT_EQ(paceAtReading(pacing, now), c.flushed) << c.name;
        EXPECT_EQ(pacing.lastFlushNanos, c.flushed ? now : now - c.lastFlushAgo) << c.name;
        EXPECT_EQ(pacing.lastReadingNanos, now) << c.name;
        EXPECT_EQ(pacing.sweepsPerReading, c.nextSweeps) << c.name;
        EXPECT_EQ(pacing.linesToReading, c.nextSweeps) << c.name;
    }
}

// Every stride from 1 to 32 sweeps with every elapsed time up to 2 ms in steps of
// 7 ns (past the 1.6 ms at which 32 sweeps of 50 µs each come to one) and the
// edges: the most sweeps, from 1 to 32, that at the pace measured take at most
// 50 µs, and 1 when even one takes longer.
TEST(ProgressLine, StridesTakeAtMostFiftyMicrosecondsAtThePaceMeasured) {
    for (std::int32_t sweeps = 1; sweeps <= kMaxSweepsPerReading; ++sweeps) {
        for (std::int64_t elapsed = -2; elapsed <= 2 * kMilli; elapsed += 7) {
            const std::int64_t span = elapsed > 0 ? elapsed : 1;
            std::int32_t expected = 1;
            for (std::int32_t n = kMaxSweepsPerReading; n >= 1; --n) {
                // n sweeps at the pace of `sweeps` in `span`: n * span / sweeps.
                if (n * span <= kReadingSpanNanos * sweeps) {
                    expected = n;
                    break;
                }
            }
            const std::int32_t got = sweepsBetweenReadings(sweeps, elapsed);
            if (got != expected) {
                ADD_FAILURE() << sweeps << " sweeps in " << elapsed << " ns: " << got
                              << " sweeps next, not " << expected;
                return;
            }
        }
    }
}

// The flushes on a timeline of sweeps, the rule that reads the clock after each
// sweep against this one, which reads it after every stride.
struct Flushes {
    std::vector<std::int64_t> at;     // when each flush was made
    std::vector<std::int32_t> after;  // the line (from 1) each flush ended with
    std::int32_t readings = 0;
};

Flushes everySweep(const std::vector<std::int64_t>& sweepEnds) {
    Flushes f;
    std::int64_t lastFlush = 0;
    std::int64_t sweepStart = 0;
    for (std::size_t n = 0; n < sweepEnds.size(); ++n) {
        const std::int64_t now = sweepEnds[n];
        ++f.readings;
        if (now - lastFlush >= 100 * kMilli || now - sweepStart >= 20 * kMilli) {
            f.at.push_back(now);
            f.after.push_back(static_cast<std::int32_t>(n + 1));
            lastFlush = now;
        }
        sweepStart = now;
    }
    return f;
}

Flushes byStrides(const std::vector<std::int64_t>& sweepEnds) {
    Flushes f;
    ProgressPacing pacing{0, 0, 1, 1};
    for (std::size_t n = 0; n < sweepEnds.size(); ++n) {
        if (!readingDue(pacing)) continue;
        ++f.readings;
        if (paceAtReading(pacing, sweepEnds[n])) {
            f.at.push_back(sweepEnds[n]);
            f.after.push_back(static_cast<std::int32_t>(n + 1));
        }
    }
    return f;
}

// A timeline: `count` sweeps of `nanos` each, then the next part.
struct Stretch {
    std::int32_t count;
    std::int64_t nanos;
};

struct TimelineCase {
    const char* name;
    std::vector<Stretch> stretches;
    bool sameFlushes;  // every sweep so slow that the strides stay one sweep
};

const TimelineCase kTimelines[] = {
    {"sweeps of 300 ns", {{2'000'000, 300}}, false},
    {"sweeps of 2 µs", {{300'000, 2 * kMicro}}, false},
    {"fast sweeps, one of 30 ms, fast again",
     {{100'000, 300}, {1, 30 * kMilli}, {100'000, 300}},
     false},
    {"fast sweeps with stalls of 8 ms", {{50'000, 300}, {3, 8 * kMilli}, {50'000, 300}}, false},
    {"sweeps of 30 µs", {{20'000, 30 * kMicro}}, true},
    {"sweeps of 26 ms", {{100, 26 * kMilli}}, true},
    {"slow, fast, slow", {{50, 3 * kMilli}, {200'000, 400}, {50, 21 * kMilli}}, false},
};

// What a person watching a pipe or a file can tell: when blocks of lines arrive.
// Where sweeps take over 25 µs the flushes are the same, flush for flush; where
// they are faster, each flush keeps to the same rule within one stride: (a) no
// line waits more than a tenth of a second and a stride, (b) the line of a sweep
// of 20 ms or more is flushed within the stride's other sweeps, and (c) two
// flushes are 20 ms apart at least. And the clock is read far less often.
TEST(ProgressLine, FlushesComeWhenReadingEverySweepWouldMakeThemWithinAStride) {
    for (const TimelineCase& c : kTimelines) {
        std::vector<std::int64_t> ends;
        std::int64_t t = 0;
        for (const Stretch& s : c.stretches) {
            for (std::int32_t k = 0; k < s.count; ++k) ends.push_back(t += s.nanos);
        }
        const Flushes old = everySweep(ends);
        const Flushes now = byStrides(ends);
        if (c.sameFlushes) {
            EXPECT_EQ(now.after, old.after) << c.name;
            EXPECT_EQ(now.readings, old.readings) << c.name;
            continue;
        }
        EXPECT_LT(now.readings * 8, old.readings) << c.name;
        // The longest that any 32 sweeps in a row take on this timeline: what a
        // flush may come later than the rule says.
        std::int64_t longestStride = 0;
        for (std::size_t n = 0; n < ends.size(); ++n) {
            longestStride = std::max(longestStride, ends[n] - (n >= 32 ? ends[n - 32] : 0));
        }
        // (c) and (a): two flushes are 20 ms apart at least, and a tenth of a second
        // and a stride at most; the timeline's end, where a search flushes what is
        // left, counts as a last flush.
        std::vector<std::int64_t> at = now.at;
        at.insert(at.begin(), 0);
        at.push_back(ends.back());
        for (std::size_t k = 1; k < at.size(); ++k) {
            const std::int64_t gap = at[k] - at[k - 1];
            if ((gap < 20 * kMilli && k + 1 < at.size()) || gap > 100 * kMilli + longestStride) {
                ADD_FAILURE() << c.name << ": flush " << k << " came " << gap
                              << " ns after the one before";
                break;
            }
        }
        // (b): the line of a sweep of 20 ms or more is flushed within 31 lines.
        std::size_t next = 0;
        for (std::size_t n = 0; n < ends.size(); ++n) {
            const auto line = static_cast<std::int32_t>(n + 1);
            while (next < now.after.size() && now.after[next] < line) ++next;
            const std::int64_t sweep = ends[n] - (n > 0 ? ends[n - 1] : 0);
            if (sweep >= 20 * kMilli &&
                (next == now.after.size() || now.after[next] - line >= kMaxSweepsPerReading)) {
                ADD_FAILURE() << c.name << ": the slow sweep " << line
                              << " was not flushed within 31 lines after it";
                break;
            }
        }
        // As many flushes as reading every sweep makes, within one.
        EXPECT_LE(std::abs(static_cast<std::int64_t>(now.at.size()) -
                           static_cast<std::int64_t>(old.at.size())),
                  1)
            << c.name;
    }
}

// writeProgressLine itself: the clock is read, and the stream flushed when due,
// only after the last line of a stride; every line is written as it comes.
TEST(ProgressLine, AStrideIsFlushedWhenItsLastLineIsWritten) {
    testing::Sink sink(1 << 20);
    RunState s{};
    // A flush an hour ago: the first reading flushes.
    ProgressPacing pacing{steadyNanos() - 3'600'000'000'000, steadyNanos(), 4, 4};
    std::string lines;
    for (std::int32_t line = 1; line <= 4; ++line) {
        s.it = line;
        writeProgressLine(s, pacing, sink.stream());
        const std::int32_t f[6] = {line, 0, 0, 0, 0, 0};
        lines += byPrintf(f);
        EXPECT_EQ(sink.text(), line < 4 ? std::string() : lines) << "line " << line;
    }
    EXPECT_GE(pacing.sweepsPerReading, 1);
    EXPECT_LE(pacing.sweepsPerReading, kMaxSweepsPerReading);
    EXPECT_EQ(pacing.linesToReading, pacing.sweepsPerReading);
}

// The first sweep starts at the reading taken when the search starts, which
// also counts as the last flush, and the clock is read again after it alone.
TEST(ProgressLine, TheFirstSweepIsReadOnItsOwn) {
    auto s = testing::prepareRun(11, 11, 55, 3, 3);
    const CandidateSweep sweep = fastCandidateSweep(s->cache);
    const std::int64_t beforeStart = steadyNanos();
    startSearch(*s, sweep);
    const std::int64_t afterStart = steadyNanos();
    EXPECT_GE(s->pacing.lastFlushNanos, beforeStart);
    EXPECT_LE(s->pacing.lastFlushNanos, afterStart);
    EXPECT_EQ(s->pacing.lastReadingNanos, s->pacing.lastFlushNanos);
    EXPECT_EQ(s->pacing.linesToReading, 1);
    testing::Sink sink(1 << 20);
    const std::int64_t before = steadyNanos();
    ASSERT_TRUE(runSweep(*s, sink.stream(), sweep));
    const std::int64_t after = steadyNanos();
    EXPECT_GE(s->pacing.lastReadingNanos, before);
    EXPECT_LE(s->pacing.lastReadingNanos, after);
}

}  // namespace
}  // namespace veldrim
