#pragma once

#include <cstdint>
#include <string>

#include "fast_sweep/row_bounds.hpp"
#include "fast_sweep/sweep_tables.hpp"

namespace veldrim::testing {

// The first entry in which the kept tables `a` for the v x b shape differ from
// the fresh build `b`, named with its table and indices; empty when they agree.
// The row bounds agree when they are tight and equal, or loose and, where the
// moves keep them (`boundsKept`), at least the largest weight they bound.
inline std::string firstTableDifference(const SweepTables& a, const SweepTables& b, std::int32_t v,
                                        std::int32_t columns, bool boundsKept) {
    const auto entries = [](const char* table, const std::int16_t* x, const std::int16_t* y,
                            std::int32_t row) -> std::string {
        for (std::int32_t l = 0; l < kTableLanes; ++l) {
            if (x[l] != y[l]) {
                return std::string(table) + "[" + std::to_string(row) + "][" + std::to_string(l) +
                       "] " + std::to_string(x[l]) + " against " + std::to_string(y[l]);
            }
        }
        return "";
    };
    const auto words = [](const char* table, const BitSet& x, const BitSet& y,
                          std::int32_t row) -> std::string {
        if (x.word[0] == y.word[0] && x.word[1] == y.word[1]) return "";
        return std::string(table) + "[" + std::to_string(row) + "]";
    };
    for (std::int32_t k = 0; k < v; ++k) {
        std::string d = entries("cellWeight", a.cellWeight[k], b.cellWeight[k], k);
        if (d.empty()) d = entries("concurrence", a.concurrence[k], b.concurrence[k], k);
        if (d.empty()) d = words("rowColumns", a.rowColumns[k], b.rowColumns[k], k);
        if (!d.empty()) return d;
    }
    for (std::int32_t c = 0; c < 2; ++c) {
        std::string d = entries("classCeiling", a.classCeiling[c], b.classCeiling[c], c);
        if (!d.empty()) return d;
        // A kept row bound may lie above the largest weight it bounds, once moves
        // have loosened it, but never below the largest weight at the row's ones
        // in the class (a tight bound of 0 or more), nor outside the weights there
        // can be; tightened, it is the largest weight itself. Where the row has no
        // one in the class (a tight bound below 0) no lane it bounds can pass, and
        // the weights of its zeros may rise past it. Where the moves do not keep
        // the bounds, a loose bound says nothing.
        for (std::int32_t k = 0; k < kTableLanes && (boundsKept || !a.rowBoundsLoose); ++k) {
            const std::int32_t kept = a.rowBound[c][k];
            const std::int32_t largest = b.rowBound[c][k];
            const bool holds = a.rowBoundsLoose && k < v
                                   ? (largest < 0 || kept >= largest) && kept >= -kZeroCellShift &&
                                         kept <= kMaxWeightedSum
                                   : kept == largest;
            if (!holds) {
                return "rowBound[" + std::to_string(c) + "][" + std::to_string(k) + "] " +
                       std::to_string(kept) + " against the largest weight " +
                       std::to_string(largest) + (a.rowBoundsLoose ? " (loose)" : "");
            }
        }
    }
    for (std::int32_t j = 0; j < columns; ++j) {
        std::string d = entries("distance", a.distance[j], b.distance[j], j);
        if (d.empty()) d = words("columnRows", a.columnRows[j], b.columnRows[j], j);
        if (!d.empty()) return d;
    }
    const auto sameJump = [](RandomJump x, RandomJump y) {
        return x.multiplier == y.multiplier && x.increment == y.increment;
    };
    if (!sameJump(a.blockJump, b.blockJump)) return "blockJump";
    if (!sameJump(a.columnsJump, b.columnsJump)) return "columnsJump";
    if (!sameJump(a.passJump, b.passJump)) return "passJump";
    return "";
}

}  // namespace veldrim::testing
