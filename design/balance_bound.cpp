#include "design/balance_bound.hpp"

#include <cassert>

#include "design/incidence_matrix.hpp"

namespace veldrim {

void computeBound(std::int32_t v, std::int32_t b, std::int32_t u, BalanceBound& bound) {
    assert(v >= 2 && b >= 1 && u >= 0 && u <= v * b);
    bound.rowFloor = u / v;
    bound.rowExtra = u % v;
    bound.colFloor = u / b;
    bound.colExtra = u % b;
    const std::int32_t pairs = pairsOf(v);
    // Balanced column sums fix the total of all concurrences: a column with c ones
    // adds one to each of the C(c, 2) row pairs that meet in it.
    const std::int32_t total = b * pairsOf(bound.colFloor) + bound.colExtra * bound.colFloor;
    bound.concurrenceFloor = total / pairs;
    bound.concurrenceExtra = total % pairs;
    bound.qStar =
        pairs * pairsOf(bound.concurrenceFloor) + bound.concurrenceExtra * bound.concurrenceFloor;
}

}  // namespace veldrim
