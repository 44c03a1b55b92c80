/*
 * Tests the swap of ones and zeros at the four crossings of two rows and two columns, and the
 * change in Q predicted for it. interchangeDelta is asked before applyInterchange alters the
 * matrix, and computeQ, which counts afresh, confirms the answer. The four cells must hold 1, 0 in
 * row i1 and 0, 1 in row i2.
 */
#include "search/interchange.hpp"

#include <gtest/gtest.h>

#include <random>

namespace veldrim {
namespace {

IncidenceMatrix fromRows(std::initializer_list<const char*> rows) {
    IncidenceMatrix m{};
    int i = 0;
    for (const char* row : rows) {
        for (int j = 0; row[j] != '\0'; ++j) m.cells[i][j] = row[j] - '0';
        ++i;
    }
    return m;
}

TEST(Interchange, SmallExampleLowersQByOne) {
    // Rows 0 and 2 share two columns, which makes Q 1. After the swap row 0 is 011 and shares only
    // column 2 with row 2, so Q falls to 0.
    IncidenceMatrix m = fromRows({"101", "010", "101"});
    EXPECT_EQ(computeQ(m, 3, 3), 1);
    EXPECT_EQ(interchangeDelta(m, 3, 3, 0, 1, 0, 1), -1);
    EXPECT_EQ(interchangeDelta(m, 3, 3, 1, 0, 1, 0), -1);
    applyInterchange(m, 0, 1, 0, 1);
    EXPECT_EQ(m.cells[0][0], 0);
    EXPECT_EQ(m.cells[0][1], 1);
    EXPECT_EQ(m.cells[0][2], 1);
    EXPECT_EQ(m.cells[1][0], 1);
    EXPECT_EQ(m.cells[1][1], 0);
    EXPECT_EQ(m.cells[1][2], 0);
    EXPECT_EQ(computeQ(m, 3, 3), 0);
    EXPECT_EQ(interchangeDelta(m, 3, 3, 0, 1, 1, 0), 1);
}

// The two swapped rows share neither of the two columns before or after, so only a third row can
// change Q. With just two columns, row 3 (10) shares one with row 0 before and one with row 1
// after, and a single shared column counts nothing.
TEST(Interchange, NoThirdRowOrColumnGivesZero) {
    const IncidenceMatrix twoRows = fromRows({"1010110", "0101101"});
    EXPECT_EQ(interchangeDelta(twoRows, 2, 7, 0, 1, 0, 1), 0);
    const IncidenceMatrix twoColumns = fromRows({"10", "01", "11", "10", "01"});
    EXPECT_EQ(interchangeDelta(twoColumns, 5, 2, 0, 1, 0, 1), 0);
}

TEST(Interchange, RowsAgreeingInTheTwoColumnsAddNothing) {
    // Row 2 holds ones in both j1 and j2, row 3 in neither: whatever else they hold,
    // the delta is that of rows 0 and 1 alone, which is 0.
    const IncidenceMatrix m = fromRows({"1010", "0101", "1111", "0011"});
    EXPECT_EQ(interchangeDelta(m, 4, 4, 0, 1, 0, 1), 0);
}

TEST(Interchange, DeltaMatchesQOnRandomLegalMoves) {
    // The fixed seed makes a failing trial repeatable.
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 60; ++trial) {
        const int v = 2 + static_cast<int>(rng() % 12);
        const int b = 2 + static_cast<int>(rng() % 14);
        const int u = static_cast<int>(rng() % (v * b + 1));
        IncidenceMatrix m{};
        buildCyclicMatrix(m, v, b, u);
        int rowSums[kMaxRows] = {};
        int columnSums[kMaxColumns] = {};
        for (int i = 0; i < v; ++i) {
            for (int j = 0; j < b; ++j) {
                rowSums[i] += m.cells[i][j];
                columnSums[j] += m.cells[i][j];
            }
        }
        int q = computeQ(m, v, b);
        for (int step = 0; step < 300; ++step) {
            const int i1 = static_cast<int>(rng() % v);
            const int i2 = static_cast<int>(rng() % v);
            const int j1 = static_cast<int>(rng() % b);
            const int j2 = static_cast<int>(rng() % b);
            // Draws that do not form a legal swap are skipped; an empty or full matrix therefore
            // makes no moves at all.
            if (i1 == i2 || j1 == j2 || m.cells[i1][j1] != 1 || m.cells[i1][j2] != 0 ||
                m.cells[i2][j1] != 0 || m.cells[i2][j2] != 1) {
                continue;
            }
            const int delta = interchangeDelta(m, v, b, i1, i2, j1, j2);
            ASSERT_EQ(interchangeDelta(m, v, b, i2, i1, j2, j1), delta);
            applyInterchange(m, i1, i2, j1, j2);
            const int after = computeQ(m, v, b);
            ASSERT_EQ(after - q, delta);
            // With the columns exchanged the call describes the swap back, which must undo the
            // change exactly.
            ASSERT_EQ(interchangeDelta(m, v, b, i1, i2, j2, j1), -delta);
            q = after;
        }
        // However many swaps were made, each row and column must keep the number of ones it
        // started with.
        for (int i = 0; i < v; ++i) {
            int sum = 0;
            for (int j = 0; j < b; ++j) sum += m.cells[i][j];
            EXPECT_EQ(sum, rowSums[i]);
        }
        for (int j = 0; j < b; ++j) {
            int sum = 0;
            for (int i = 0; i < v; ++i) sum += m.cells[i][j];
            EXPECT_EQ(sum, columnSums[j]);
        }
    }
}

}  // namespace
}  // namespace veldrim
