// The table update of the fast sweep: what changes under a move, and why each
// change is exact.
//
// 7. Under a move. Only rows i1 and i2 change, in columns j1 and j2: M'[i1] -
//    M[i1] is -1 at j1 and +1 at j2, M'[i2] - M[i2] the opposite. Concurrences: for a third row k,
//    lambda'(k, i1) = lambda(k, i1) - M[k][j1] + M[k][j2] = lambda(k, i1) + e(k), with e(k) =
//    M[k][j2] - M[k][j1], and likewise lambda'(k, i2) = lambda(k, i2) - e(k); lambda(i1, i2) stays,
//    since the pair shares neither column before or after; no other pair
//    changes. A row k shifts when e(k) != 0, rising for +1, falling for -1.
//    With c = M'[i1] - M'[i2] and S = sum over shifting k of e(k) M[k]:
//      R(k, .) of a third row gains e(k) c, and also lambda(k, i2) -
//        lambda(k, i1) at j1 and the opposite at j2. Proof: in R(k, j) = sum
//        over i of M[i][j] lambda(k, i) only the terms i = i1, i2 change (for a
//        third i neither factor does, and lambda(k, k) = 0); the term of i1
//        changes by lambda(k, i1) (M'[i1][j] - M[i1][j]) + e(k) M'[i1][j], that
//        of i2 by lambda(k, i2) (M'[i2][j] - M[i2][j]) - e(k) M'[i2][j].
//      R(i1, .) gains S, and lambda(i1, i2) at j1, loses it at j2. Proof: in
//        R(i1, j) each third i adds M[i][j] e(i), and the term of i2 changes by
//        lambda(i1, i2) (M'[i2][j] - M[i2][j]).
//      R(i2, .) loses S, and lambda(i1, i2) at j1, gains it at j2 (the same with
//        the roles of i1 and i2 swapped, -e for e).
//      H(j1, j) gains 2 c(j) for j != j1, j2 (H). Proof: only rows i1 and i2 change
//        in column j1 and neither changes in column j; row i1 goes from telling
//        1 from m = M[i1][j] to telling 0 from m, a change of |0 - m| - |1 - m| =
//        2m - 1, row i2 by |1 - m'| - |0 - m'| = 1 - 2m' with m' = M[i2][j]; the
//        sum is 2 (m - m') = 2 c(j).
//      H(j2, j) loses 2 c(j), the same with the columns' changes reversed.
//      H(j1, j2) stays: both rows tell the two columns apart before and after.
//    The table holds R up to a constant for each state of a cell, so each of
//    these changes is one addition whatever the cells hold, and a cell that
//    changes state adds or takes away that constant. The third rows fall into
//    three sets by their cells in j1 and j2, which the move leaves as they are:
//    rising (0, 1), falling (1, 0), and those that keep their concurrences; e
//    is fixed within a set, so each set is one loop without tests. S needs no
//    pass over the shifting rows: with n(j) the number of ones in column j and
//    n = n(j2) - n(j1), before the move
//      S(j) = (n + H(j1, j) - H(j2, j)) / 2 + M[i1][j] - M[i2][j].          (S)
//    Proof. Rows with e(k) = 0 add nothing, so S(j) is the sum over third rows
//    k of (M[k][j2] - M[k][j1]) M[k][j]. Over all rows this sum is
//    C(j2, j) - C(j1, j), with C(j, l) the number of rows holding a one in both
//    columns; since H(j, l) = n(j) + n(l) - 2 C(j, l), that is
//    (n + H(j1, j) - H(j2, j)) / 2 (also for j = j1 and j = j2, as H(j, j) = 0
//    and C(j, j) = n(j)), and the numerator is even. Row i1 adds (0 - 1)
//    M[i1][j] to it and row i2 adds (1 - 0) M[i2][j]; taking them away gives
//    the formula. And n is the number of rising rows less the falling ones:
//    rows i1 and i2 each hold one one in the pair of columns. Every update adds
//    the exact difference of integers, and every intermediate stays within 16
//    bits (the ranges are given where the update computes them); the tests
//    compare the tables with a fresh build after every move and after every
//    sweep, on every path the build holds and the processor runs, at the border
//    shapes of rows, columns and density and at shapes that keep the row bounds.
//
//    The update runs in phases, each a function below with what it needs and
//    what it leaves: the third rows sorted by e (sortThirdRows); rows i1 and i2
//    and the distances of j1 and j2 (movePairRows); the row bounds, which read
//    the concurrences before any changes (loosenRowBounds, row_bounds.hpp, 8);
//    the third rows (shiftRows, keepRows); the bit sets (flipCells); and the
//    distances of the other columns to j1 and j2 (mirrorDistances).

#include "fast_sweep/table_update.hpp"

#include <cassert>

#include "fast_sweep/bit_set.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/row_bounds.hpp"

namespace veldrim {

namespace {

// 0, 1, 2, ... in the lanes of a table row, to pick lanes by their column.
struct LaneColumns {
    alignas(64) std::int16_t column[kTableLanes];
    constexpr LaneColumns() : column{} {
        for (std::int32_t j = 0; j < kTableLanes; ++j) column[j] = static_cast<std::int16_t>(j);
    }
};
inline constexpr LaneColumns kLaneColumns{};

// The third rows k of a move by their cells in columns j1 and j2, which the
// move leaves as they are (7).
struct ThirdRows {
    BitSet rising;   // e(k) = +1: a one in j2, a zero in j1
    BitSet falling;  // e(k) = -1: a one in j1, a zero in j2
    BitSet keeping;  // e(k) = 0: the same cell in j1 and j2
};

// Needs: the bit sets before the move. Leaves the tables as they are.
VELDRIM_INLINE ThirdRows sortThirdRows(const SweepTables& t, std::int32_t v, std::int32_t i1,
                                       std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    const BitSet third = withoutBit(withoutBit(firstIndices(v), i1), i2);
    const BitSet& in1 = t.columnRows[j1];
    const BitSet& in2 = t.columnRows[j2];
    return ThirdRows{in2 & ~in1 & third, in1 & ~in2 & third, ~(in1 ^ in2) & third};
}

// Rows i1 and i2 of the weights and the distance rows of j1 and j2, in one pass
// over their V vectors of W bytes; n is the number of rising rows less the
// falling ones. Needs: every table as before the move. Leaves: those four rows
// as after the move, but for the lanes j1 and j2 of the distance rows of the
// other columns (mirrorDistances), and in `change` the change vector c =
// M'[i1] - M'[i2] for the third rows; every other table as it was.
template <int W, int V>
VELDRIM_INLINE void movePairRows(SweepTables& t, std::int32_t b, std::int32_t i1, std::int32_t i2,
                                 std::int32_t j1, std::int32_t j2, std::int32_t n,
                                 Lanes<W>* change) {
    // at1, at2: -1 in the lane j1, j2. Before the move M[i1] - M[i2] is +1 at j1
    // and -1 at j2; after it the opposite, and the same as before everywhere
    // else, so c is M[i1] - M[i2] negated in those two lanes. With M = 1 + zeros
    // lane by lane, M[i1] - M[i2] = zeros1 - zeros2; lanes from b on give 0.
    //
    // S by (S), from the distances before the move. R(i1, .) gains S and
    // R(i2, .) loses it (lanes from b on are kept at 0: S holds n / 2 there,
    // which means nothing). The pair's own part: R(i1, j1) and R(i2, j2) gain
    // lambda(i1, i2) (row i2 left j2 and entered j1), R(i1, j2) and R(i2, j1)
    // lose it. And the four cells change state: (i1, j1) and (i2, j2) become
    // zeros and lose kZeroCellShift, (i1, j2) and (i2, j1) become ones and gain
    // it.
    //
    // By (H), the distance of j1 to a third column j moves by 2 c(j), and j2's
    // by -2 c(j). H(j1, j1), H(j2, j2) and H(j1, j2) stay: the pair's lanes are
    // left out.
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int32_t lambda12 = t.concurrence[i1][i2];
    std::int16_t* w1 = t.cellWeight[i1];
    std::int16_t* w2 = t.cellWeight[i2];
    std::int16_t* d1 = t.distance[j1];
    std::int16_t* d2 = t.distance[j2];
    const Lanes<W> intoZero = splatLanes<W>(lambda12 - kZeroCellShift);
    const Lanes<W> intoOne = splatLanes<W>(kZeroCellShift - lambda12);
    const Lanes<W> counts = splatLanes<W>(n);
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 0; x < V; ++x) {
        const Lanes<W> column = loadLanes<W>(&kLaneColumns.column[x * kLanes]);
        const Lanes<W> at1 = column == splatLanes<W>(j1);
        const Lanes<W> at2 = column == splatLanes<W>(j2);
        const Lanes<W> inUse = column < splatLanes<W>(b);
        const Lanes<W> pair = at1 | at2;
        const Lanes<W> weights1 = loadLanes<W>(&w1[x * kLanes]);
        const Lanes<W> weights2 = loadLanes<W>(&w2[x * kLanes]);
        const Lanes<W> distance1 = loadLanes<W>(&d1[x * kLanes]);
        const Lanes<W> distance2 = loadLanes<W>(&d2[x * kLanes]);
        const Lanes<W> before = zerosOf<W>(weights1) - zerosOf<W>(weights2);
        change[x] = (before ^ pair) - pair;
        // 16-bit ranges: counts + H - H lies within -148 .. 148 (|n| <= v - 2 = 73,
        // H <= 75), and S itself within -73 .. 73, as it sums e(k) over at most
        // v - 2 shifting rows. A weight (-16384 .. 7400) plus S and the pair's
        // lambda(i1, i2) +- kZeroCellShift never passes 16384 + 7400 + 73 + 100 =
        // 23957 in size along the way, and ends as the entry of the new matrix.
        const Lanes<W> sum = (((counts + distance1 - distance2) >> 1) + before) & inUse;
        storeLanes<W>(&w1[x * kLanes], weights1 + sum + (at1 & intoZero) + (at2 & intoOne));
        storeLanes<W>(&w2[x * kLanes], weights2 - sum + (at1 & intoOne) + (at2 & intoZero));
        // H moves by 2 c, with c in -1 .. 1, and stays within 0 .. 75.
        const Lanes<W> distanceChange = (change[x] + change[x]) & ~pair;
        storeLanes<W>(&d1[x * kLanes], distance1 + distanceChange);
        storeLanes<W>(&d2[x * kLanes], distance2 - distanceChange);
    }
}

// The shifting rows k with e(k) = E (+1 rising, -1 falling), each in one go:
// R(k, .) gains E c in every lane, R(k, j1) also gains d = lambda(k, i2) -
// lambda(k, i1) and R(k, j2) loses it, and the concurrences shift. Needs: the
// change vector c of movePairRows, the bounds already loosened (they read the
// concurrences this changes).
template <int W, int V, int E>
VELDRIM_INLINE void shiftRows(SweepTables& t, const BitSet& rows, std::int32_t i1, std::int32_t i2,
                              std::int32_t j1, std::int32_t j2, const Lanes<W>* change) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    std::int16_t* lambda1 = t.concurrence[i1];
    std::int16_t* lambda2 = t.concurrence[i2];
    VELDRIM_UNROLL_FOR_GCC
    for (const WordMembers& word : wordsOf(rows)) {
        for (const std::int32_t k : word) {
            std::int16_t* wk = t.cellWeight[k];
            VELDRIM_UNROLL_FOR_GCC
            for (std::int32_t x = 0; x < V; ++x) {
                const Lanes<W> weights = loadLanes<W>(&wk[x * kLanes]);
                storeLanes<W>(&wk[x * kLanes], E > 0 ? weights + change[x] : weights - change[x]);
            }
            // d within -100 .. 100, and the weights plus or minus c (-1 .. 1) and d
            // are those of the new matrix: 16 bits throughout.
            const std::int32_t d = lambda2[k] - lambda1[k];
            wk[j1] = static_cast<std::int16_t>(wk[j1] + d);
            wk[j2] = static_cast<std::int16_t>(wk[j2] - d);
            std::int16_t* lambdaK = t.concurrence[k];
            lambdaK[i1] = lambda1[k] = static_cast<std::int16_t>(lambda1[k] + E);
            lambdaK[i2] = lambda2[k] = static_cast<std::int16_t>(lambda2[k] - E);
        }
    }
}

// The third rows k that do not shift: R(k, j1) gains d = lambda(k, i2) -
// lambda(k, i1) and R(k, j2) loses it. Needs the concurrences of these rows,
// which no phase changes.
VELDRIM_INLINE void keepRows(SweepTables& t, const BitSet& rows, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2) {
    const std::int16_t* lambda1 = t.concurrence[i1];
    const std::int16_t* lambda2 = t.concurrence[i2];
    VELDRIM_UNROLL_FOR_GCC
    for (const WordMembers& word : wordsOf(rows)) {
        for (const std::int32_t k : word) {
            std::int16_t* wk = t.cellWeight[k];
            const std::int32_t d = lambda2[k] - lambda1[k];
            wk[j1] = static_cast<std::int16_t>(wk[j1] + d);
            wk[j2] = static_cast<std::int16_t>(wk[j2] - d);
        }
    }
}

// The four cells of the move in the bit sets: (i1, j1) and (i2, j2) become
// zeros, (i1, j2) and (i2, j1) ones.
VELDRIM_INLINE void flipCells(SweepTables& t, std::int32_t i1, std::int32_t i2, std::int32_t j1,
                              std::int32_t j2) {
    flipBit(t.columnRows[j1], i1);
    flipBit(t.columnRows[j1], i2);
    flipBit(t.columnRows[j2], i1);
    flipBit(t.columnRows[j2], i2);
    flipBit(t.rowColumns[i1], j1);
    flipBit(t.rowColumns[i1], j2);
    flipBit(t.rowColumns[i2], j1);
    flipBit(t.rowColumns[i2], j2);
}

// The distance rows of the other columns j at lanes j1 and j2, by symmetry from
// the rows of j1 and j2. Needs: those two rows and the bit sets after the move.
// Only the columns where rows i1 and i2 now differ, other than j1 and j2, have
// c(j) != 0 and so a new distance to j1 and j2; about half of them. The new
// values are read into locals first: the stores into the table could alias
// rows j1 and j2, and the compilers would work out their addresses anew.
VELDRIM_INLINE void mirrorDistances(SweepTables& t, std::int32_t i1, std::int32_t i2,
                                    std::int32_t j1, std::int32_t j2) {
    const std::int16_t* d1 = t.distance[j1];
    const std::int16_t* d2 = t.distance[j2];
    const BitSet changed = withoutBit(withoutBit(t.rowColumns[i1] ^ t.rowColumns[i2], j1), j2);
    VELDRIM_UNROLL_FOR_GCC
    for (const WordMembers& word : wordsOf(changed)) {
        for (const std::int32_t j : word) {
            const std::int16_t h1 = d1[j];
            const std::int16_t h2 = d2[j];
            std::int16_t* row = t.distance[j];
            row[j1] = h1;
            row[j2] = h2;
        }
    }
}

// The whole update under the move, in V vectors of path P's W bytes, phase by
// phase (7). Whole rows are updated before single cells are written, and single
// cells are folded into the vectors where they can be: a vector load of a row
// just after a two-byte store into it waits for the store to reach the cache.
template <SweepPath P, int V>
struct MoveWith {
    static constexpr int W = vectorBytesOf(P);
    static VELDRIM_INLINE void run(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1,
                                   std::int32_t i2, std::int32_t j1, std::int32_t j2) {
        const ThirdRows rows = sortThirdRows(t, v, i1, i2, j1, j2);
        const std::int32_t n =
            countBits<W>(rows.rising.word[0]) + countBits<W>(rows.rising.word[1]) -
            (countBits<W>(rows.falling.word[0]) + countBits<W>(rows.falling.word[1]));
        Lanes<W> change[V];
        movePairRows<W, V>(t, b, i1, i2, j1, j2, n, change);
        loosenRowBounds<W, V>(t, v, rows.rising | rows.falling, i1, i2, j1, j2);
        shiftRows<W, V, 1>(t, rows.rising, i1, i2, j1, j2, change);
        shiftRows<W, V, -1>(t, rows.falling, i1, i2, j1, j2, change);
        keepRows(t, rows.keeping, i1, i2, j1, j2);
        flipCells(t, i1, i2, j1, j2);
        mirrorDistances(t, i1, i2, j1, j2);
    }
};

}  // namespace

#define VELDRIM_DEFINE_TABLE_MOVE(name, bytes, features, attribute)                           \
    attribute void moveInSweepTables(OnPath<SweepPath::name>, SweepTables& t, std::int32_t v, \
                                     std::int32_t b, std::int32_t i1, std::int32_t i2,        \
                                     std::int32_t j1, std::int32_t j2) {                      \
        withFewestVectors<SweepPath::name, MoveWith>(b, t, v, b, i1, i2, j1, j2);             \
    }
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DEFINE_TABLE_MOVE)
#undef VELDRIM_DEFINE_TABLE_MOVE

}  // namespace veldrim
