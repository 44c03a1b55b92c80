#pragma once

#include <cstdint>
#include <cstdio>

#include "veldrim-report/design_figures.hpp"

namespace veldrim::report {

// What a design is, against the bound.
enum class DesignKind {
    balanced,     // a balanced incomplete block design: replications, block sizes and
                  // concurrences each all equal, and blocks of 2 to v - 1 rows
    meetsBound,   // Q equals Q*, but it is not such a design
    missesBound,  // Q is above Q*
};

// The concurrences that a matrix meeting Q* holds: concurrenceFloor, and one more
// only where some pairs are at it (concurrenceExtra > 0); where the bound needs
// every concurrence equal, lowest and highest are the same value.
struct BoundValues {
    std::int32_t lowest;
    std::int32_t highest;
};
BoundValues boundValues(const BalanceBound& bound);

// The kind of the v x b design whose figures are given.
DesignKind kindOf(const DesignFigures& figures, std::int32_t v, std::int32_t b);

// How often each value occurs among count values, and their range.
struct ValueCounts {
    std::int32_t times[kMaxColumns + 1];  // times[x]: how many of the values are x
    std::int32_t smallest;                // the least value, when count > 0
    std::int32_t largest;                 // the greatest value, when count > 0
};

// Counts the given values, each from 0 to kMaxColumns.
void countValues(const std::int32_t* values, std::int32_t count, ValueCounts& counts);

// Counts the concurrences of all v(v - 1)/2 pairs of rows.
void countConcurrences(const DesignFigures& figures, std::int32_t v, ValueCounts& counts);

// The three distributions that say what a design is.
struct DesignCounts {
    ValueCounts rows;     // the replications: the row sums
    ValueCounts columns;  // the block sizes: the column sums
    ValueCounts pairs;    // the concurrences of the pairs of rows
};

// Counts the row sums, column sums and concurrences of the v x b design.
void countDesign(const DesignFigures& figures, std::int32_t v, std::int32_t b,
                 DesignCounts& counts);

// Writes the design in plain words, at most 100 characters a line: v, b and u;
// the replications of the rows and the sizes of the blocks (columns), smallest to
// largest with how many have each; the concurrences likewise, by pairs of rows; Q
// against Q*; and one sentence saying what kind of design it is, which condition
// fails when it is not balanced, and by how much it misses the bound.
void writeSummary(std::FILE* out, const DesignFigures& figures, std::int32_t v, std::int32_t b,
                  std::int32_t u);

}  // namespace veldrim::report
