#include "search/progress_line.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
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

// When the line is flushed, given the clock readings kept in the run state,
// relative to the present: a tenth of a second since the last flush, or a sweep
// that took 20 ms or more. Readings in the future stand for "just now" without a
// race against the clock.
struct FlushCase {
    const char* name;
    std::int64_t lastFlushAgo;
    std::int64_t sweepStartAgo;
    bool flushed;
};

constexpr std::int64_t kHour = 3'600'000'000'000;
constexpr std::int64_t kSecond = 1'000'000'000;

const FlushCase kFlushCases[] = {
    {"recent flush, quick sweep", -kHour, -kHour, false},
    {"flushed long ago, quick sweep", kSecond, -kHour, true},
    {"recent flush, slow sweep", -kHour, kSecond, true},
    {"flushed long ago, slow sweep", kSecond, kSecond, true},
};

TEST(ProgressLine, FlushesAfterATenthOfASecondOrASlowSweep) {
    for (const FlushCase& c : kFlushCases) {
        testing::Sink sink(1 << 20);
        RunState s{};
        s.it = 7;
        ProgressPacing pacing{};
        const std::int64_t before = steadyNanos();
        pacing.lastFlushNanos = before - c.lastFlushAgo;
        pacing.sweepStartNanos = before - c.sweepStartAgo;
        writeProgressLine(s, pacing, sink.stream());
        const std::int64_t after = steadyNanos();

        const std::int32_t f[6] = {7, 0, 0, 0, 0, 0};
        EXPECT_EQ(sink.text(), c.flushed ? byPrintf(f) : std::string()) << c.name;
        // The one reading of the clock ends this sweep and starts the next.
        EXPECT_GE(pacing.sweepStartNanos, before) << c.name;
        EXPECT_LE(pacing.sweepStartNanos, after) << c.name;
        if (c.flushed) {
            EXPECT_EQ(pacing.lastFlushNanos, pacing.sweepStartNanos) << c.name;
        } else {
            EXPECT_EQ(pacing.lastFlushNanos, before - c.lastFlushAgo) << c.name;
        }
    }
}

// The first sweep starts at the reading taken when the search starts, which
// also counts as the last flush, and each sweep's end is the next one's start.
TEST(ProgressLine, SweepsChainTheirClockReadings) {
    auto s = testing::prepareRun(11, 11, 55, 3);
    seedRandom(3);
    const std::int64_t beforeStart = steadyNanos();
    startSearch(*s);
    const std::int64_t afterStart = steadyNanos();
    EXPECT_GE(s->pacing.lastFlushNanos, beforeStart);
    EXPECT_LE(s->pacing.lastFlushNanos, afterStart);
    EXPECT_EQ(s->pacing.sweepStartNanos, s->pacing.lastFlushNanos);
    testing::Sink sink(1 << 20);
    for (std::int32_t sweep = 1; sweep <= 3; ++sweep) {
        const std::int64_t before = steadyNanos();
        ASSERT_TRUE(runSweep(*s, sink.stream()));
        const std::int64_t after = steadyNanos();
        EXPECT_GE(s->pacing.sweepStartNanos, before) << "sweep " << sweep;
        EXPECT_LE(s->pacing.sweepStartNanos, after) << "sweep " << sweep;
    }
}

}  // namespace
}  // namespace veldrim
