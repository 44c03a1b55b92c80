#include "search/sweep_engine.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/draw_mask.hpp"
#include "support/engine_run.hpp"

namespace veldrim {
namespace {

// Runs the search with the plain sweep and with the fast sweep on every path, and
// fails at the first difference in what a search leaves behind.
void expectSameAsPlain(std::uint32_t seed, std::int32_t v, std::int32_t b, std::int32_t u,
                       std::int32_t niter, const std::string& name) {
    EXPECT_EQ(testing::differenceFromPlain(seed, v, b, u, niter), "")
        << name << " (" << v << ", " << b << ", " << u << ", " << niter << "), seed " << seed;
}

TEST(SweepPath, TheFastSweepTakesTheWidestPathTheProcessorRuns) {
#if defined(__x86_64__)
    // Every extension the wide path is compiled for, asked of the processor here
    // independently of the engine's own check.
    __builtin_cpu_init();
    const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                      __builtin_cpu_supports("popcnt");
    EXPECT_TRUE(sweepPathBuilt(SweepPath::avx2));
    EXPECT_EQ(processorRunsSweepPath(SweepPath::avx2), wide);
    const SweepPath widest = wide ? SweepPath::avx2 : SweepPath::generic;
#else
    EXPECT_FALSE(sweepPathBuilt(SweepPath::avx2));
    const SweepPath widest = SweepPath::generic;
#endif
    EXPECT_TRUE(sweepPathBuilt(SweepPath::generic));
    EXPECT_TRUE(processorRunsSweepPath(SweepPath::generic));
    EXPECT_EQ(sweepPathInUse(), widest);

    // The path each sweep really ran on: the widest for the program's sweep, the
    // named one for each path's own.
    auto s = testing::prepareRun(10, 15, 45, 1);
    seedRandom(1);
    startSearch(*s);
    s->updts = 0;
    sweepFast(*s);
    EXPECT_EQ(s->sweepPathTaken, static_cast<std::int32_t>(widest));
    for (SweepPath path : {SweepPath::generic, SweepPath::avx2}) {
        if (!sweepPathBuilt(path) || !processorRunsSweepPath(path)) continue;
        sweepOnPath(path, *s);
        EXPECT_EQ(s->sweepPathTaken, static_cast<std::int32_t>(path));
    }
}

// Every column count from 1 to 100, sixteen to a test, since sixteen columns make
// one vector of the fast sweep: the counts just past a multiple of sixteen are
// where a wrong number of vectors shows, and those past 64 need the second word of
// the column bit sets. Rows from 3 to 6 and a quarter, a half or three quarters of
// the cells holding ones give moves in every column, restarts and descents.
class EveryColumnCount : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(EveryColumnCount, SameRunAsThePlainSweep) {
    const std::int32_t first = GetParam() * 16 + 1;
    for (std::int32_t b = first; b < first + 16 && b <= kMaxColumns; ++b) {
        for (std::int32_t v : {3 + b % 4, 7 + b % 3}) {
            for (std::int32_t quarters : {1, 2}) {
                const std::int32_t u = v * b * quarters / 4;
                for (std::uint32_t seed : {1u, 2026u}) {
                    expectSameAsPlain(seed, v, b, u, 6, "columns");
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SixteenColumnsEach, EveryColumnCount, ::testing::Range(0, 7));

// Row counts on both sides of 64, where the row bit sets take their second word,
// up to the largest; the column counts on both sides of one vector.
TEST(SweepEngine, SameRunAsThePlainSweepAtEveryRowWord) {
    for (std::int32_t v : {62, 63, 64, 65, 66, 75}) {
        for (std::int32_t b : {2, 3, 7, 16, 17}) {
            expectSameAsPlain(5, v, b, v * b / 4, 2, "rows");
        }
    }
}

TEST(SweepEngine, SameRunAsThePlainSweepInTheBorderCases) {
    struct Shape {
        const char* name;
        std::int32_t v, b, u, niter;
    };
    const Shape shapes[] = {
        {"two rows", 2, 5, 6, 10},
        {"one column", 5, 1, 3, 10},
        {"two columns", 6, 2, 7, 10},
        {"columns divide rows", 12, 4, 20, 12},
        {"square", 7, 7, 21, 30},
        {"coprime", 9, 7, 30, 20},
        {"not coprime", 8, 12, 40, 20},
        {"no ones", 6, 6, 0, 5},
        {"all ones", 6, 8, 48, 5},
        {"sparse", 14, 18, 30, 15},
        {"dense", 10, 9, 70, 15},
        {"no budget", 9, 9, 30, 0},
        {"negative budget", 9, 9, 30, -3},
        {"budget ends mid-descent", 20, 24, 200, 2},
        {"many descents and restarts", 10, 15, 45, 60},
        {"starting local minimum", 5, 3, 9, 4},
        {"rows and columns past 64", 66, 70, 300, 1},
    };
    for (const auto& shape : shapes) {
        for (std::uint32_t seed : {1u, 3u, 2026u, 4294967295u}) {
            expectSameAsPlain(seed, shape.v, shape.b, shape.u, shape.niter, shape.name);
        }
    }
}

TEST(SweepEngine, TablesStayExactAfterEverySweep) {
    auto s = testing::prepareRun(10, 15, 45, 30);
    testing::Capture out;
    seedRandom(7);
    int checked = 0;
    startSearch(*s);
    while (runSweepWith(*s, out.stream(), sweepFast)) {
        if (!s->tablesCurrent) continue;  // a restart; rebuilt by the next sweep
        auto fresh = std::make_unique<RunState>(*s);
        buildSweepTables(*fresh);
        ASSERT_EQ(std::memcmp(&fresh->tables, &s->tables, sizeof s->tables), 0) << "it " << s->it;
        ++checked;
    }
    EXPECT_GE(checked, 10);
}

TEST(DrawMask, DrawsWhatTheDrawListDraws) {
    for (int n = 1; n <= kMaxListItems; ++n) {
        seedRandom(static_cast<std::uint32_t>(n) * 7919u);
        std::uint32_t state = randomState();
        DrawList list{};
        fillList(n, list);
        DrawMask mask = fullMask(n);
        for (int k = 0; k < n; ++k) ASSERT_EQ(drawFromMask(mask, state), drawFromList(list));
        EXPECT_EQ(state, randomState());
        EXPECT_EQ(mask.count, 0);
        EXPECT_EQ(mask.low | mask.high, 0u);
    }
}

TEST(DrawMask, ModuloWithoutDivisionIsExact) {
    for (std::int32_t n = 1; n <= 128; ++n) {
        for (std::uint32_t x = 0; x < 32768; ++x) {
            ASSERT_EQ(moduloSmall(x, n), static_cast<std::int32_t>(x % n)) << x << " mod " << n;
        }
    }
}

TEST(RandomJump, EqualsThatManySteps) {
    for (std::int64_t steps : {0, 1, 2, 3, 100, 7575, 1000003}) {
        seedRandom(123456789u);
        for (std::int64_t k = 0; k < steps; ++k) nextRandom();
        EXPECT_EQ(applyJump(randomJump(steps), 123456789u), randomState()) << steps;
    }
}

}  // namespace
}  // namespace veldrim
