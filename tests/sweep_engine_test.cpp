#include "fast_sweep/sweep_engine.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fast_sweep/draw_bytes.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/row_bounds.hpp"
#include "support/border_shapes.hpp"
#include "support/engine_run.hpp"
#include "support/table_difference.hpp"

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

    // The path each sweep really ran on: the named one for each path's own.
    auto s = testing::prepareRun(10, 15, 45, 1, 1);
    startSearch(*s, fastCandidateSweep(s->cache));
    for (const SweepPathInfo& path : kSweepPathList) {
        if (!processorRunsSweepPath(path.path)) continue;
        s->run.updts = 0;
        EXPECT_EQ(sweepOnPath(path.path, s->run, s->cache), path.path) << path.name;
    }
}

// The border lists hold, for every path, the last column and row count of one
// vector and the first of two, and the last column count without row bounds and
// the first with them: where a path's width or boundedShape moves a border, this
// fails until the lists, and with them the tests that take them, follow it.
TEST(BorderShapes, HoldEveryPathsBorders) {
    for (const SweepPathInfo& path : kSweepPathList) {
        const std::int32_t lanes = path.vectorBytes / 2;
        const std::int32_t bounded = testing::firstBoundedColumns(path.vectorBytes);
        ASSERT_TRUE(boundedShape(path.vectorBytes, bounded)) << path.name;
        for (const std::int32_t b : {lanes, lanes + 1, bounded - 1, bounded}) {
            EXPECT_TRUE(testing::holds(testing::kBorderColumnCounts, b))
                << path.name << " path: " << b << " columns";
        }
        for (const std::int32_t v : {lanes, lanes + 1}) {
            EXPECT_TRUE(testing::holds(testing::kBorderRowCounts, v))
                << path.name << " path: " << v << " rows";
        }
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

// The fast sweep taking turns between paths on one cache: the narrowest path on
// odd sweeps, the widest this processor runs on even ones.
CandidateSweep sweepTakingTurns(SweepCache& cache) {
    CandidateSweep sweep = fastCandidateSweep(cache);
    sweep.sweep = [](RunState& s, void* tables) {
        const std::vector<testing::NamedSweep> paths = testing::fastSweepPaths();
        sweepOnPath((s.it % 2 == 1 ? paths.front() : paths.back()).path, s,
                    *static_cast<SweepCache*>(tables));
    };
    return sweep;
}

// At the column counts where the 32-byte path judges rows by their bounds and
// the 16-byte path does not (49 to 56 columns), tables moved by one path and
// then swept by the other give the plain sweep's run: the bounds that the
// 16-byte path's moves leave behind are tightened before they are used. Sparse
// shapes with tens of rows, where the bounds reject most rows; each case parted
// from the plain run in its fourth sweep while those moves left the
// bounds marked as tight.
TEST(SweepEngine, PathsTakingTurnsOnOneCacheMakeThePlainRun) {
    if (testing::fastSweepPaths().size() < 2) GTEST_SKIP() << "this processor runs one path";
    struct Case {
        std::int32_t v, b, u, niter;
        std::uint32_t seed;
    };
    for (const Case& c : {Case{28, 54, 378, 4, 30}, Case{28, 56, 392, 4, 56}}) {
        EXPECT_EQ(
            testing::differenceFromPlainWith(c.seed, c.v, c.b, c.u, c.niter, sweepTakingTurns), "")
            << "(v, b, u, Niter) = (" << c.v << ", " << c.b << ", " << c.u << ", " << c.niter
            << "), seed " << c.seed;
    }
}

// Tens of rows at the column counts on both sides of each path's border of the
// row bounds (48 and 49 on the 32-byte path, 56 and 57 on the 16-byte one, from
// the border lists) and at 72, sparse, where the bounds reject most rows and
// moves loosen them most. Each test takes one row count from 10 to 75; one sweep
// and one seed where rows are many, since the plain sweep's cost grows with the
// cube of the rows. Under an emulator, the first column count with bounds of each
// path only.
class BoundedShapes : public ::testing::TestWithParam<std::int32_t> {};

TEST_P(BoundedShapes, SameRunAsThePlainSweep) {
    const std::int32_t v = GetParam();
    std::vector<std::int32_t> columnCounts;
    for (const testing::BorderCount& border : testing::kBorderColumnCounts) {
        for (const SweepPathInfo& path : kSweepPathList) {
            const std::int32_t first = testing::firstBoundedColumns(path.vectorBytes);
#if defined(VELDRIM_EMULATED)
            if (border.count == first) columnCounts.push_back(border.count);
#else
            if (border.count == first || border.count == first - 1) {
                columnCounts.push_back(border.count);
            }
#endif
        }
    }
#if !defined(VELDRIM_EMULATED)
    columnCounts.push_back(72);
#endif
    for (std::int32_t b : columnCounts) {
        // About an eighth of the cells, and at least two ones in every column.
        expectSameAsPlain(1, v, b, v * b / 8 + b, v <= 20 ? 3 : 1, "bounded");
        if (v <= 45) expectSameAsPlain(2026, v, b, v * b / 8 + b, v <= 20 ? 3 : 1, "bounded");
    }
}

INSTANTIATE_TEST_SUITE_P(RowCounts, BoundedShapes, ::testing::Values(10, 20, 30, 45, 60, 75));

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

struct TableCase {
    std::int32_t v, b, u, niter;
    std::uint32_t seed;
};

// Runs the case on the path, comparing after every sweep the tables the sweeps
// keep with tables built afresh: those of the working matrix while they are
// current (a restart leaves them to the next sweep), and the kept tables of the
// starting matrix. Fails at the first difference with the sweep that made it.
// Returns what was checked.
struct Checked {
    std::int32_t sweeps;
    std::int32_t moves;
};

Checked expectTablesExact(const testing::NamedSweep& path, const TableCase& c) {
    const std::string name = std::string(path.name) + " path, (v, b, u, Niter) = (" +
                             std::to_string(c.v) + ", " + std::to_string(c.b) + ", " +
                             std::to_string(c.u) + ", " + std::to_string(c.niter) + "), seed " +
                             std::to_string(c.seed);
    auto s = testing::prepareRun(c.v, c.b, c.u, c.niter, c.seed);
    auto fresh = std::make_unique<SweepTables>();
    testing::Capture out;
    const CandidateSweep sweep = path.sweep(s->cache);
    startSearch(*s, sweep);
    Checked checked{0, 0};
    const bool boundsKept =
        boundedShape(kSweepPathList[static_cast<std::int32_t>(path.path)].vectorBytes, c.b);
    while (runSweep(*s, out.stream(), sweep)) {
        const RunState& r = s->run;
        // The sweep just run; the loop has already counted on to the next one.
        const std::int32_t sweep = r.budgetSpent ? r.it : r.it - 1;
        if (s->cache.current) {
            buildSweepTables(r.work, r.v, r.b, *fresh);
            const std::string d =
                testing::firstTableDifference(s->cache.tables, *fresh, r.v, r.b, boundsKept);
            EXPECT_EQ(d, "") << name << ": tables after sweep " << sweep
                             << " differ from a fresh build";
            if (!d.empty()) return checked;
        }
        EXPECT_TRUE(s->cache.startKept) << name << ", sweep " << sweep;
        buildSweepTables(r.start, r.v, r.b, *fresh);
        const std::string d =
            testing::firstTableDifference(s->cache.startTables, *fresh, r.v, r.b, true);
        EXPECT_EQ(d, "") << name << ": kept starting tables after sweep " << sweep
                         << " differ from a fresh build";
        if (!d.empty()) return checked;
        ++checked.sweeps;
        checked.moves += r.updts;
    }
    return checked;
}

// The tables against a fresh build after every sweep, on every path this build
// holds and this processor runs, at the border shapes of the border lists: one
// column, one vector of either width and one more, each path's last shape
// without row bounds and its first with them, one word of columns and one more,
// the most columns; the same of the rows; ones near none, half the cells, and
// near all. Each test takes one column count of the list.
class TablesAtTheBorders : public ::testing::TestWithParam<std::size_t> {};

TEST_P(TablesAtTheBorders, StayExactAfterEverySweepOnEveryPath) {
    const std::int32_t b = testing::kBorderColumnCounts[GetParam()].count;
    for (const testing::NamedSweep& path : testing::fastSweepPaths()) {
        std::int32_t moves = 0;
        for (const testing::BorderCount& rows : testing::kBorderRowCounts) {
            const std::int32_t v = rows.count;
            const std::int32_t cells = v * b;
            for (std::int32_t u : {1 + cells / 20, cells / 2, cells - 1 - cells / 20}) {
                for (std::uint32_t seed : {1u, 2026u}) {
                    moves += expectTablesExact(path, {v, b, u, 10, seed}).moves;
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
        // A single column starts at the bound (every row pair shares it or not,
        // as evenly as can be); with more, the searches move.
        EXPECT_EQ(moves > 0, b > 1) << path.name << " path, " << moves << " moves";
    }
}

INSTANTIATE_TEST_SUITE_P(ColumnCounts, TablesAtTheBorders,
                         ::testing::Range(std::size_t{0}, std::size(testing::kBorderColumnCounts)));

// A long search with many descents and restarts, on every path.
TEST(SweepEngine, TablesStayExactOverManyRestarts) {
    for (const testing::NamedSweep& path : testing::fastSweepPaths()) {
        // Every sweep of the budget is checked, unless a difference ended the run.
        for (const TableCase& c : {TableCase{10, 15, 45, 60, 7}, TableCase{20, 24, 200, 30, 3}}) {
            const std::int32_t sweeps = expectTablesExact(path, c).sweeps;
            if (::testing::Test::HasFailure()) return;
            EXPECT_EQ(sweeps, c.niter) << path.name;
        }
    }
}

// Ordinary sweeps, one at a time: a seeded search is taken by the fast sweep on
// each path into the sweeps after its first descent, where a block that follows
// one with a move mostly holds nothing, and before each such sweep a copy of the
// whole search is swept by the plain sweep instead. The two must leave the same
// generator state, moves, Q and working matrix. One shape whose rows are judged
// by their bounds on both paths (60 columns) and one judged without them (24):
// the blocks that follow a move are judged at once, and those drawn row by row
// end in a judgement of their undrawn rows that finds nothing, on both kinds.
TEST(SweepEngine, OrdinarySweepsTakeThePlainSweepsSteps) {
    struct Case {
        std::int32_t v, b, u, sweeps;
        std::uint32_t seed;
    };
    for (const testing::NamedSweep& path : testing::fastSweepPaths()) {
        for (const Case& c : {Case{30, 60, 360, 6, 11}, Case{20, 24, 200, 10, 3}}) {
            const std::string name = std::string(path.name) + " path, (v, b, u) = (" +
                                     std::to_string(c.v) + ", " + std::to_string(c.b) + ", " +
                                     std::to_string(c.u) + "), seed " + std::to_string(c.seed);
            auto s = testing::prepareRun(c.v, c.b, c.u, c.sweeps, c.seed);
            auto plain = std::make_unique<testing::TestSearch>();
            testing::Capture out;
            const CandidateSweep fast = path.sweep(s->cache);
            startSearch(*s, fast);
            std::int32_t ordinaryWithMoves = 0;
            bool restarted = true;
            for (std::int32_t sweep = 1; sweep <= c.sweeps; ++sweep) {
                const bool ordinary = !restarted;
                if (ordinary) *plain = *s;
                ASSERT_TRUE(runSweep(*s, out.stream(), fast)) << name;
                restarted = s->run.updts == 0;
                if (!ordinary) continue;
                const RunState& f = s->run;
                plain->run.updts = 0;
                sweepPlain(plain->run);
                const RunState& p = plain->run;
                EXPECT_EQ(f.random, p.random) << name << ", sweep " << sweep;
                EXPECT_EQ(f.updts, p.updts) << name << ", sweep " << sweep;
                // A sweep without moves is followed by a restart: Q is the start's then.
                if (f.updts > 0) {
                    EXPECT_EQ(f.Q, p.Q) << name << ", sweep " << sweep;
                    EXPECT_EQ(testing::firstDifferentRow(f.work, p.work, c.v, c.b), "")
                        << name << ", sweep " << sweep;
                    ++ordinaryWithMoves;
                }
                if (::testing::Test::HasFailure()) return;
            }
            EXPECT_GT(ordinaryWithMoves, 0) << name;
        }
    }
}

// Every list length, in the vectors of both paths' widths: a draw takes the
// item drawFromList takes, and the items behind it close up.
template <int W>
void expectBytesDrawAsTheList() {
    for (int n = 1; n <= kMaxListItems; ++n) {
        std::uint32_t listState = static_cast<std::uint32_t>(n) * 7919u;
        std::uint32_t state = listState;
        DrawList list{};
        fillList(n, list);
        DrawBytes bytes;
        fillBytes(bytes, n);
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(drawFromBytes<W>(bytes, state), drawFromList(list, listState))
                << "draw " << k << " of " << n << ", " << W << "-byte vectors";
        }
        EXPECT_EQ(state, listState);
        EXPECT_EQ(bytes.count, 0);
    }
}

TEST(DrawBytes, DrawsWhatTheDrawListDraws) {
    expectBytesDrawAsTheList<16>();
    expectBytesDrawAsTheList<32>();
}

TEST(Lanes, TransposeEightTakesRowsToColumns) {
    constexpr std::int32_t kStride = 13;
    std::int16_t from[8 * kStride];
    std::int16_t to[8 * kStride];
    for (std::int32_t k = 0; k < 8 * kStride; ++k) {
        from[k] = static_cast<std::int16_t>(k * 257 - 16000);
        to[k] = -1;
    }
    transposeEight(from, to, kStride);
    for (std::int32_t k = 0; k < 8; ++k) {
        for (std::int32_t l = 0; l < kStride; ++l) {
            const std::int16_t expected = l < 8 ? from[l * kStride + k] : -1;
            ASSERT_EQ(to[k * kStride + l], expected) << "row " << k << ", lane " << l;
        }
    }
}

// The one division without a division, (M), for every x and n: as a batch's
// lanes take it, with a product that fits a lane, and as a single draw takes it.
TEST(DrawPosition, ModuloByMagicIsExactAndFitsALane) {
    for (std::int32_t n = 1; n <= 128; ++n) {
        const std::uint32_t magic = kModuloMagic.magic[128 - n];
        const std::uint32_t shift = kModuloMagic.shift[128 - n];
        EXPECT_LE(magic, 1u << 16) << n;
        EXPECT_EQ(kModuloMagic.length[128 - n], static_cast<std::uint32_t>(n));
        for (std::uint32_t x = 0; x < 32768; ++x) {
            // The product of (M), taken in 64 bits, stays below 2^31.
            ASSERT_LT(static_cast<std::uint64_t>(x) * magic, std::uint64_t{1} << 31)
                << x << ", " << n;
            ASSERT_EQ((x * magic) >> shift, x / static_cast<std::uint32_t>(n)) << x << " / " << n;
            ASSERT_EQ(moduloByMagic(x, n), static_cast<std::int32_t>(x % n)) << x << " mod " << n;
        }
    }
}

// A batch's positions are those of its draws taken one by one, from lists of
// every length a batch is taken from, at many generator states.
template <int W>
VELDRIM_INLINE void expectBatchPositionsAsDrawnOneByOne() {
    constexpr std::int32_t K = kBatchDraws<W>;
    std::uint32_t state = 12345u;
    for (std::int32_t round = 0; round < 64; ++round) {
        for (std::int32_t count = K; count <= 128; ++count) {
            std::int32_t batch[K];
            batchPositions<W>(kColumnBatch, state, count, batch);
            std::uint32_t one = state;
            for (std::int32_t k = 0; k < K; ++k) {
                ASSERT_EQ(batch[k], drawPosition(one, count - k))
                    << "draw " << k << " from " << count << ", " << W << "-byte vectors";
                ASSERT_EQ(batchState(kColumnBatch, k, state), one) << k;
            }
            state = one;
        }
    }
}

TEST(FollowedDraws, BatchPositionsAreThoseOfTheDrawsOneByOne) {
    expectBatchPositionsAsDrawnOneByOne<16>();
}

// A set of `size` distinct items below `count`, chosen by a hash of `key`
// (kept apart from the generator).
std::vector<std::int32_t> someItems(std::int32_t count, std::int32_t size, std::uint32_t key) {
    std::vector<std::int32_t> all(static_cast<std::size_t>(count));
    for (std::int32_t k = 0; k < count; ++k) all[static_cast<std::size_t>(k)] = k;
    std::vector<std::int32_t> chosen;
    for (std::int32_t k = 0; k < size; ++k) {
        key = key * 747796405u + 2891336453u;
        const std::size_t at = (key >> 8) % all.size();
        chosen.push_back(all[at]);
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return chosen;
}

template <int W>
bool followSet(const std::vector<std::int32_t>& items, std::int32_t count,
               FollowedItems<W>& followed) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    std::uint32_t bits[128 / kLanes] = {};
    for (const std::int32_t item : items) bits[item / kLanes] |= 1u << (item % kLanes);
    return followItems<W>(bits, (count + kLanes - 1) / kLanes, followed);
}

bool inSet(const std::vector<std::int32_t>& items, std::int32_t item) {
    for (const std::int32_t k : items) {
        if (k == item) return true;
    }
    return false;
}

// The followed draws against the draw list itself: for every list length, one
// to many followed items, and many generator states, the item found and the
// generator left after its draw are the first followed item that drawFromList
// takes and the generator after it. For rows, the list of rows with row i1
// drawn without columns and any other row not followed by its columns' jump.
template <int W>
VELDRIM_INLINE void expectFollowedDrawsAsTheList() {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int32_t sizes[] = {1, 2, 3, 5, kLanes};
    std::uint32_t key = 99u;
    for (std::int32_t count = 1; count <= kMaxListItems; ++count) {
        for (const std::int32_t size : sizes) {
            if (size > count) continue;
            for (std::int32_t round = 0; round < 12; ++round) {
                key = key * 69069u + 1u;
                const std::vector<std::int32_t> items = someItems(count, size, key);
                const std::uint32_t start = key ^ 0x9E3779B9u;
                // The columns.
                std::uint32_t listState = start;
                DrawList list{};
                fillList(count, list);
                std::int32_t expected = -1;
                while (!inSet(items, expected)) expected = drawFromList(list, listState);
                FollowedItems<W> followed;
                ASSERT_TRUE(followSet<W>(items, count, followed));
                std::uint32_t state = start;
                ASSERT_EQ(drawFirstFollowed<W>(followed, count, state), expected)
                    << count << " items, " << size << " followed, " << W << "-byte vectors";
                ASSERT_EQ(state, listState) << count << " items, " << size << " followed";
                // The rows, with b columns under each and row i1 outside the set.
                const std::int32_t b = 1 + static_cast<std::int32_t>(key % 100u);
                std::int32_t i1 = -1;
                for (std::int32_t k = 0; k < count && i1 < 0; ++k) {
                    const std::int32_t row = (k + static_cast<std::int32_t>(key >> 20)) % count;
                    if (!inSet(items, row)) i1 = row;
                }
                const RandomJump columns = randomJump(b);
                listState = start;
                fillList(count, list);
                std::int32_t row = -1;
                for (;;) {
                    row = drawFromList(list, listState);
                    if (inSet(items, row)) break;
                    if (row != i1) listState = applyJump(columns, listState);
                }
                ASSERT_TRUE(followSet<W>(items, count, followed));
                state = start;
                const BatchSteps rowBatch = batchSteps(randomJump(1), randomJump(b + 1));
                ASSERT_EQ(drawFirstFollowedRow<W>(followed, count, i1, rowBatch, columns, state),
                          row)
                    << count << " rows, " << size << " followed, i1 " << i1 << ", b " << b;
                ASSERT_EQ(state, listState) << count << " rows, " << size << " followed";
            }
        }
    }
}

TEST(FollowedDraws, FirstFollowedIsTheListsFirstDrawnAmongThem) {
    expectFollowedDrawsAsTheList<16>();
}

#if defined(__x86_64__)
// The same in 32-byte vectors, compiled as the AVX2 path compiles them (no
// other path takes them), on a processor that runs it.
__attribute__((target(VELDRIM_AVX2_TARGET))) void expectWideDrawsAsOneByOne() {
    expectBatchPositionsAsDrawnOneByOne<32>();
    expectFollowedDrawsAsTheList<32>();
}

TEST(FollowedDraws, WideBatchesDrawAsTheList) {
    if (!processorRunsSweepPath(SweepPath::avx2)) GTEST_SKIP() << "this processor runs no AVX2";
    expectWideDrawsAsOneByOne();
}
#endif

TEST(RandomJump, EqualsThatManySteps) {
    for (std::int64_t steps : {0, 1, 2, 3, 100, 7575, 1000003}) {
        std::uint32_t state = 123456789u;
        for (std::int64_t k = 0; k < steps; ++k) nextRandom(state);
        EXPECT_EQ(applyJump(randomJump(steps), 123456789u), state) << steps;
    }
}

}  // namespace
}  // namespace veldrim
