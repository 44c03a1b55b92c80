#include "search/sweep_engine.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "search/draw_mask.hpp"
#include "search/plain_sweep.hpp"
#include "support/engine_run.hpp"

namespace veldrim {
namespace {

using testing::runEngine;
using testing::sameBlock;

struct Shape {
    const char* name;
    int v, b, u, niter;
};

// The fast sweep on each of its paths; a test runs those this build holds and this
// processor runs.
struct PathSweep {
    SweepPath path;
    CandidateSweep sweep;
};
const PathSweep kPathSweeps[] = {
    {SweepPath::generic, [](RunState& s) { sweepOnPath(SweepPath::generic, s); }},
    {SweepPath::avx2, [](RunState& s) { sweepOnPath(SweepPath::avx2, s); }},
};

bool runsHere(SweepPath path) { return sweepPathBuilt(path) && processorRunsSweepPath(path); }

TEST(SweepEngine, SameRunAsThePlainSweep) {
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
        {"rows past 64", 70, 3, 110, 6},
        {"columns past 64", 4, 100, 170, 6},
        {"starting local minimum", 5, 3, 9, 4},
    };
    const std::uint32_t seeds[] = {1, 3, 2026, 4294967295u};
    for (const auto& shape : shapes) {
        for (std::uint32_t seed : seeds) {
            const auto tag = ::testing::Message() << shape.name << ", seed " << seed;
            const auto plain = runEngine(seed, shape.v, shape.b, shape.u, shape.niter, sweepPlain);
            for (const PathSweep& p : kPathSweeps) {
                if (!runsHere(p.path)) continue;
                const auto fast = runEngine(seed, shape.v, shape.b, shape.u, shape.niter, p.sweep);
                ASSERT_EQ(fast.lines, plain.lines) << tag << ", path " << static_cast<int>(p.path);
                EXPECT_EQ(fast.state->bestQ, plain.state->bestQ) << tag;
                EXPECT_EQ(fast.state->Q, plain.state->Q) << tag;
                EXPECT_TRUE(sameBlock(fast.state->best, plain.state->best, shape.v, shape.b))
                    << tag;
                EXPECT_TRUE(sameBlock(fast.state->work, plain.state->work, shape.v, shape.b))
                    << tag;
                EXPECT_EQ(fast.generator, plain.generator) << tag;
            }
        }
    }
}

TEST(SweepEngine, SameFirstSweepWithRowsAndColumnsPast64) {
    const auto plain = runEngine(5, 66, 70, 300, 1, sweepPlain);
    for (const PathSweep& p : kPathSweeps) {
        if (!runsHere(p.path)) continue;
        const auto fast = runEngine(5, 66, 70, 300, 1, p.sweep);
        EXPECT_EQ(fast.lines, plain.lines);
        EXPECT_TRUE(sameBlock(fast.state->work, plain.state->work, 66, 70));
        EXPECT_EQ(fast.generator, plain.generator);
    }
}

TEST(SweepEngine, ManyDescentsAndRestarts) {
    // 10 x 15 with 45 ones does not reach its bound of 0, so each run descends,
    // restarts and descends again until its budget is spent.
    for (std::uint32_t seed : {7u, 8u, 9u}) {
        const auto plain = runEngine(seed, 10, 15, 45, 60, sweepPlain);
        const auto fast = runEngine(seed, 10, 15, 45, 60, sweepFast);
        EXPECT_EQ(fast.lines, plain.lines) << seed;
        EXPECT_NE(fast.lines.find("it= 60, updts=  0, nmins="), std::string::npos) << fast.lines;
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
