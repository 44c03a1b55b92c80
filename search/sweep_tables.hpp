#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// Table rows hold 128 signed 16-bit lanes, room for every column.
inline constexpr std::int32_t kTableLanes = 128;

// What the fast sweep keeps current about the working matrix, so that the change
// of Q of any candidate costs a few table reads instead of a pass over the matrix.
// With lambda(k, l) the concurrence of rows k and l (0 for k = l):
//   weighted(k, j) = sum over rows i of M[i][j] * lambda(k, i)
//   distance(j, l) = number of rows in which columns j and l differ
// and for a legal interchange (i1, i2, j1, j2) the change of Q is exactly
//   weighted(i2, j1) - weighted(i2, j2) - weighted(i1, j1) + weighted(i1, j2)
//   - 2 lambda(i1, i2) + distance(j1, j2) - 2.
// Every value stays below 2^15: weighted(k, j) <= (v - 1) b = 7400.
// Lanes from b on hold 0 in every table but `beyond`.
struct SweepTables {
    alignas(64) std::int16_t weighted[kMaxRows][kTableLanes];
    alignas(64) std::int16_t ones[kMaxRows][kTableLanes];  // -1 where the cell holds a one
    alignas(64) std::int16_t distance[kMaxColumns][kTableLanes];
    alignas(64) std::int16_t beyond[kTableLanes];  // a large value in the lanes from b on
    std::int16_t concurrence[kMaxRows][kMaxRows + 1];
    std::uint64_t columnRows[kMaxColumns][2];  // the rows holding a one in each column
    std::uint64_t rowColumns[kMaxRows][2];     // the columns holding a one in each row
    // The generator advanced over the draws of one (i1, j1) block, of one row i2's
    // columns, and of one whole i1 pass.
    RandomJump blockJump;
    RandomJump columnsJump;
    RandomJump passJump;
};

}  // namespace veldrim
