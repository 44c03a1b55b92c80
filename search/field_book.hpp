#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"

namespace veldrim {

// A design laid out in the field, its order drawn with the search's generator: the matrix's columns
// are the blocks and its rows the treatments; each one of the matrix is a plot. Field books number
// plots block by block, 100 * block + the plot's place in its block (101, 102, ... for block 1); a
// block holds at most kMaxRows = 75 plots, so the numbers never meet.
struct FieldPlot {
    std::int32_t plot;       // 100 * block + its place in the block, from 1
    std::int32_t block;      // the block in the field's order, from 1
    std::int32_t treatment;  // the treatment: the matrix row, from 1
    std::int32_t column;     // the matrix column the block is, from 1
};
static_assert(kMaxRows < 100, "a block's plots are numbered within a hundred");

// A whole field book, block after block and plot after plot, in fixed storage.
struct FieldBook {
    std::int32_t count;  // plots in use: the ones of the matrix
    FieldPlot plots[kMaxRows * kMaxColumns];
};

// The systematic plan of the v x b block of m (cells 0 or 1): blocks in column
// order, each block's treatments in ascending order. A plan to be randomised
// before it is used in the field.
void systematicFieldBook(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, FieldBook& book);

// The randomised plan for seed, with the project's own generator (the same plan on
// every platform): the generator starts at seed; a draw list of b gives the
// columns in the order of the field's blocks (the first draw is block 1's
// column); then, block by block in the field's order, a draw list of the block's
// size gives its plots in order, each draw the place of the next plot's treatment
// among the block's treatments in ascending order. The same set of treatments
// stands in each column's block as in the systematic plan.
void randomisedFieldBook(const IncidenceMatrix& m, std::int32_t v, std::int32_t b,
                         std::uint32_t seed, FieldBook& book);

}  // namespace veldrim
