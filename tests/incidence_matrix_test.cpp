/*
 * Tests the starting matrix, the copying of a block and the balance check, all on the v by b
 * corner of a matrix with fixed room. buildCyclicMatrix fills that corner and returns its Q, and
 * checkBalance then serves as the judge of the built matrices over many shapes. The check is
 * itself tested on matrices spoiled by hand.
 */
#include "design/incidence_matrix.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrim {
namespace {

// Turns the block into text so that a failed comparison prints readable rows; it suits cells from
// 0 to 9 only.
std::vector<std::string> rowsOf(const IncidenceMatrix& m, int v, int b) {
    std::vector<std::string> rows;
    for (int i = 0; i < v; ++i) {
        std::string row;
        for (int j = 0; j < b; ++j) row += static_cast<char>('0' + m.cells[i][j]);
        rows.push_back(row);
    }
    return rows;
}

struct CyclicCase {
    int v, b, u;
    std::vector<std::string> rows;
    int q;
};

// Q adds n*(n-1)/2 for each pair of rows that share n columns. In the 4, 6, 14 matrix the pairs
// share 2, 3, 1, 1, 3 and 0 columns, which gives 1 + 3 + 0 + 0 + 3 + 0 = 7.
TEST(CyclicMatrix, ListedStartingMatricesCellForCell) {
    const std::vector<CyclicCase> cases = {
        {3, 3, 6, {"110", "011", "101"}, 0},
        {7, 7, 7, {"1000000", "0100000", "0010000", "0001000", "0000100", "0000010", "0000001"}, 0},
        {7,
         7,
         21,
         {"1110000", "0111000", "0011100", "0001110", "0000111", "1000011", "1100001"},
         7},
        {4, 6, 14, {"111010", "011101", "101010", "010101"}, 7},
        {5, 8, 20, {"10100101", "11010010", "01101001", "10110100", "01011010"}, 9},
        {9,
         12,
         36,
         {"100100100100", "010010010010", "001001001001", "100100100100", "010010010010",
          "001001001001", "100100100100", "010010010010", "001001001001"},
         54},
        {2, 3, 0, {"000", "000"}, 0},
        {1, 5, 3, {"11100"}, 0},
        {4, 2, 8, {"11", "11", "11", "11"}, 6},
    };
    for (const auto& c : cases) {
        IncidenceMatrix m{};
        EXPECT_EQ(buildCyclicMatrix(m, c.v, c.b, c.u), c.q) << c.v << "," << c.b << "," << c.u;
        EXPECT_EQ(rowsOf(m, c.v, c.b), c.rows) << c.v << "," << c.b << "," << c.u;
    }
}

TEST(CyclicMatrix, FullMatrixHasTheLargestQ) {
    static IncidenceMatrix m;
    // All 75*74/2 = 2775 row pairs share 100 columns and count 4950 each, 13736250 together. The
    // next build reuses this full block, so ones left over from it must not remain.
    EXPECT_EQ(buildCyclicMatrix(m, 75, 100, 7500), 13736250);
    EXPECT_EQ(buildCyclicMatrix(m, 75, 100, 3750), 1089600);
}

TEST(CyclicMatrix, RebuildGivesTheSameBlockWhateverWasChanged) {
    IncidenceMatrix first{};
    IncidenceMatrix again{};
    const int q = buildCyclicMatrix(first, 6, 10, 30);
    buildCyclicMatrix(again, 6, 10, 30);
    again.cells[0][0] ^= 1;
    // The last cell of the block gets a value that is neither 0 nor 1, so a rebuild has to
    // overwrite cells and not merely flip or add to them.
    again.cells[5][9] = 7;
    EXPECT_EQ(buildCyclicMatrix(again, 6, 10, 30), q);
    EXPECT_EQ(rowsOf(again, 6, 10), rowsOf(first, 6, 10));
}

TEST(CyclicMatrix, SumsAreBalancedForEveryShapeUpToTwelve) {
    for (int v = 1; v <= 12; ++v) {
        for (int b = 1; b <= 12; ++b) {
            for (int u = 0; u <= v * b; ++u) {
                IncidenceMatrix m{};
                buildCyclicMatrix(m, v, b, u);
                // Expects u % v rows with one more than u / v ones, and the same for columns. The
                // loops include the empty and the full matrix.
                ASSERT_EQ(checkBalance(m, v, b, u / v, u % v, u / b, u % b), 1)
                    << v << "," << b << "," << u;
            }
        }
    }
}

TEST(CopyMatrix, WritesOnlyTheBlock) {
    IncidenceMatrix from{};
    IncidenceMatrix to{};
    for (auto& row : from.cells) {
        for (auto& cell : row) cell = 1;
    }
    for (auto& row : to.cells) {
        for (auto& cell : row) cell = 5;
    }
    // The filler 5 occurs nowhere in the source, so each cell shows whether it was written. The
    // counts prove that 2*3 cells changed, and the two single cells below prove where the block
    // ends.
    copyMatrix(from, to, 2, 3);
    int ones = 0;
    int untouched = 0;
    for (const auto& row : to.cells) {
        for (int cell : row) {
            ones += cell == 1;
            untouched += cell == 5;
        }
    }
    EXPECT_EQ(ones, 6);
    EXPECT_EQ(untouched, kMaxRows * kMaxColumns - 6);
    EXPECT_EQ(to.cells[1][2], 1);
    EXPECT_EQ(to.cells[2][0], 5);
}

TEST(CheckBalance, DetectsRowsAndColumnsOffTheirFloors) {
    IncidenceMatrix m{};
    buildCyclicMatrix(m, 3, 3, 6);
    EXPECT_EQ(checkBalance(m, 3, 3, 2, 0, 2, 0), 1);
    // Row 0 becomes 111, which puts both that row and column 2 at three ones instead of two.
    m.cells[0][2] = 1;
    EXPECT_EQ(checkBalance(m, 3, 3, 2, 0, 2, 0), 0);
    // Row sums fine, but one column long and one short.
    buildCyclicMatrix(m, 3, 3, 6);
    m.cells[0][1] = 0;
    m.cells[0][2] = 1;
    EXPECT_EQ(checkBalance(m, 3, 3, 2, 0, 2, 0), 0);
    // The expected counts of long rows and columns are compared too.
    buildCyclicMatrix(m, 4, 6, 14);
    EXPECT_EQ(checkBalance(m, 4, 6, 3, 2, 2, 2), 1);
    EXPECT_EQ(checkBalance(m, 4, 6, 3, 1, 2, 2), 0);
    EXPECT_EQ(checkBalance(m, 4, 6, 3, 2, 2, 3), 0);
}

}  // namespace
}  // namespace veldrim
