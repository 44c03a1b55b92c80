#pragma once

#include <cstdint>
#include <cstdio>

#include "veldrim-report/design_figures.hpp"

namespace veldrim::report {

// The forms in which other tools read a design. Rows are the treatments and
// columns the blocks, both numbered from 1. The CSV forms follow RFC 4180: a
// header line, fields parted by commas, every line ended by CRLF.

// One line per column: its rows in ascending order, parted by blanks (an empty
// line for a column without ones).
void writeBlocks(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b);

// "block,plot,treatment", then one line per one of the matrix: the column, the
// one's place among the ones of its column (from 1, down the rows), and the row.
void writeFieldBook(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b);

// "block1,...,blockB", then v lines of b cells, 0 or 1.
void writeIncidence(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b);

// "treatment1,...,treatmentV", then v lines of v concurrences; on the diagonal
// each row's replication.
void writeConcurrence(std::FILE* out, const DesignFigures& figures, std::int32_t v);

// One JSON object: v, b, u, Q, Q*, whether " OPTIMAL" is due, the kind of design,
// the replications, the block sizes, the concurrences counted by value, and the
// blocks, the field book, the incidence matrix and the concurrence matrix as the
// forms above hold them.
void writeJson(std::FILE* out, const IncidenceMatrix& cells, const DesignFigures& figures,
               std::int32_t v, std::int32_t b, std::int32_t u);

}  // namespace veldrim::report
