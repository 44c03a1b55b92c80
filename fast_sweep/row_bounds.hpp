#pragma once

// The row bounds: which shapes keep them, how a move loosens them and a pass
// tightens them, and how a block judges all its rows by them at once.
//
// 8. Rows rejected by a bound, a vector of rows at a time. A row i2 of the block
//    (i1, j1) holds an improving candidate when some lane of (T) passes:
//    cellWeight(i2, j2) - A'(j2) > L(i2), with L the row limit (L). Only lanes
//    where M[i2][j2] = 1 can pass: at a zero cellWeight(i2, j2) <=
//    kMaxWeightedSum - kZeroCellShift = -8984 and -A' <= 0, below the smallest
//    limit -7602 (3). Split the columns into two classes by their number of
//    ones (interchanges keep every column sum, so a column keeps its class; at
//    full size the columns hold 37 or 38 ones, and R grows with the ones of its
//    column, so the largest weights of the two classes lie about one
//    concurrence apart). With U(c, i2) at least the largest cellWeight(i2, j)
//    over the ones of row i2 in class c, and B(c) the largest -A'(j2) over the columns of
//    class c, every lane at a one of class c holds at most U(c, i2) + B(c),
//    since a largest sum never exceeds the sum of the largest terms. So
//      max over c of (U(c, i2) + B(c)) <= L(i2)  =>  row i2 holds no move.  (B)
//    The bound only ever skips rows that (T) itself would reject, so it changes
//    no verdict; a row whose bound passes is judged by (T) as before.
//
//    B(c) is two horizontal maxima per block (classBest); L(i2) for all rows
//    needs the weights of column j1 by rows, and lambda(i1, .), a table row.
//    The weights of column j1 are copied into one array, or, once a pre-scan
//    has judged a block without a move, read from a copy of all weights laid
//    out by columns (transposeWeights), which holds until the next move, also
//    over later passes that move nothing (ColumnWeights). U(c, .) is the table
//    rowBound, held by rows. Then one vector of rows is judged in a few
//    operations, with the rows that have a one in column j1 (a weight >= 0
//    there, i1 among them) left out. The sums stay within 16 bits: -kZeroCellShift
//    <= U <= kMaxWeightedSum, -kNever <= B <= 0, and L lies within
//    -7402 - 2 lambda .. 7398 - 2 lambda for the rows judged (rowLimitOf). Where
//    a row's vectors cover fewer than 64 lanes, judging the bound costs about
//    as much as judging the row, and the bounds are neither kept nor used
//    (kBounded).
//
//    Keeping U(c, k) an upper bound under a move (loosenRowBounds), from 7: a
//    shifting row k gains e(k) c(j) in every column j, at most 1, and at its one
//    in j1 or j2 at most 1 + |d(k)| with d(k) = lambda(k, i2) - lambda(k, i1)
//    before the move (a falling row's one at j1 gains -e c(j1) + d = 1 + d, a
//    rising row's one at j2 gains e c(j2) - d = 1 - d); a row that keeps its
//    concurrences changes only at j1 (+d) and j2 (-d), so it rises by at most
//    |d(k)| where it holds a one there, and not at all if it holds zeros in
//    both; no third row changes the state of a cell. A shifting row holds
//    exactly one one in j1 and j2, so for every third row
//      rise(k) = [k holds a one in j1 or j2] (|d(k)| + [k shifts])       (U)
//    bounds the rise of its weights at its ones, and U(c, k) + rise(k) stays
//    an upper bound. Rows i1 and i2 change by S (7), which the bound does not
//    follow: theirs become kMaxWeightedSum, at least every R. Each U is capped
//    at kMaxWeightedSum, which still bounds every R. Every U then stays at
//    least the largest weight at its row's ones in its class, which is all
//    that (B) needs: a lane at a zero never passes. (A zero's weight may rise
//    past U where the row has no one in the class; no lane that can pass
//    holds it.) Where every column holds the same number of ones, class 1
//    has no column and B(1) = -kNever, so that U(1, k) + B(1) <= 7400 - 16000
//    < -7602, below every limit whatever U(1, k) is: tightening then leaves
//    U(1, k) at -kZeroCellShift, the tight bound of a class without a column,
//    and takes no maxima for it. A pass whose bounds were loosened
//    starts by tightening them (tightenRowBoundsWith), so that loosening never
//    builds up. A move on a shape that keeps no bounds leaves them as they
//    were and marks them loose all the same, so that a sweep on another path,
//    whose vectors keep them for the same shape, tightens them before it uses
//    them.

#include <cassert>
#include <cstdint>

#include "fast_sweep/bit_set.hpp"
#include "fast_sweep/block.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/sweep_tables.hpp"

namespace veldrim {

#if defined(VELDRIM_COUNT_ROW_CHECKS)
// How often the rows' bounds spared a row's check, counted over every sweep
// since the program started (defined in sweep_engine.cpp). Only a build made to
// count (the benchmark's) has it; the program and the tests are built without it.
struct RowCheckCounts {
    std::int64_t judged;   // rows with a zero in j1 judged by their bounds
    std::int64_t checked;  // of those, the rows whose bound passed, then checked column by column
};
extern RowCheckCounts rowCheckCounts;
#endif

// The lanes a row's vectors must cover for its bound to pay. With fewer,
// judging a row's bound costs about as much as judging the row (see
// doc/performance.md for the measurements).
inline constexpr std::int32_t kBoundedLanes = 64;

// Whether the rows of a shape of b columns are first judged by their bounds (8)
// on a path of `bytes`-byte vectors: where the fewest vectors that cover b
// columns cover kBoundedLanes lanes or more (b above 48 on the 32-byte path,
// above 56 on the 16-byte one).
constexpr bool boundedShape(std::int32_t bytes, std::int32_t b) {
    return vectorsFor(bytes, b) * (bytes / 2) >= kBoundedLanes;
}

// The same for the code of V vectors of W bytes, which covers V W / 2 columns.
template <int W, int V>
inline constexpr bool kBounded = boundedShape(W, V* kLaneCount<W>);

// Makes every rowBound tight (the largest weight of its row and class, as
// SweepTables says) and clears rowBoundsLoose; in vectors of W bytes, for a
// sweep path to inline.
// The lanes outside a class are left out by the class ceiling (sweep_tables.hpp)
// without a comparison: the smaller of a weight and the ceiling is the weight in
// the class's lanes (ceiling 32767) and -32768 in all others (ceiling -32768),
// which lies below the start -kZeroCellShift, so it never wins the maximum. A
// class's lanes hold weights of at least -kZeroCellShift, so the maximum is the
// largest of them, and -kZeroCellShift where the class has no column: the
// values of a select between the weight and -kZeroCellShift by class.
template <int W>
VELDRIM_INLINE void tightenRowBoundsWith(SweepTables& t, std::int32_t v, std::int32_t b) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const Lanes<W> fill = splatLanes<W>(-kZeroCellShift);
    for (std::int32_t k = 0; k < v; ++k) {
        Lanes<W> largest0 = fill;
        Lanes<W> largest1 = fill;
        for (std::int32_t x = 0; x * kLanes < b; ++x) {
            const Lanes<W> weights = loadLanes<W>(&t.cellWeight[k][x * kLanes]);
            largest0 = maxLanes<W>(
                largest0, minLanes<W>(weights, loadLanes<W>(&t.classCeiling[0][x * kLanes])));
            // Class 1 has no column where every column holds the same number of
            // ones: its bound then stays at the start, -kZeroCellShift.
            if (t.twoClasses) {
                largest1 = maxLanes<W>(
                    largest1, minLanes<W>(weights, loadLanes<W>(&t.classCeiling[1][x * kLanes])));
            }
        }
        t.rowBound[0][k] = static_cast<std::int16_t>(largestLane(largest0));
        t.rowBound[1][k] = static_cast<std::int16_t>(largestLane(largest1));
    }
    t.rowBoundsLoose = false;
}

// The same in 16-byte vectors, for the build of the tables and the tests.
inline void tightenRowBounds(SweepTables& t, std::int32_t v, std::int32_t b) {
    tightenRowBoundsWith<16>(t, v, b);
}

// The most lanes of a row mask (rowLanes, laneBitValues): a lane's bit is one
// of the 16 bits of a lane, and bitsFrom takes at most 16 bits of a set.
inline constexpr std::int32_t kMostMaskLanes = 16;
static_assert(kLaneCount<kWidestVectorBytes> <= kMostMaskLanes,
              "a row mask gives every lane of the widest path a bit of its own");

// 1, 2, 4, ... in the lanes: lane l holds bit l (bit 15 is the sign).
template <int W>
VELDRIM_INLINE Lanes<W> laneBitValues() {
    std::int16_t bits[kLaneCount<W>];
    for (std::int32_t l = 0; l < kLaneCount<W>; ++l) {
        bits[l] = static_cast<std::int16_t>(static_cast<std::uint16_t>(1u << l));
    }
    return loadLanes<W>(bits);
}

// -1 in lane l where bit l of `rows` is set, 0 elsewhere.
template <int W>
VELDRIM_INLINE Lanes<W> rowLanes(std::uint32_t rows, Lanes<W> laneBit) {
    const Lanes<W> set =
        splatLanes<W>(static_cast<std::int16_t>(rows & ((1u << kMostMaskLanes) - 1))) & laneBit;
    return set != Lanes<W>{};
}

// The phase of the table update under the legal interchange (i1, i2, j1, j2)
// that keeps the row bounds, in vectors of W bytes, V of which cover the
// columns. `shifting` holds the third rows that shift (e(k) != 0, 7).
// Needs: the concurrences and the bit sets as they were before the move, which
// (U) reads (the update changes them only after this phase). Leaves: where the
// shape keeps the bounds (kBounded), every bound raised by (U), those of rows i1
// and i2 at kMaxWeightedSum, all capped there; elsewhere the bounds as they
// were. Either way rowBoundsLoose is set.
template <int W, int V>
VELDRIM_INLINE void loosenRowBounds(SweepTables& t, std::int32_t v, const BitSet& shifting,
                                    std::int32_t i1, std::int32_t i2, std::int32_t j1,
                                    std::int32_t j2) {
    assert(concurrencesMatchRowSets(t, v, i1) && concurrencesMatchRowSets(t, v, i2));
    if constexpr (kBounded<W, V>) {
        constexpr std::int32_t kLanes = kLaneCount<W>;
        const Lanes<W> one = splatLanes<W>(1);
        const Lanes<W> cap = splatLanes<W>(kMaxWeightedSum);
        const Lanes<W> laneBit = laneBitValues<W>();
        const BitSet holding = t.columnRows[j1] | t.columnRows[j2];
        for (std::int32_t r = 0; r * kLanes < v; ++r) {
            // (U) for a vector of rows: the rows that hold no one in j1 and j2 keep
            // their weights at their ones (rise 0); the others rise by |d|, and
            // by 1 more where they shift.
            const Lanes<W> shifts = rowLanes<W>(bitsFrom(shifting, r * kLanes, kLanes), laneBit);
            const Lanes<W> holds = rowLanes<W>(bitsFrom(holding, r * kLanes, kLanes), laneBit);
            const Lanes<W> d = loadLanes<W>(&t.concurrence[i2][r * kLanes]) -
                               loadLanes<W>(&t.concurrence[i1][r * kLanes]);
            const Lanes<W> rise = (maxLanes<W>(d, -d) + (shifts & one)) & holds;
            for (std::int32_t c = 0; c < 2; ++c) {
                std::int16_t* bound = &t.rowBound[c][r * kLanes];
                storeLanes<W>(bound, minLanes<W>(loadLanes<W>(bound) + rise, cap));
            }
        }
        for (std::int32_t c = 0; c < 2; ++c) {
            t.rowBound[c][i1] = t.rowBound[c][i2] = static_cast<std::int16_t>(kMaxWeightedSum);
        }
    }
    t.rowBoundsLoose = true;
}

// The weights of a block's column j1 laid out by rows, as (L) takes them for a
// vector of rows at a time (8). Owned by one sweep.
struct ColumnWeights {
    // All weights by columns, byColumn[j][i] = cellWeight[i][j] (the cache's
    // room for them); lanes from v on are never written and stay 0.
    std::int16_t (*byColumn)[kTableLanes];
    // Whether byColumn holds the weights of the matrix as it stands: made by a
    // pre-scan, it holds until the next move, also over later passes that
    // move nothing.
    bool current;
    // One column copied, where byColumn is not current; lanes from v on are 0.
    alignas(64) std::int16_t column[kTableLanes];
};

// Lays the weights of the first v rows out by columns into byColumn and makes it
// current. Worth it where a pass judges many blocks on one matrix: 64 values in
// 24 instructions by blocks of eight rows, against a scalar copy of v values for
// each block judged.
inline void transposeWeights(const SweepTables& t, std::int32_t v, std::int32_t b,
                             ColumnWeights& columns) {
    const std::int32_t whole = v & ~7;
    for (std::int32_t i = 0; i < whole; i += 8) {
        for (std::int32_t j = 0; j < b; j += 8) {
            transposeEight(&t.cellWeight[i][j], &columns.byColumn[j][i], kTableLanes);
        }
    }
    for (std::int32_t i = whole; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) columns.byColumn[j][i] = t.cellWeight[i][j];
    }
    columns.current = true;
}

// The weights of column j by rows, in v lanes and 0 after them up to a whole
// vector: from byColumn where it is current, or copied.
VELDRIM_INLINE const std::int16_t* weightsOfColumn(const SweepTables& t, ColumnWeights& columns,
                                                   std::int32_t j, std::int32_t v) {
    if (columns.current) return columns.byColumn[j];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t i = 0; i < v; ++i) columns.column[i] = t.cellWeight[i][j];
    return columns.column;
}

// B(c) of (B) for both classes: the largest -A' over the columns of each class,
// -kNever where row i1 has no zero in the class. The class ceiling takes the
// place of a select by class, as in tightenRowBoundsWith: the smaller of -A'
// and the ceiling is -A' in the class's lanes and -32768 in all others, below
// the start -kNever; and every -A' is at least -kNever, so the maximum is the
// largest -A' of the class, -kNever where none of its columns has a zero in
// row i1 (or it has no column).
template <int W, int V>
VELDRIM_INLINE void classBest(const SweepTables& t, const Block<W, V>& block, std::int32_t* best) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const Lanes<W> never = splatLanes<W>(-kNever);
    for (std::int32_t c = 0; c < 2; ++c) {
        Lanes<W> largest = never;
        VELDRIM_UNROLL_FOR_GCC
        for (std::int32_t x = 0; x < V; ++x) {
            const Lanes<W> ceiling = loadLanes<W>(&t.classCeiling[c][x * kLanes]);
            largest = maxLanes<W>(largest, minLanes<W>(block.negatedValue[x], ceiling));
        }
        best[c] = largestLane(largest);
    }
}

// The rows of the block (i1, j1) that hold an improving candidate, for the
// shapes that judge rows by their bounds (kBounded): (B) judges all rows at
// once, a vector of rows at a time, and only the rows whose bound passes are
// judged by (T). Needs tight bounds or those loosened by (U); `column` holds the
// weights of column j1 (weightsOfColumn).
template <int W, int V>
VELDRIM_INLINE BitSet improvingRows(const SweepTables& t, const Block<W, V>& block,
                                    const std::int16_t* column, std::int32_t v, std::int32_t i1,
                                    std::int32_t j1) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    static_assert(kBounded<W, V>, "without bounds a block is judged by blockImproves");
    BitSet found{{0, 0}};
    std::int32_t best[2];
    classBest<W, V>(t, block, best);
    const Lanes<W> theta = splatLanes<W>(block.theta);
    const Lanes<W> best0 = splatLanes<W>(best[0]);
    const Lanes<W> best1 = splatLanes<W>(best[1]);
    const std::int16_t* lambda1 = t.concurrence[i1];
    for (std::int32_t r = 0; r * kLanes < v; ++r) {
        const Lanes<W> weights = loadLanes<W>(&column[r * kLanes]);
        const Lanes<W> limit =
            rowLimitOf<Lanes<W>>(weights, loadLanes<W>(&lambda1[r * kLanes]), theta);
        const Lanes<W> bound = maxLanes<W>(loadLanes<W>(&t.rowBound[0][r * kLanes]) + best0,
                                           loadLanes<W>(&t.rowBound[1][r * kLanes]) + best1);
        // Rows with a one in column j1, i1 among them, are not judged, nor are the
        // lanes from v on, and the comparison itself leaves them out: such a lane
        // has a weight w >= 0 at j1 (0 from v on, where lambda is 0 too), so its
        // limit w - theta - 2 lambda is at least kZeroCellShift - 2 -
        // kMaxWeightedSum - 2 kMaxConcurrence = kZeroCellShift - kMaxRowThreshold
        // = 8782 (and at most 7400 + 16382 = 23782, within 16 bits), above every
        // bound: U <= kMaxWeightedSum = 7400 (0 from v on) and B <= 0.
        static_assert(kZeroCellShift - kMaxRowThreshold > kMaxWeightedSum,
                      "a row with a one at j1 never passes its bound");
        const Lanes<W> pass = bound > limit;
#if defined(VELDRIM_COUNT_ROW_CHECKS)
        const Lanes<W> judged = zerosOf<W>(weights);
        rowCheckCounts.judged += __builtin_popcount(laneBits(judged));
        rowCheckCounts.checked += __builtin_popcount(laneBits(pass));
#endif
        for (std::uint32_t bits = laneBits(pass); bits != 0; bits &= bits - 1) {
            const std::int32_t i2 = r * kLanes + __builtin_ctz(bits);
            // Gathered without a branch: which rows improve is not predictable.
            found.word[i2 >> 6] |=
                static_cast<std::uint64_t>(rowImproves<W, V>(t, block, i1, i2, j1)) << (i2 & 63);
        }
    }
    return found;
}

}  // namespace veldrim
