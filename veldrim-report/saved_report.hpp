#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"

namespace veldrim::report {

// A report as a run printed it: the answers and the bound of its diss line, the
// cells, and every figure printed beside them, each with the line it stands on.
// The reader fills it; the check compares its figures with those of the cells.
// Lines are numbered from 1, as an editor numbers them, in 64 bits: a long
// search's log may pass 2^31 lines.
struct SavedReport {
    std::int32_t v;                                       // rows, from the diss line
    std::int32_t b;                                       // columns, from the diss line
    std::int32_t u;                                       // ones, from the diss line
    std::int32_t printedQStar;                            // Q* as the diss line prints it
    std::int64_t dissLine;                                // the diss line's number
    IncidenceMatrix cells;                                // the v x b cells of the row lines
    std::int64_t rowLine[kMaxRows];                       // the line of each row
    std::int32_t printedRowSum[kMaxRows];                 // each row's sum as printed
    std::int32_t printedConcurrence[kMaxRows][kMaxRows];  // (k, l) for k < l, as printed
    std::int32_t printedColumnSum[kMaxColumns];           // each column's sum as printed
    std::int32_t printedTotal;                            // the total Q as printed
    std::int64_t sumsLine;                                // the line of the column sums
    std::int64_t optimalLine;                             // the line of " OPTIMAL", or 0
    std::int64_t endLine;                                 // the line of the exit prompt
};

}  // namespace veldrim::report
