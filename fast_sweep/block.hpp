#pragma once

// A block (i1, j1) of the fast sweep and the test of one of its rows: every
// candidate of a row judged at once, in vectors.
//
// 3. The row threshold. Rearranged, (D) < 0 reads
//      A(j2) - R(i2, j2) < T(i2),  with
//      A(j2) = R(i1, j2) + H(j1, j2)                       (the block value)
//      T(i2) = R(i1, j1) + 2 + 2 lambda(i1, i2) - R(i2, j1)  (the row threshold)
//    A(j2) depends on the block and the column, not on the row i2; T(i2) on the
//    block and the row, not on the column j2. So a block's values A are worked
//    out once, and a row is judged by one maximum over its columns:
//      row i2 of block (i1, j1) holds an improving candidate  <=>
//      max over j2 of (cellWeight(i2, j2) - A'(j2)) > L(i2),               (T)
//    with the row limit
//      L(i2) = -T(i2) = cellWeight(i2, j1) - theta - 2 lambda(i1, i2),     (L)
//      theta = R(i1, j1) + 2 - kZeroCellShift          (the block's own part)
//    where cellWeight is the table (R(i2, j2) at a one, R - kZeroCellShift at a
//    zero, 0 from b on; sweep_tables.hpp), row i2 holds a zero at j1, and
//    A'(j2) is A(j2) where M[i1][j2] = 0 and kNever (below) where M[i1][j2] = 1
//    or j2 >= b. (In the code, W is the width of a vector in bytes and V the
//    number of vectors of that width that cover the b columns, the fewest.) The
//    legality tests map onto the terms: M[i1][j1] = 1 is the block's own test;
//    M[i2][j1] = 0 picks the rows (a row with a one there, i1 among them, is
//    never judged); M[i1][j2] = 0 and j2 != j1 (M[i1][j1] is a one) are
//    A' < kNever; M[i2][j2] = 1 is cellWeight(i2, j2) >= 0. A legal lane holds
//    exactly cellWeight(i2, j2) - A(j2), the negated left side of the first
//    inequality; the block keeps -A', so that each lane is one addition, which
//    SSE2, NEON and AVX2 all take with the row straight from memory. Bounds, from the largest shape
//    (sweep_tables.hpp): R <= kMaxWeightedSum = 7400, H <= kMaxDistance = 75,
//    lambda <= kMaxConcurrence = 100, so 0 <= A <= 7475 and T <= kMaxRowThreshold
//    = 7400 + 2 + 2 * 100 = 7602. A legal lane holds at most 7400. Every other
//    lane holds at most -min(kZeroCellShift - 7400, kNever - 7400) = -8600 <
//    -7602, so it never passes; and no lane holds less than -(kNever +
//    kZeroCellShift) = -32384, so no 16-bit sum overflows. The static_asserts
//    beside kNever and kZeroCellShift check these from the named maxima.

#include <cstdint>

#include "fast_sweep/bit_set.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/sweep_tables.hpp"

namespace veldrim {

// Stands in the block value for the candidates that can never improve (a one in
// row i1, and the lanes from b on). By 3 it must be at least 7602 + 7400 =
// 15002, so that it fails against the largest threshold even with the largest R
// of the second row, and at most 32768 - 16384 = 16384, so that a zero's weight
// added to -kNever stays above -32768: any value between will do.
inline constexpr std::int32_t kNever = 16000;
static_assert(kNever >= kMaxRowThreshold + kMaxWeightedSum,
              "a lane with a one in row i1 never passes, whatever the second row's weight");
static_assert(-kNever - kZeroCellShift >= -32768, "a zero's weight plus -kNever fits in 16 bits");
static_assert(-kNever < -(kMaxWeightedSum + kMaxDistance) && -kNever >= -kZeroCellShift,
              "-kNever lies below -A at a zero of row i1 and at or above value at a one "
              "(prepareBlock)");
static_assert(kMaxWeightedSum <= 32767 && -kMaxWeightedSum - kMaxDistance >= -32768,
              "a legal lane, W - A with W <= R and A <= R + H, fits in 16 bits");

// The block (i1, j1), in V vectors of W bytes: what (T) and (L) take from it.
template <int W, int V>
struct Block {
    Lanes<W> negatedValue[V];  // -A'(j2) for each column j2
    std::int32_t theta;        // theta of (L): R(i1, j1) + 2 - kZeroCellShift
};

// The block (i1, j1) of the tables as they stand; M[i1][j1] is a one.
template <int W, int V>
VELDRIM_INLINE void prepareBlock(const SweepTables& t, std::int32_t i1, std::int32_t j1,
                                 Block<W, V>& block) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const Lanes<W> never = splatLanes<W>(-kNever);
    const Lanes<W> shift = splatLanes<W>(-kZeroCellShift);
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 0; x < V; ++x) {
        const Lanes<W> weights = loadLanes<W>(&t.cellWeight[i1][x * kLanes]);
        // At a zero of row i1 the weight is R(i1, j2) - kZeroCellShift, and value is
        // -(R + H) = -A, from -7475 to 0. At a one it is -(kZeroCellShift + R + H),
        // from -16384 down to -(16384 + 7400 + 75) = -23859; in the lanes from b
        // on (weight and H 0), -kZeroCellShift. All within 16 bits.
        const Lanes<W> value = shift - weights - loadLanes<W>(&t.distance[j1][x * kLanes]);
        // -A' is value at a zero of row i1 and -kNever at a one and from b on:
        // the larger of value and -kNever, since -kNever lies below every
        // zero's value (-7475 at the least) and at or above every other lane's
        // (-kZeroCellShift at the most). One maximum, where a select on the
        // zeros (a negative weight) took a comparison and a blend, and on SSE2,
        // which has no blend, three logical operations besides.
        block.negatedValue[x] = maxLanes<W>(value, never);
    }
    block.theta = t.cellWeight[i1][j1] + 2 - kZeroCellShift;
}

// The row limit (L) from row i2's weight at j1 (a zero's), lambda(i1, i2) and the
// block's theta: for one row as scalars, or for a vector of rows lane by lane.
// Within 16 bits for every row with a zero at j1: R(i2, j1) - R(i1, j1) - 2 -
// 2 lambda lies within -7402 - 2 lambda .. 7398 - 2 lambda, and so within
// -7602 .. 7398.
template <typename T>
VELDRIM_INLINE T rowLimitOf(T weightAtJ1, T lambda, T theta) {
    return weightAtJ1 - theta - lambda - lambda;
}

// (L) for row i2 of the block (i1, j1).
template <int W, int V>
VELDRIM_INLINE std::int32_t rowLimit(const SweepTables& t, const Block<W, V>& block,
                                     std::int32_t i1, std::int32_t i2, std::int32_t j1) {
    return rowLimitOf<std::int32_t>(t.cellWeight[i2][j1], t.concurrence[i1][i2], block.theta);
}

// -1 in the lanes of the row's improving columns, 0 elsewhere: (T) lane by lane,
// in vector x of the row.
template <int W, int V>
VELDRIM_INLINE Lanes<W> improvingLanes(const SweepTables& t, const Block<W, V>& block,
                                       std::int32_t i2, std::int32_t x, Lanes<W> limit) {
    return loadLanes<W>(&t.cellWeight[i2][x * kLaneCount<W>]) + block.negatedValue[x] > limit;
}

// The left side of (T) in every lane: the row's largest candidate value, lane
// by lane over the vectors.
template <int W, int V>
VELDRIM_INLINE Lanes<W> rowMaximum(const SweepTables& t, const Block<W, V>& block,
                                   std::int32_t i2) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int16_t* weights = t.cellWeight[i2];
    Lanes<W> largest = loadLanes<W>(weights) + block.negatedValue[0];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 1; x < V; ++x) {
        largest = maxLanes<W>(largest, loadLanes<W>(&weights[x * kLanes]) + block.negatedValue[x]);
    }
    return largest;
}

// Whether row i2, which holds a zero at j1, holds an improving candidate of the
// block: (T).
template <int W, int V>
VELDRIM_INLINE bool rowImproves(const SweepTables& t, const Block<W, V>& block, std::int32_t i1,
                                std::int32_t i2, std::int32_t j1) {
    const Lanes<W> limit = splatLanes<W>(rowLimit<W, V>(t, block, i1, i2, j1));
    return anyLane(rowMaximum<W, V>(t, block, i2) > limit);
}

// Whether any row of `among` that holds a zero at j1 holds an improving
// candidate of the block, for the shapes that judge rows without their bounds
// (kBounded, row_bounds.hpp): the rows' verdicts are gathered in one vector and
// tested once.
template <int W, int V>
VELDRIM_INLINE bool anyRowImproves(const SweepTables& t, const Block<W, V>& block,
                                   const BitSet& among, std::int32_t i1, std::int32_t j1) {
    // (L) with the row's two reads from pointers set once for the block (see
    // doc/performance.md).
    const std::int16_t* weightsAtJ1 = &t.cellWeight[0][j1];
    const std::int16_t* lambda1 = t.concurrence[i1];
    Lanes<W> any = {};
    // The rows with a zero at j1, word by word, each word made where it is
    // walked: made first as a set, they cost the sweep at 30 x 40 2 % more
    // instructions.
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t half = 0; half < 2; ++half) {
        const WordMembers judged(among.word[half] & ~t.columnRows[j1].word[half], half * 64);
        for (const std::int32_t i2 : judged) {
            const Lanes<W> limit = splatLanes<W>(
                rowLimitOf<std::int32_t>(weightsAtJ1[i2 * kTableLanes], lambda1[i2], block.theta));
            any |= rowMaximum<W, V>(t, block, i2) > limit;
        }
    }
    return anyLane(any);
}

// The rows of `among` that hold a zero at j1 and an improving candidate of the
// block, each judged by (T), gathered without a branch.
template <int W, int V>
VELDRIM_INLINE BitSet improvingRowsAmong(const SweepTables& t, const Block<W, V>& block,
                                         const BitSet& among, std::int32_t i1, std::int32_t j1) {
    BitSet found{{0, 0}};
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t half = 0; half < 2; ++half) {
        const WordMembers judged(among.word[half] & ~t.columnRows[j1].word[half], half * 64);
        for (const std::int32_t i2 : judged) {
            found.word[half] |= static_cast<std::uint64_t>(rowImproves<W, V>(t, block, i1, i2, j1))
                                << (i2 & 63);
        }
    }
    return found;
}

// Whether any row of the block holds an improving candidate: anyRowImproves
// over all v rows.
template <int W, int V>
VELDRIM_INLINE bool blockImproves(const SweepTables& t, const Block<W, V>& block, std::int32_t v,
                                  std::int32_t i1, std::int32_t j1) {
    return anyRowImproves<W, V>(t, block, firstIndices(v), i1, j1);
}

}  // namespace veldrim
