#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"

namespace veldrim {

// Sixteen signed 16-bit lanes, the unit of the fast sweep's table rows.
typedef std::int16_t Lanes16 __attribute__((vector_size(32)));

// Table rows hold 128 lanes, room for every column, in 8 vectors.
inline constexpr std::int32_t kVectorsPerRow = 8;

// What the fast sweep keeps current about the working matrix, so that the change
// of Q of any candidate costs a few table reads instead of a pass over the matrix.
// With lambda(k, l) the concurrence of rows k and l (0 for k = l):
//   weighted(k, j) = sum over rows i of M[i][j] * lambda(k, i)
//   distance(j, l) = number of rows in which columns j and l differ
// and for a legal interchange (i1, i2, j1, j2) the change of Q is exactly
//   weighted(i2, j1) - weighted(i2, j2) - weighted(i1, j1) + weighted(i1, j2)
//   - 2 lambda(i1, i2) + distance(j1, j2) - 2.
// Every value stays below 2^15: weighted(k, j) <= (v - 1) b = 7400.
// Lanes from b on hold 0 in every table.
struct SweepTables {
    Lanes16 weighted[kMaxRows][kVectorsPerRow];
    Lanes16 ones[kMaxRows][kVectorsPerRow];  // -1 where the cell holds a one, else 0
    Lanes16 distance[kMaxColumns][kVectorsPerRow];
    Lanes16 beyond[kVectorsPerRow];  // a large value in the lanes from b on, else 0
    std::int16_t concurrence[kMaxRows][kMaxRows + 1];
    std::uint64_t columnRows[kMaxColumns][2];  // the rows holding a one in each column
    bool current;  // false until built from the working matrix, and after each restart
};

}  // namespace veldrim
