#pragma once

#include <cstddef>
#include <cstdint>

#include "fast_sweep/row_bounds.hpp"
#include "fast_sweep/sweep_paths.hpp"

namespace veldrim::testing {

// The borders of the shapes, where the fast sweep's code changes: a column or
// row count at a border, and the border it stands at. The tests of the fast
// sweep against the plain one, of its tables after every sweep, of the table
// update after every move and of the search's invariants take their counts from
// these lists; a border of the code that moves (a path of another width,
// another rule for the row bounds) is moved here once, and
// BorderShapes.HoldEveryPathsBorders fails until it is.
struct BorderCount {
    std::int32_t count;
    const char* where;
};

inline constexpr BorderCount kBorderColumnCounts[] = {
    {1, "one column"},
    {8, "one 16-byte vector"},
    {9, "one past it"},
    {16, "one 32-byte vector"},
    {17, "one past it"},
    {48, "the 32-byte path's last shape without row bounds"},
    {49, "the 32-byte path's first shape with row bounds"},
    {56, "the 16-byte path's last shape without row bounds"},
    {57, "the 16-byte path's first shape with row bounds"},
    {64, "one word of a row's column set"},
    {65, "one past it"},
    {100, "the most columns"},
};

inline constexpr BorderCount kBorderRowCounts[] = {
    {2, "the fewest rows"}, {8, "one 16-byte vector of rows"},
    {9, "one past it"},     {16, "one 32-byte vector of rows"},
    {17, "one past it"},    {64, "one word of a column's row set"},
    {65, "one past it"},    {75, "the most rows"},
};

// Whether the list holds the count.
template <std::size_t N>
constexpr bool holds(const BorderCount (&list)[N], std::int32_t count) {
    for (const BorderCount& border : list) {
        if (border.count == count) return true;
    }
    return false;
}

// The first column count whose rows the path judges by their bounds.
constexpr std::int32_t firstBoundedColumns(std::int32_t vectorBytes) {
    std::int32_t b = 1;
    while (b < kMaxColumns && !boundedShape(vectorBytes, b)) ++b;
    return b;
}

}  // namespace veldrim::testing
