/*
 * Checks the balanced row, column and row-pair figures that computeBound works out for v, b and u,
 * and the Q that buildCyclicMatrix returns for the same three numbers. Each case runs through one
 * table, so the bound qStar and the Q of the starting matrix stand side by side; in every row
 * listed the second is at least the first.
 */
#include "design/balance_bound.hpp"

#include <gtest/gtest.h>

#include "design/incidence_matrix.hpp"

namespace veldrim {
namespace {

struct BoundCase {
    int v, b, u;
    BalanceBound expected;
    int startingQ;
};

TEST(BalanceBound, WorkedValues) {
    static IncidenceMatrix m;
    // For 4, 6, 14 the rows give 14 = 4*3 + 2 and the columns 14 = 6*2 + 2. Two columns of three
    // ones and four of two hold 2*3 + 4*1 = 10 row pairs, spread over the 6 pairs as 6*1 + 4. The
    // four pairs that meet twice count 1 each, so qStar is 4.
    const BoundCase cases[] = {
        {3, 3, 6, {2, 0, 2, 0, 1, 0, 0}, 0},
        {7, 7, 7, {1, 0, 1, 0, 0, 0, 0}, 0},
        {7, 7, 21, {3, 0, 3, 0, 1, 0, 0}, 7},
        {4, 6, 10, {2, 2, 1, 4, 0, 4, 0}, 2},
        {4, 6, 14, {3, 2, 2, 2, 1, 4, 4}, 7},
        {5, 8, 20, {4, 0, 2, 4, 1, 6, 6}, 9},
        {6, 10, 30, {5, 0, 3, 0, 2, 0, 15}, 60},
        {9, 12, 36, {4, 0, 3, 0, 1, 0, 0}, 54},
        {11, 11, 55, {5, 0, 5, 0, 2, 0, 55}, 110},
        {5, 3, 9, {1, 4, 3, 0, 0, 9, 0}, 1},
        {4, 2, 6, {1, 2, 3, 0, 1, 0, 0}, 1},
        {2, 5, 6, {3, 0, 1, 1, 1, 0, 0}, 0},
        {5, 4, 3, {0, 3, 0, 3, 0, 0, 0}, 0},
        {75, 100, 3750, {50, 0, 37, 50, 24, 1850, 810300}, 1089600},
        {6, 4, 0, {0, 0, 0, 0, 0, 0, 0}, 0},
        {75, 100, 7500, {100, 0, 75, 0, 100, 0, 13736250}, 13736250},
        {2, 9, 12, {6, 0, 1, 3, 3, 0, 3}, 3},
    };
    for (const auto& c : cases) {
        BalanceBound got{};
        computeBound(c.v, c.b, c.u, got);
        const auto tag = ::testing::Message() << c.v << "," << c.b << "," << c.u;
        EXPECT_EQ(got.rowFloor, c.expected.rowFloor) << tag;
        EXPECT_EQ(got.rowExtra, c.expected.rowExtra) << tag;
        EXPECT_EQ(got.colFloor, c.expected.colFloor) << tag;
        EXPECT_EQ(got.colExtra, c.expected.colExtra) << tag;
        EXPECT_EQ(got.concurrenceFloor, c.expected.concurrenceFloor) << tag;
        EXPECT_EQ(got.concurrenceExtra, c.expected.concurrenceExtra) << tag;
        EXPECT_EQ(got.qStar, c.expected.qStar) << tag;
        EXPECT_EQ(buildCyclicMatrix(m, c.v, c.b, c.u), c.startingQ) << tag;
    }
}

}  // namespace
}  // namespace veldrim
