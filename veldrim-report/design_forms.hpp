#pragma once

#include <cstdint>
#include <cstdio>

#include "search/field_book.hpp"
#include "veldrim-report/design_figures.hpp"

namespace veldrim::report {

// The forms in which other tools read a design. Rows are the treatments and
// columns the blocks, both numbered from 1. The CSV forms follow RFC 4180: a
// header line, fields parted by commas, every line ended by CRLF.

// The field book that the forms write: the systematic plan, or the randomised
// one of a seed.
struct FieldPlan {
    bool randomised;     // drawn from seed (--randomise); else the systematic plan
    std::uint32_t seed;  // the seed it was drawn from, when randomised
    std::int32_t b;      // the blocks: the matrix's columns
    FieldBook book;      // the plots, block after block in the field's order
};

// Makes the plan of the v x b cells: randomisedFieldBook of seed when randomised,
// else systematicFieldBook.
void makeFieldPlan(const IncidenceMatrix& cells, std::int32_t v, std::int32_t b, bool randomised,
                   std::uint32_t seed, FieldPlan& plan);

// One line per block, in the plan's order: its treatments in the order of its
// plots, parted by blanks (an empty line for a block without plots). Of the
// systematic plan: a line per column, its rows ascending. A randomised plan's
// lines follow a line "# randomised from seed SEED: ...", which the usual
// readers of tables of numbers pass over as a comment.
void writeBlocks(std::FILE* out, const FieldPlan& plan);

// The systematic plan: "block,plot,treatment", then one line per one of the
// matrix: the column, the one's place among the ones of its column (from 1, down
// the rows), and the row. A randomised plan: "block,plot,treatment,column,seed",
// then a line per plot in the field's order: its block in the field's order, its
// number (101, 102, ... in block 1), its treatment, the matrix column the block
// is, and the seed, the same on every line.
void writeFieldBook(std::FILE* out, const FieldPlan& plan);

// "block1,...,blockB", then v lines of b cells, 0 or 1.
void writeIncidence(std::FILE* out, const IncidenceMatrix& cells, std::int32_t v, std::int32_t b);

// "treatment1,...,treatmentV", then v lines of v concurrences; on the diagonal
// each row's replication.
void writeConcurrence(std::FILE* out, const DesignFigures& figures, std::int32_t v);

// One JSON object: v, b, u, Q, Q*, whether " OPTIMAL" is due, the kind of design,
// the replications, the block sizes, the concurrences counted by value, and the
// blocks (the matrix's columns, rows ascending), the field book, the incidence
// matrix and the concurrence matrix as the forms above hold them. A randomised
// field book's entries also hold the column, and "fieldBookSeed" before it
// records the seed.
void writeJson(std::FILE* out, const IncidenceMatrix& cells, const DesignFigures& figures,
               const FieldPlan& plan, std::int32_t v, std::int32_t b, std::int32_t u);

}  // namespace veldrim::report
