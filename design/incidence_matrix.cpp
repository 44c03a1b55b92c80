/*
 * Builds a cyclic matrix, scores it, copies it and tests its balance. Every function works on the
 * v x b block at the corner of the array and ignores the cells beyond it, so calls on one matrix
 * must agree on v and b. buildCyclicMatrix clears its block first and returns the computeQ of what
 * it built.
 */
#include "design/incidence_matrix.hpp"

#include <cassert>

namespace veldrim {

std::int32_t buildCyclicMatrix(IncidenceMatrix& m, std::int32_t v, std::int32_t b, std::int32_t u) {
    assert(v >= 1 && v <= kMaxRows && b >= 1 && b <= kMaxColumns && u >= 0 && u <= v * b);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) m.cells[i][j] = 0;
    }
    std::int32_t i = 0;
    std::int32_t j = 0;
    // For v = 2, b = 2, u = 4 the ones land on (0,0), (1,1), (0,1), (1,0); j then ends at 2,
    // outside the block, which is harmless only because u <= v * b ends the loop there.
    for (std::int32_t k = 0; k < u; ++k) {
        assert(j < b);
        m.cells[i][j] += 1;
        i = (i + 1) % v;
        j = (j + 1) % b;
        // Back at the start of a filled diagonal cycle: move on to the next cycle. The
        // column is left unreduced; it reaches b only after the very last one is placed.
        if (m.cells[i][j] == 1) j += 1;
    }
    return computeQ(m, v, b);
}

std::int32_t computeQ(const IncidenceMatrix& m, std::int32_t v, std::int32_t b) {
    std::int32_t total = 0;
    for (std::int32_t k = 0; k + 1 < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            std::int32_t x = 0;
            // With cells of 0 and 1, x counts the columns where both rows hold a one.
            for (std::int32_t j = 0; j < b; ++j) x += m.cells[k][j] * m.cells[l][j];
            total += pairsOf(x);
        }
    }
    return total;
}

void copyMatrix(const IncidenceMatrix& from, IncidenceMatrix& to, std::int32_t v, std::int32_t b) {
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) to.cells[i][j] = from.cells[i][j];
    }
}

std::int32_t checkBalance(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                          std::int32_t rowFloor, std::int32_t rowExtra, std::int32_t colFloor,
                          std::int32_t colExtra) {
    std::int32_t columnTotals[kMaxColumns];
    for (std::int32_t j = 0; j < b; ++j) columnTotals[j] = 0;
    std::int32_t longRows = 0;
    for (std::int32_t i = 0; i < v; ++i) {
        std::int32_t sum = 0;
        for (std::int32_t j = 0; j < b; ++j) {
            sum += m.cells[i][j];
            columnTotals[j] += m.cells[i][j];
        }
        if (sum == rowFloor + 1) {
            ++longRows;
        } else if (sum != rowFloor) {
            return 0;
        }
    }
    // Every row sum is now rowFloor or rowFloor + 1, so this count also fixes the total of ones:
    // with rowFloor 2 and rowExtra 1, sums 3, 2, 2 pass but 3, 3, 2 fail.
    if (longRows != rowExtra) return 0;
    std::int32_t longColumns = 0;
    for (std::int32_t j = 0; j < b; ++j) {
        if (columnTotals[j] == colFloor + 1) {
            ++longColumns;
        } else if (columnTotals[j] != colFloor) {
            return 0;
        }
    }
    return longColumns == colExtra ? 1 : 0;
}

}  // namespace veldrim
