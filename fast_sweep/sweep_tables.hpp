#pragma once

// The tables of the fast sweep: what it keeps current about the working matrix,
// and why they decide every candidate.
//
// 2. The tables. With lambda(k, l) the concurrence of rows k and l (lambda(k,
//    k) = 0), R(k, j) = sum over i of M[i][j] lambda(k, i) and H(j, l) the
//    number of rows in which columns j and l differ, a legal candidate has
//      delta = R(i2,j1) - R(i2,j2) - R(i1,j1) + R(i1,j2) - 2 lambda(i1,i2)
//              + H(j1,j2) - 2.                                             (D)
//    Proof. interchangeDelta (interchange.cpp) sums over the cells of the third
//    rows i (i != i1, i2) and the other columns j (j != j1, j2):
//      delta = sum over i, j of M[i][j] (M[i1][j] - M[i2][j]) (M[i][j2] - M[i][j1]).
//    Fix a third row i and let d = M[i][j2] - M[i][j1]. Over the other columns
//    M[i][j] M[i1][j] adds up to lambda(i1, i) less its part in columns j1 and j2,
//    which legality (M[i1][j1] = 1, M[i1][j2] = 0) makes M[i][j1]; likewise the
//    M[i][j] M[i2][j] add up to lambda(i2, i) - M[i][j2] (M[i2][j1] = 0,
//    M[i2][j2] = 1). So row i contributes d (lambda(i1,i) - M[i][j1] - lambda(i2,i)
//    + M[i][j2]) = d (lambda(i1,i) - lambda(i2,i)) + d^2: for a row with
//    M[i][j1] != M[i][j2] that is (M[i][j1] - M[i][j2]) (lambda(i2,i) -
//    lambda(i1,i)) + 1, for any other row 0. Now expand
//      R(i2,j1) - R(i2,j2) = sum over i of (M[i][j1] - M[i][j2]) lambda(i2, i):
//    the term of i = i2 is 0, that of i = i1 is (1 - 0) lambda(i1,i2), the third
//    rows give (M[i][j1] - M[i][j2]) lambda(i2, i). Likewise
//      R(i1,j2) - R(i1,j1) = lambda(i1,i2) + sum over third i of
//                            (M[i][j2] - M[i][j1]) lambda(i1, i).
//    Together: 2 lambda(i1,i2) + sum over third i of (M[i][j1] - M[i][j2])
//    (lambda(i2,i) - lambda(i1,i)). The +1 of each third row that tells j1 from
//    j2 adds up to H(j1,j2) - 2, since rows i1 and i2 tell them apart too. (D)
//    follows. deltaFromTables computes it; the check in debug builds is the
//    assert in the engine's applyMove.

#include <cstdint>

#include "design/incidence_matrix.hpp"
#include "fast_sweep/bit_set.hpp"
#include "fast_sweep/draw_bytes.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// Lanes in a table row: room for every column (and every row, in the rows of
// concurrences), and a whole number of vectors of every path's width (8 of 16
// lanes, 16 of 8 lanes), so that a vector never straddles two rows. 128 lanes of
// 2 bytes make rows of 256 bytes: a row's offset is its index shifted by 8, one
// instruction in the hottest loop (see doc/performance.md for rows of 224 bytes).
inline constexpr std::int32_t kTableLanes = 128;
static_assert(kTableLanes >= kMaxColumns && kTableLanes >= kMaxRows);
static_assert(kTableLanes % kLaneCount<kWidestVectorBytes> == 0,
              "a table row is a whole number of the widest path's vectors");

// The largest entries of the tables (their bounds are derived in SweepTables
// below), at the largest shape of kMaxRows x kMaxColumns:
inline constexpr std::int32_t kMaxConcurrence = kMaxColumns;                   // lambda <= b
inline constexpr std::int32_t kMaxWeightedSum = (kMaxRows - 1) * kMaxColumns;  // R <= (v - 1) b
inline constexpr std::int32_t kMaxDistance = kMaxRows;                         // H <= v
// ... and the largest row threshold T(i2) = R(i1, j1) + 2 + 2 lambda(i1, i2) -
// R(i2, j1) of (T) (block.hpp, 3), with R(i2, j1) >= 0.
inline constexpr std::int32_t kMaxRowThreshold = kMaxWeightedSum + 2 + 2 * kMaxConcurrence;
static_assert(kMaxWeightedSum == 7400 && kMaxDistance == 75 && kMaxConcurrence == 100 &&
              kMaxRowThreshold == 7602);

// What sets the weights of zero cells apart from those of ones in cellWeight;
// see there. It must exceed the largest R plus the largest row threshold, so that
// a zero of the second row never passes a row's test, and leave a zero's weight
// R - kZeroCellShift, and the engine's intermediate -kZeroCellShift - R - H (in
// prepareBlock, block.hpp), within 16 bits; 2^14.
inline constexpr std::int32_t kZeroCellShift = 16384;
static_assert(kZeroCellShift > kMaxWeightedSum + kMaxRowThreshold,
              "a zero of the second row never passes a row's test");
static_assert(-kZeroCellShift - kMaxWeightedSum - kMaxDistance >= -32768,
              "the block's intermediates fit in 16 bits");

// What the fast sweep keeps current about the working matrix M (v rows, b
// columns), so that the change of Q of any candidate costs a few table reads
// instead of a pass over the matrix. With lambda(k, l) the concurrence of rows k
// and l for k != l, and lambda(k, k) = 0:
//   R(k, j) = sum over rows i of M[i][j] * lambda(k, i)   (the weighted column sum)
//   H(j, l) = number of rows in which columns j and l differ (the column distance)
// (D) above says why these decide every candidate.
//
// Bounds, which let every entry live in a signed 16-bit lane: lambda(k, i) <= b
// and at most v - 1 rows i count in R(k, j), so 0 <= R(k, j) <= (v - 1) b <=
// 74 * 100 = 7400; 0 <= H(j, l) <= v <= 75; lambda <= b <= 100.
struct SweepTables {
    // R(k, j) held with the cell's state:
    //   R(k, j)                     where M[k][j] is a one   (0 .. 7400)
    //   R(k, j) - kZeroCellShift    where M[k][j] is a zero  (-16384 .. -8984)
    //   0                           in the lanes from b on, like a one of weight 0
    // so that the sign marks the zeros; a row i2 tested as the second row of a
    // candidate brings R(i2, j2) exactly where a move can put its one of column
    // j2, and at most -8984, which no candidate passes, everywhere else; and a
    // change of R is the same addition whatever the cell holds. A cell that
    // changes state gains or loses kZeroCellShift.
    alignas(64) std::int16_t cellWeight[kMaxRows][kTableLanes];
    // H(j, l) for columns j, l < b; 0 in the lanes from b on. Symmetric.
    alignas(64) std::int16_t distance[kMaxColumns][kTableLanes];
    // lambda(k, l) for rows k, l < v; 0 on the diagonal and beyond v. Symmetric.
    // Rows of kTableLanes lanes like those of cellWeight, for the same reason: a
    // row's offset is its index shifted by 8. Judging a row i2 reads
    // lambda(i1, i2), and under a move each shifting row k writes its row here
    // as well as its row of weights, which is then found from the same shifted
    // index.
    alignas(64) std::int16_t concurrence[kMaxRows][kTableLanes];
    // The columns in two classes by their number of ones: class 1 the columns
    // that hold the larger number, class 0 the others (every column, when all
    // hold the same number). Interchanges keep every column sum, so a column keeps
    // its class. Each class as the ceiling of its lanes: 32767 in the lanes of the
    // class's columns, -32768 elsewhere and from b on, so that the smaller of a
    // lane and its ceiling is the lane itself in the class and -32768 outside it
    // (the class's maxima in row_bounds.hpp).
    alignas(64) std::int16_t classCeiling[2][kTableLanes];
    // Whether class 1 has columns: not where every column holds the same number
    // of ones (b divides u), where tightening takes no maxima for class 1
    // (row_bounds.hpp, 8).
    bool twoClasses;
    // rowBound[c][k], U(c, k) of (B) (row_bounds.hpp, 8): tight, it is the
    // largest cellWeight of row k over the columns of class c, zeros included,
    // which is the largest R(k, j) over the row's ones in the class where it has
    // one (a zero's weight is negative), a zero's weight, below 0, where it has
    // none, and -kZeroCellShift where the class has no column. Loose
    // (rowBoundsLoose), it may lie above that: the moves of a shape that keeps the
    // bounds leave it at least the largest R over the row's ones in the class,
    // which is all that (B) needs, since only lanes at ones can pass, and within
    // -kZeroCellShift .. kMaxWeightedSum. Lanes from v on are 0.
    alignas(64) std::int16_t rowBound[2][kTableLanes];
    // Whether rowBound may differ from the tight bounds: set by every move,
    // cleared by tightenRowBounds, which a sweep that judges rows by their
    // bounds calls before it uses them. A move on a shape that keeps the bounds
    // (kBounded for the path's vectors) leaves each of them at least the largest
    // weight at its row's ones in its class; one on a shape that does not leaves
    // them as they were,
    // which may then bound nothing until they are tightened.
    bool rowBoundsLoose;
    BitSet columnRows[kMaxColumns];  // the rows holding a one in each column
    BitSet rowColumns[kMaxRows];     // the columns holding a one in each row
    // The generator advanced over the draws of one (i1, j1) block, of one row i2's
    // columns, and of one whole i1 pass.
    RandomJump blockJump;
    RandomJump columnsJump;
    RandomJump passJump;
    // The rows' batch of followed draws (draw_bytes.hpp, 9): draw k of a batch
    // is 1 + k (b + 1) steps on.
    BatchSteps rowBatch;
};

// Fills every table from the v x b block of the matrix, with the row bounds
// tight; every entry outside the shape is 0 (-32768 in the class ceilings), so
// two tables built from the same block are equal byte for byte.
void buildSweepTables(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, SweepTables& t);

// Copies tables of the shape v x b into `to`, which holds tables of the same
// shape and column sums: built by buildSweepTables, or copied whole from such
// tables, and changed since only by moves. Only the lanes the shape's vectors
// reach are copied: every lane past them holds the same in both, since a build
// leaves every entry outside the shape at 0 but the class ceilings' at -32768,
// which no move changes, and a move writes the lanes from b on (v on, in the rows
// of concurrences and the row bounds) only with 0, and none past the vectors that
// cover b (v).
void copySweepTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b);

// The exact change of Q of the legal interchange (i1, i2, j1, j2), read from the
// tables: (D).
std::int32_t deltaFromTables(const SweepTables& t, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2);

// Whether the concurrences of row i with the other rows of the v in use are
// those that the row bit sets give, for the checks in debug builds.
bool concurrencesMatchRowSets(const SweepTables& t, std::int32_t v, std::int32_t i);

// -1 in the lanes of zeros, 0 in those of ones and in the lanes from b on: the
// sign of each lane of a row of cellWeight.
template <int W>
VELDRIM_INLINE Lanes<W> zerosOf(Lanes<W> weights) {
    return weights < Lanes<W>{};
}

}  // namespace veldrim
