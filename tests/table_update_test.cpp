#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "design/incidence_matrix.hpp"
#include "fast_sweep/row_bounds.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "fast_sweep/sweep_tables.hpp"
#include "fast_sweep/table_update.hpp"
#include "search/interchange.hpp"
#include "support/border_shapes.hpp"
#include "support/table_difference.hpp"

namespace veldrim {
namespace {

// The table update of one built path, and the width of its vectors.
struct PathMove {
    SweepPath path;
    std::int32_t vectorBytes;
    void (*move)(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1, std::int32_t i2,
                 std::int32_t j1, std::int32_t j2);
};

#define VELDRIM_PATH_MOVE(name, bytes, features, attribute)                                       \
    PathMove{SweepPath::name, bytes,                                                              \
             [](SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1, std::int32_t i2, \
                std::int32_t j1, std::int32_t j2) {                                               \
                 moveInSweepTables(OnPath<SweepPath::name>{}, t, v, b, i1, i2, j1, j2);           \
             }},
constexpr PathMove kPathMoves[] = {VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_MOVE)};
#undef VELDRIM_PATH_MOVE

struct MoveCase {
    std::int32_t v, b, u, moves;
    std::uint32_t seed;
};

// Applies random legal interchanges to the cyclic matrix of the case and, with
// the path's table update, to its tables, and compares the tables after every
// move with a fresh build of the matrix: every entry equal, the row bounds
// marked loose and, where the path keeps them, each at least the largest weight
// it bounds. The bounds are tightened after every other move, as a pass does
// before it uses them, so that both one move's loosening and that of two in a
// row are checked. Fails at the first difference, naming the move and the entry.
void expectTablesExactAfterEveryMove(const PathMove& path, const MoveCase& c) {
    const std::string name =
        std::string(kSweepPathList[static_cast<std::int32_t>(path.path)].name) +
        " path, (v, b, u) = (" + std::to_string(c.v) + ", " + std::to_string(c.b) + ", " +
        std::to_string(c.u) + "), seed " + std::to_string(c.seed);
    const bool boundsKept = boundedShape(path.vectorBytes, c.b);
    auto m = std::make_unique<IncidenceMatrix>();
    buildCyclicMatrix(*m, c.v, c.b, c.u);
    auto tables = std::make_unique<SweepTables>();
    auto fresh = std::make_unique<SweepTables>();
    buildSweepTables(*m, c.v, c.b, *tables);
    std::mt19937 pick(c.seed);
    for (std::int32_t n = 1; n <= c.moves; ++n) {
        std::int32_t i1, i2, j1, j2;
        do {
            i1 = static_cast<std::int32_t>(pick() % static_cast<std::uint32_t>(c.v));
            i2 = static_cast<std::int32_t>(pick() % static_cast<std::uint32_t>(c.v));
            j1 = static_cast<std::int32_t>(pick() % static_cast<std::uint32_t>(c.b));
            j2 = static_cast<std::int32_t>(pick() % static_cast<std::uint32_t>(c.b));
        } while (i1 == i2 || j1 == j2 || !interchangeLegal(*m, i1, i2, j1, j2));
        applyInterchange(*m, i1, i2, j1, j2);
        path.move(*tables, c.v, c.b, i1, i2, j1, j2);
        buildSweepTables(*m, c.v, c.b, *fresh);
        const std::string move = name + ", move " + std::to_string(n) + " (i1, i2, j1, j2) = (" +
                                 std::to_string(i1) + ", " + std::to_string(i2) + ", " +
                                 std::to_string(j1) + ", " + std::to_string(j2) + ")";
        ASSERT_TRUE(tables->rowBoundsLoose) << move << ": the row bounds are not marked loose";
        ASSERT_EQ(testing::firstTableDifference(*tables, *fresh, c.v, c.b, boundsKept), "")
            << move << ": the tables differ from a fresh build";
        if (n % 2 == 0) tightenRowBounds(*tables, c.v, c.b);
    }
}

// Sparse shapes with tens of rows at column counts where both paths keep the
// row bounds (57 columns and more) or only the 32-byte one does (49 to 56),
// where the bounds lie furthest above the weights of most rows; rows on both
// sides of one word of the row sets; and the largest shape, half full. Then 40
// rows, sparse, at every column count of the border lists from one vector on.
TEST(TableUpdate, TablesAndRowBoundsHoldAfterEveryMoveOnEveryPath) {
    std::vector<MoveCase> cases = {
        {30, 65, 390, 2000, 1}, {12, 57, 140, 1000, 2},  {40, 49, 400, 500, 3},
        {65, 100, 650, 300, 4}, {75, 100, 3750, 100, 5}, {40, 57, 761, 500, 6},
    };
    for (const testing::BorderCount& border : testing::kBorderColumnCounts) {
        const std::int32_t b = border.count;
        if (b >= 8) cases.push_back({40, b, 40 * b / 8 + b, 300, static_cast<std::uint32_t>(b)});
    }
    for (const PathMove& path : kPathMoves) {
        if (!processorRunsSweepPath(path.path)) continue;
        for (const MoveCase& c : cases) {
            expectTablesExactAfterEveryMove(path, c);
            if (::testing::Test::HasFatalFailure()) return;
        }
    }
}

// The two classes of columns by their number of ones, at shapes whose cyclic
// starting matrix puts the larger number in column 0 or does not, and where every
// column holds the same number: class 1 is exactly the columns with the larger
// number, and empty when there is none.
TEST(TableUpdate, ColumnClassesSplitTheColumnsByTheirNumberOfOnes) {
    const MoveCase shapes[] = {{40, 57, 761, 0, 0},   {30, 65, 390, 0, 0}, {75, 100, 3750, 0, 0},
                               {50, 60, 1200, 0, 0},  {20, 49, 327, 0, 0}, {10, 16, 1, 0, 0},
                               {75, 100, 7499, 0, 0}, {2, 1, 1, 0, 0}};
    for (const MoveCase& c : shapes) {
        auto m = std::make_unique<IncidenceMatrix>();
        buildCyclicMatrix(*m, c.v, c.b, c.u);
        auto tables = std::make_unique<SweepTables>();
        buildSweepTables(*m, c.v, c.b, *tables);
        std::int32_t ones[kMaxColumns] = {};
        std::int32_t most = 0;
        std::int32_t fewest = c.v;
        for (std::int32_t j = 0; j < c.b; ++j) {
            for (std::int32_t i = 0; i < c.v; ++i) ones[j] += m->cells[i][j];
            most = ones[j] > most ? ones[j] : most;
            fewest = ones[j] < fewest ? ones[j] : fewest;
        }
        const std::string shape = "(v, b, u) = (" + std::to_string(c.v) + ", " +
                                  std::to_string(c.b) + ", " + std::to_string(c.u) + ")";
        EXPECT_EQ(tables->twoClasses, most > fewest) << shape;
        for (std::int32_t j = 0; j < kTableLanes; ++j) {
            const bool inOne = j < c.b && most > fewest && ones[j] == most;
            const bool inZero = j < c.b && !inOne;
            ASSERT_EQ(tables->classCeiling[1][j], inOne ? 32767 : -32768)
                << shape << ", column " << j;
            ASSERT_EQ(tables->classCeiling[0][j], inZero ? 32767 : -32768)
                << shape << ", column " << j;
        }
    }
}

}  // namespace
}  // namespace veldrim
