/*
 * Runs many seeded searches with the fast sweep and checks the state after the start and after
 * each sweep. The shapes come from a named list and from the border lists shared with other tests.
 * For each shape and seed the same storage is prepared anew, started and swept until the loop
 * reports its end, while a helper recomputes the kept measures from the matrices. The first
 * failure ends the remaining runs.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"
#include "search/random_draws.hpp"
#include "search/search_loop.hpp"
#include "support/border_shapes.hpp"
#include "support/capture.hpp"
#include "support/engine_run.hpp"

namespace veldrim {
namespace {

// A matrix of `v` rows and `b` columns that holds `u` ones, so `u` must lie between 0 and v * b.
struct Shape {
    const char* name;
    std::int32_t v;
    std::int32_t b;
    std::int32_t u;
};

const Shape kNamedShapes[] = {
    {"two rows", 2, 7, 9},
    {"one column", 6, 1, 4},
    {"b divides v", 8, 4, 16},
    {"b divides v, uneven rows", 9, 3, 13},
    {"coprime sizes", 7, 5, 17},
    {"coprime sizes, more columns", 5, 9, 22},
    {"non-coprime sizes", 6, 9, 27},
    {"non-coprime sizes, uneven", 10, 8, 35},
    {"no ones", 5, 6, 0},
    {"all ones", 5, 6, 30},
    {"sparse, reaching the bound", 12, 12, 40},
    {"sparse, with restarts", 20, 15, 75},
    {"dense", 9, 10, 71},
    {"square, restarts", 11, 11, 55},
};

// The named shapes, then every border of the border lists: each column count
// with 9 rows, each row count with 12 columns, a third of the cells ones.
std::vector<Shape> shapes() {
    std::vector<Shape> all(std::begin(kNamedShapes), std::end(kNamedShapes));
    for (const testing::BorderCount& border : testing::kBorderColumnCounts) {
        // Gives three ones to a column on average: 8 columns hold 72 / 3 = 24. Nine times any
        // count divides by 3 without a remainder.
        all.push_back({border.where, 9, border.count, 9 * border.count / 3});
    }
    for (const testing::BorderCount& border : testing::kBorderRowCounts) {
        // Gives four ones to a row on average: 75 rows hold 900 / 3 = 300.
        all.push_back({border.where, border.count, 12, border.count * 12 / 3});
    }
    return all;
}

// Sums alone would not show a bad cell, since a 2 and a 0 add up like two ones. Only the v by b
// cells in use are looked at.
bool onlyZerosAndOnes(const IncidenceMatrix& m, std::int32_t v, std::int32_t b) {
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) {
            if (m.cells[i][j] != 0 && m.cells[i][j] != 1) return false;
        }
    }
    return true;
}

// The measures and sums the whole search must keep, checked on the state as it
// stands; `when` names the moment in failure messages.
void expectSound(const RunState& s, const std::string& when) {
    const BalanceBound& bb = s.bound;
    // The search carries Q along as it changes the matrix; counting it afresh here shows any drift
    // in the sweep where it first appears.
    EXPECT_EQ(s.Q, computeQ(s.work, s.v, s.b)) << when;
    EXPECT_EQ(s.bestQ, computeQ(s.best, s.v, s.b)) << when;
    EXPECT_GE(s.Q, bb.qStar) << when;
    EXPECT_GE(s.bestQ, bb.qStar) << when;
    EXPECT_TRUE(onlyZerosAndOnes(s.work, s.v, s.b)) << when;
    EXPECT_TRUE(onlyZerosAndOnes(s.best, s.v, s.b)) << when;
    EXPECT_EQ(checkBalance(s.work, s.v, s.b, bb.rowFloor, bb.rowExtra, bb.colFloor, bb.colExtra), 1)
        << when;
    EXPECT_EQ(checkBalance(s.best, s.v, s.b, bb.rowFloor, bb.rowExtra, bb.colFloor, bb.colExtra), 1)
        << when;
}

// With 14 named shapes, 12 column borders and 8 row borders, this makes 34 * 25 = 850 searches of
// at most 40 sweeps each.
TEST(SearchInvariants, HoldAfterEverySweepOfManySeededSearches) {
    constexpr std::int32_t kNiter = 40;
    constexpr std::uint32_t kSeeds = 25;
    std::FILE* progress = std::fopen(testing::kNullDevice, "w");
    ASSERT_NE(progress, nullptr);
    // One object serves every run, so a value left over from the previous shape or seed would show
    // up as a failure too. It must outlive `sweep`, which is built on its cache.
    auto search = std::make_unique<testing::TestSearch>();
    const CandidateSweep sweep = fastCandidateSweep(search->cache);
    for (const Shape& shape : shapes()) {
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const std::string run = std::string(shape.name) + " (" + std::to_string(shape.v) +
                                    ", " + std::to_string(shape.b) + ", " +
                                    std::to_string(shape.u) + "), seed " + std::to_string(seed);
            // The same preparation as a whole run makes.
            prepareSearch(*search, shape.v, shape.b, shape.u, kNiter, seed);
            // A reference, not a copy, so the checks after each sweep see the current state.
            const RunState& s = search->run;
            startSearch(*search, sweep);
            expectSound(s, run + ", at the start");

            std::int32_t sweeps = 0;
            std::int32_t bestBefore = s.bestQ;
            while (runSweep(*search, progress, sweep)) {
                ++sweeps;
                const std::string when = run + ", after sweep " + std::to_string(sweeps);
                // Stops the test outright, as a loop that ignored its budget might never end.
                ASSERT_LE(sweeps, kNiter) << when;
                expectSound(s, when);
                // The best Q may stay the same over a sweep but must not rise.
                EXPECT_LE(s.bestQ, bestBefore) << when;
                bestBefore = s.bestQ;
                // Leaves the loop at the first unsound sweep, since later ones would likely repeat
                // the same failure. The two checks further out then end the seeds and the shapes,
                // and the progress stream is still closed.
                if (::testing::Test::HasFailure()) break;
            }
            // The search ends only on a spent budget or at the bound, and a bound
            // reached is a bound recorded.
            EXPECT_TRUE(sweeps == kNiter || s.Q == s.bound.qStar) << run;
            if (s.Q == s.bound.qStar) {
                EXPECT_EQ(s.bestQ, s.bound.qStar) << run;
            }
            if (::testing::Test::HasFailure()) break;
        }
        if (::testing::Test::HasFailure()) break;
    }
    std::fclose(progress);
}

}  // namespace
}  // namespace veldrim
