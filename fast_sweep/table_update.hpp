#pragma once

#include <cstdint>

#include "fast_sweep/sweep_paths.hpp"
#include "fast_sweep/sweep_tables.hpp"

namespace veldrim {

// Brings every table up to date with the legal interchange (i1, i2, j1, j2), which
// the caller applies to the matrix itself (table_update.cpp derives each rule,
// 7). Afterwards the tables equal those that buildSweepTables makes from the
// matrix after the move, but for rowBound, which is loose (row_bounds.hpp): at
// least the largest weights it bounds where the shape keeps the bounds for the
// path's vectors, as it was elsewhere. One overload for each built path, with
// that path's vectors and compiled for its extensions; that path's sweep calls
// it.
#define VELDRIM_DECLARE_TABLE_MOVE(name, bytes, features, attribute)                          \
    void moveInSweepTables(OnPath<SweepPath::name>, SweepTables& t, std::int32_t v,           \
                           std::int32_t b, std::int32_t i1, std::int32_t i2, std::int32_t j1, \
                           std::int32_t j2);
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DECLARE_TABLE_MOVE)
#undef VELDRIM_DECLARE_TABLE_MOVE

}  // namespace veldrim
