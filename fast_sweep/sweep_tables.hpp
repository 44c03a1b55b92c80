#pragma once

#include <cstdint>

#include "design/incidence_matrix.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// Lanes in a table row: room for every column (and every row, in the rows of
// concurrences), and a whole number of vectors of either width (8 of 16 lanes,
// 16 of 8 lanes), so that a vector never straddles two rows. 128 lanes of 2
// bytes make rows of 256 bytes: a row's offset is its index shifted by 8, one
// instruction in the hottest loop, where 224-byte rows (7 vectors of 16 lanes,
// just enough) took three.
inline constexpr std::int32_t kTableLanes = 128;
static_assert(kTableLanes >= kMaxColumns && kTableLanes >= kMaxRows && kTableLanes % 16 == 0);

// The largest entries of the tables (their bounds are derived in SweepTables
// below), at the largest shape of kMaxRows x kMaxColumns:
inline constexpr std::int32_t kMaxConcurrence = kMaxColumns;                   // lambda <= b
inline constexpr std::int32_t kMaxWeightedSum = (kMaxRows - 1) * kMaxColumns;  // R <= (v - 1) b
inline constexpr std::int32_t kMaxDistance = kMaxRows;                         // H <= v
// ... and the largest row threshold T(i2) = R(i1, j1) + 2 + 2 lambda(i1, i2) -
// R(i2, j1) of the engine (its opening comment, 3), with R(i2, j1) >= 0.
inline constexpr std::int32_t kMaxRowThreshold = kMaxWeightedSum + 2 + 2 * kMaxConcurrence;
static_assert(kMaxWeightedSum == 7400 && kMaxDistance == 75 && kMaxConcurrence == 100 &&
              kMaxRowThreshold == 7602);

// What sets the weights of zero cells apart from those of ones in cellWeight;
// see there. It must exceed the largest R plus the largest row threshold, so that
// a zero of the second row never passes a row's test, and leave a zero's weight
// R - kZeroCellShift, and the engine's intermediate -kZeroCellShift - R - H (in
// prepareBlock), within 16 bits; 2^14.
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
// The engine's opening comment derives why these decide every candidate.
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
    // index; with rows of kMaxRows + 1 lanes each took a multiplication.
    alignas(64) std::int16_t concurrence[kMaxRows][kTableLanes];
    // The columns in two classes by their number of ones: class 1 the columns
    // that hold the larger number, class 0 the others (every column, when all
    // hold the same number). -1 in the lanes of a class's columns, 0 elsewhere and
    // from b on. Interchanges keep every column sum, so a column keeps its class.
    alignas(64) std::int16_t classLanes[2][kTableLanes];
    // rowBound[c][k] is at least the largest R(k, j) over the ones of row k in the
    // columns j of class c, and at most kMaxWeightedSum; lanes from v on are 0. A
    // fresh build holds the largest weight itself (-kZeroCellShift where row k
    // has no cell in the class); a move loosens it by no more than the most its
    // weights can have risen, and tightenRowBounds makes it the largest again.
    alignas(64) std::int16_t rowBound[2][kTableLanes];
    // Whether rowBound may differ from the largest weights it bounds: set by
    // every move, cleared by tightenRowBounds, which a sweep that judges rows
    // by their bounds calls before it uses them. A move on a shape that keeps
    // the bounds (kBounded for the path's vectors) leaves each of them at least
    // the largest weight it bounds; one on a shape that does not leaves them as
    // they were, which may then bound nothing until they are tightened.
    bool rowBoundsLoose;
    std::uint64_t columnRows[kMaxColumns][2];  // the rows holding a one in each column
    std::uint64_t rowColumns[kMaxRows][2];     // the columns holding a one in each row
    // The generator advanced over the draws of one (i1, j1) block, of one row i2's
    // columns, and of one whole i1 pass.
    RandomJump blockJump;
    RandomJump columnsJump;
    RandomJump passJump;
};

// Whether rows are first judged by their bounds (the engine's opening comment,
// 8): only where a row's vectors cover 64 lanes or more (b above 48 on the AVX2
// path, above 56 on the generic one). With fewer, judging a row's bound costs
// about as much as judging the row, and the bounds are neither kept nor used.
// Measured as whole runs against the sweep without bounds: at 30 x 40 (48
// lanes) bounds made the run 1.03 times slower, at 50 x 60 and at full size
// they make it faster.
template <int W, int V>
inline constexpr bool kBounded = V* W >= 4 * 32;

// kBounded for the fewest vectors of `bytes` bytes that cover b columns.
constexpr bool boundedShape(std::int32_t bytes, std::int32_t b) {
    return (b + bytes / 2 - 1) / (bytes / 2) * bytes >= 4 * 32;
}

// Whether index k is in a two-word bit set such as columnRows[j] or rowColumns[i].
inline bool hasBit(const std::uint64_t* set, std::int32_t k) {
    return ((set[k >> 6] >> (k & 63)) & 1) != 0;
}

// The two-word bit set of the indices 0 .. n-1 (n <= 128), such as the rows in
// use of a shape.
inline void setFirstIndices(std::uint64_t* set, std::int32_t n) {
    set[0] = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    set[1] = n <= 64 ? 0 : (n >= 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - 64)) - 1);
}

// Puts index k into a two-word bit set, or takes it out.
inline void flipBit(std::uint64_t* set, std::int32_t k) {
    set[k >> 6] ^= std::uint64_t{1} << (k & 63);
}

// Fills every table from the v x b block of the matrix; every entry outside the
// shape is 0, so two tables built from the same block are equal byte for byte.
void buildSweepTables(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, SweepTables& t);

// Makes every rowBound the largest weight it bounds again, and clears
// rowBoundsLoose.
void tightenRowBounds(SweepTables& t, std::int32_t v, std::int32_t b);

// The same in vectors of W bytes, for a sweep path to inline.
template <int W>
VELDRIM_INLINE void tightenRowBoundsWith(SweepTables& t, std::int32_t v, std::int32_t b) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const Lanes<W> fill = splatLanes<W>(-kZeroCellShift);
    const Lanes<W> none{};
    for (std::int32_t k = 0; k < v; ++k) {
        Lanes<W> largest0 = fill;
        Lanes<W> largest1 = fill;
        for (std::int32_t x = 0; x * kLanes < b; ++x) {
            const Lanes<W> weights = loadLanes<W>(&t.cellWeight[k][x * kLanes]);
            const Lanes<W> in0 = loadLanes<W>(&t.classLanes[0][x * kLanes]);
            const Lanes<W> in1 = loadLanes<W>(&t.classLanes[1][x * kLanes]);
            largest0 = maxLanes<W>(largest0, in0 != none ? weights : fill);
            largest1 = maxLanes<W>(largest1, in1 != none ? weights : fill);
        }
        t.rowBound[0][k] = static_cast<std::int16_t>(largestLane(largest0));
        t.rowBound[1][k] = static_cast<std::int16_t>(largestLane(largest1));
    }
    t.rowBoundsLoose = false;
}

// Copies the part of the tables that the shape v x b uses.
void copySweepTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b);

// The exact change of Q of the legal interchange (i1, i2, j1, j2), read from the
// tables: R(i2,j1) - R(i2,j2) - R(i1,j1) + R(i1,j2) - 2 lambda(i1,i2) + H(j1,j2) - 2.
std::int32_t deltaFromTables(const SweepTables& t, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2);

// Names the width of the vectors, in bytes, in the table update's overloads.
template <int Bytes>
struct WithVectors {};

// Brings every table up to date with the legal interchange (i1, i2, j1, j2), which
// the caller applies to the matrix itself: afterwards the tables equal those that
// buildSweepTables makes from the matrix after the move, but for rowBound, which
// may then lie above the largest weights it bounds, and which a shape without
// bounds leaves as it was; either way rowBoundsLoose is set. One overload for each
// built path, with that path's vectors and compiled for its extensions; the path
// of those vectors calls it.
#define VELDRIM_DECLARE_TABLE_MOVE(name, bytes, features, attribute)                           \
    void moveInSweepTables(WithVectors<bytes>, SweepTables& t, std::int32_t v, std::int32_t b, \
                           std::int32_t i1, std::int32_t i2, std::int32_t j1, std::int32_t j2);
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DECLARE_TABLE_MOVE)
#undef VELDRIM_DECLARE_TABLE_MOVE

}  // namespace veldrim
