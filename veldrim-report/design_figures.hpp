#pragma once

#include <cstdint>

#include "design/balance_bound.hpp"
#include "design/incidence_matrix.hpp"

namespace veldrim::report {

// Every figure of a design, from its cells alone.
struct DesignFigures {
    std::int32_t rowSum[kMaxRows];                 // each row's ones: its replication
    std::int32_t columnSum[kMaxColumns];           // each column's ones: its block size
    std::int32_t concurrence[kMaxRows][kMaxRows];  // (k, l): the columns rows k and l share;
                                                   // (k, k) is row k's sum
    std::int32_t ones;                             // all the ones
    std::int32_t Q;                                // the sum over row pairs of C(concurrence, 2)
    BalanceBound bound;                            // computeBound for v, b and the given u
};

// Fills every figure of the v x b block of cells, and the bound for (v, b, u).
// Needs 2 <= v <= kMaxRows, 1 <= b <= kMaxColumns and 0 <= u <= v*b.
void computeFigures(const IncidenceMatrix& cells, std::int32_t v, std::int32_t b, std::int32_t u,
                    DesignFigures& figures);

}  // namespace veldrim::report
