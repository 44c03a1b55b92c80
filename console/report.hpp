#pragma once

#include <cstdint>
#include <cstdio>

#include "design/incidence_matrix.hpp"

namespace veldrim {

// Writes the final report of the v x b block: each row's cells, its sum and its
// concurrences with the later rows; then the column sums and the total Q, computed
// afresh from the matrix.
void printReport(std::FILE* out, const IncidenceMatrix& m, std::int32_t v, std::int32_t b);

}  // namespace veldrim
