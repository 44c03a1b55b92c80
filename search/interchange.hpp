#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"

namespace veldrim {

// Whether the interchange (i1, i2, j1, j2) is legal on the matrix: ones at
// (i1, j1) and (i2, j2), zeros at (i1, j2) and (i2, j1). Reads those four cells
// only; for distinct rows and distinct columns.
inline bool interchangeLegal(const IncidenceMatrix& m, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2) {
    return m.cells[i1][j1] != 0 && m.cells[i1][j2] == 0 && m.cells[i2][j1] == 0 &&
           m.cells[i2][j2] != 0;
}

// Exact change of Q that the interchange (i1, i2, j1, j2) would cause: ones at
// (i1, j1) and (i2, j2) moved to (i1, j2) and (i2, j1). Reads the matrix only; never
// reads the four crossing cells and does not check legality. For a legal
// interchange the result equals Q after the move minus Q before it.
std::int32_t interchangeDelta(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                              std::int32_t i1, std::int32_t i2, std::int32_t j1, std::int32_t j2);

// Writes the four crossing cells of the interchange: (i1, j1) <- 0, (i1, j2) <- 1,
// (i2, j1) <- 1, (i2, j2) <- 0. Checks nothing; row and column sums stay the same
// when the interchange was legal.
void applyInterchange(IncidenceMatrix& m, std::int32_t i1, std::int32_t i2, std::int32_t j1,
                      std::int32_t j2);

}  // namespace veldrim
