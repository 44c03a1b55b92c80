#include "fast_sweep/sweep_tables.hpp"

#include <cstring>

#include "fast_sweep/draw_bytes.hpp"
#include "fast_sweep/lanes.hpp"

namespace veldrim {

namespace {

VELDRIM_INLINE std::int32_t countCommon(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] & b[0]) + __builtin_popcountll(a[1] & b[1]);
}

VELDRIM_INLINE std::int32_t countRows(const std::uint64_t* a) {
    return __builtin_popcountll(a[0]) + __builtin_popcountll(a[1]);
}

VELDRIM_INLINE std::int32_t countDifferent(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] ^ b[0]) + __builtin_popcountll(a[1] ^ b[1]);
}

// -1 in the lanes of zeros, 0 in those of ones and in the lanes from b on: the
// sign of each lane.
template <int W>
VELDRIM_INLINE Lanes<W> zerosOf(Lanes<W> weights) {
    return weights < Lanes<W>{};
}

// 0, 1, 2, ... in the lanes of a table row, to pick lanes by their column.
struct LaneColumns {
    alignas(64) std::int16_t column[kTableLanes];
    constexpr LaneColumns() : column{} {
        for (std::int32_t j = 0; j < kTableLanes; ++j) column[j] = static_cast<std::int16_t>(j);
    }
};
inline constexpr LaneColumns kLaneColumns{};

// 1, 2, 4, ... in the lanes: lane l holds bit l (bit 15 is the sign).
template <int W>
VELDRIM_INLINE Lanes<W> laneBitValues() {
    std::int16_t bits[kLaneCount<W>];
    for (std::int32_t l = 0; l < kLaneCount<W>; ++l) {
        bits[l] = static_cast<std::int16_t>(static_cast<std::uint16_t>(1u << l));
    }
    return loadLanes<W>(bits);
}

// -1 in lane l where bit l of the rows is set, 0 elsewhere.
template <int W>
VELDRIM_INLINE Lanes<W> rowLanes(std::uint64_t rows, Lanes<W> laneBit) {
    const Lanes<W> set = splatLanes<W>(static_cast<std::int16_t>(rows & 0xFFFFu)) & laneBit;
    return set != Lanes<W>{};
}

// The shifting rows k with e(k) = E (+1 rising, -1 falling), each in one go:
// R(k, .) gains E c in every lane, R(k, j1) also gains d = lambda(k, i2) -
// lambda(k, i1) and R(k, j2) loses it, and the concurrences shift.
template <int W, int V, int E>
VELDRIM_INLINE void shiftRows(SweepTables& t, const std::uint64_t* rows, std::int32_t i1,
                              std::int32_t i2, std::int32_t j1, std::int32_t j2,
                              const Lanes<W>* change) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    std::int16_t* lambda1 = t.concurrence[i1];
    std::int16_t* lambda2 = t.concurrence[i2];
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = rows[half]; w != 0; w &= w - 1) {
            const std::int32_t k = half * 64 + __builtin_ctzll(w);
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
// lambda(k, i1) and R(k, j2) loses it.
VELDRIM_INLINE void keepRows(SweepTables& t, const std::uint64_t* rows, std::int32_t i1,
                             std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    const std::int16_t* lambda1 = t.concurrence[i1];
    const std::int16_t* lambda2 = t.concurrence[i2];
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = rows[half]; w != 0; w &= w - 1) {
            const std::int32_t k = half * 64 + __builtin_ctzll(w);
            std::int16_t* wk = t.cellWeight[k];
            const std::int32_t d = lambda2[k] - lambda1[k];
            wk[j1] = static_cast<std::int16_t>(wk[j1] + d);
            wk[j2] = static_cast<std::int16_t>(wk[j2] - d);
        }
    }
}

// The update under the move, in V vectors of W bytes. The comments name the
// quantities of the derivation at the top of the engine: e(k), the change vector
// c = M'[i1] - M'[i2] and the sum S = sum over shifting rows k of e(k) M[k].
// Whole rows are updated before single cells are written, and single cells are
// folded into the vectors where they can be: a vector load of a row just after a
// two-byte store into it waits for the store to reach the cache.
template <int W, int V>
VELDRIM_INLINE void moveWith(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1,
                             std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int32_t lambda12 = t.concurrence[i1][i2];

    // The third rows by their cells in columns j1 and j2, which the move leaves
    // unchanged: those that tell the columns apart shift their concurrences with
    // i1 and i2, in two sets by the sign of e; the others keep them.
    std::uint64_t rising[2];   // e = +1: a one in j2, a zero in j1
    std::uint64_t falling[2];  // e = -1: a one in j1, a zero in j2
    std::uint64_t keeping[2];  // the same cell in j1 and j2
    std::uint64_t inUseRows[2];
    setFirstIndices(inUseRows, v);
    for (std::int32_t half = 0; half < 2; ++half) {
        std::uint64_t third = inUseRows[half];
        if (i1 >> 6 == half) third &= ~(std::uint64_t{1} << (i1 & 63));
        if (i2 >> 6 == half) third &= ~(std::uint64_t{1} << (i2 & 63));
        const std::uint64_t in1 = t.columnRows[j1][half];
        const std::uint64_t in2 = t.columnRows[j2][half];
        rising[half] = in2 & ~in1 & third;
        falling[half] = in1 & ~in2 & third;
        keeping[half] = ~(in1 ^ in2) & third;
    }
    const std::int32_t risingCount = countBits<W>(rising[0]) + countBits<W>(rising[1]);
    const std::int32_t fallingCount = countBits<W>(falling[0]) + countBits<W>(falling[1]);

    // One pass over the vectors of rows i1 and i2 and of the distance rows of j1
    // and j2, before any third row changes (the third rows' updates read none of
    // these rows, only concurrences, which this pass leaves as they are).
    //
    // at1, at2: -1 in the lane j1, j2. Before the move M[i1] - M[i2] is +1 at j1
    // and -1 at j2; after it the opposite, and the same as before everywhere
    // else, so c is M[i1] - M[i2] negated in those two lanes. With M = 1 + zeros
    // lane by lane, M[i1] - M[i2] = zeros1 - zeros2; lanes from b on give 0.
    //
    // S from the distances before the move: S(j) = (n + H(j1, j) - H(j2, j)) / 2
    // + M[i1][j] - M[i2][j], with n the rising count less the falling one (the
    // derivation's 7 proves it).
    //
    // R(i1, .) gains S and R(i2, .) loses it (lanes from b on are kept at 0: S
    // holds n / 2 there, which means nothing). The pair's own part: R(i1, j1) and
    // R(i2, j2) gain lambda(i1, i2) (row i2 left j2 and entered j1), R(i1, j2)
    // and R(i2, j1) lose it. And the four cells change state: (i1, j1) and
    // (i2, j2) become zeros and lose kZeroCellShift, (i1, j2) and (i2, j1) become
    // ones and gain it.
    //
    // Column j1 changed in rows i1 (1 -> 0) and i2 (0 -> 1), column j2 the other
    // way: its distance to a third column j moves by 2 (M[i1][j] - M[i2][j]) = 2 c,
    // and j2's by -2 c. H(j1, j1), H(j2, j2) and H(j1, j2) stay: the pair's lanes
    // are left out. The columns j1 and j2 of the other rows follow by symmetry,
    // below.
    std::int16_t* w1 = t.cellWeight[i1];
    std::int16_t* w2 = t.cellWeight[i2];
    std::int16_t* d1 = t.distance[j1];
    std::int16_t* d2 = t.distance[j2];
    const Lanes<W> intoZero = splatLanes<W>(lambda12 - kZeroCellShift);
    const Lanes<W> intoOne = splatLanes<W>(kZeroCellShift - lambda12);
    const Lanes<W> counts = splatLanes<W>(risingCount - fallingCount);
    Lanes<W> change[V];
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
        const Lanes<W> twice = (change[x] + change[x]) & ~pair;
        storeLanes<W>(&d1[x * kLanes], distance1 + twice);
        storeLanes<W>(&d2[x * kLanes], distance2 - twice);
    }

    // The row bounds, before any concurrence changes: d(k) = lambda(k, i2) -
    // lambda(k, i1). A shifting row's weights rise by at most 1 in every column
    // but j1 and j2, and by at most 1 + |d(k)| at a one in j1 or j2; a row that
    // keeps its concurrences changes only at j1 (by d) and j2 (by -d), so a row
    // with ones in both rises by at most |d(k)|, a row with zeros in both not at
    // all where it holds ones. Rows i1 and i2 change by S, which the bound does
    // not follow: theirs become the largest weight there can be.
    if constexpr (kBounded<W, V>) {
        const Lanes<W> one = splatLanes<W>(1);
        const Lanes<W> cap = splatLanes<W>(kMaxWeightedSum);
        const Lanes<W> laneBit = laneBitValues<W>();
        for (std::int32_t r = 0; r * kLanes < v; ++r) {
            const std::int32_t half = (r * kLanes) >> 6;
            const std::int32_t at = (r * kLanes) & 63;
            const Lanes<W> shifting = rowLanes<W>((rising[half] | falling[half]) >> at, laneBit);
            const Lanes<W> holding =
                rowLanes<W>((t.columnRows[j1][half] | t.columnRows[j2][half]) >> at, laneBit);
            const Lanes<W> d = loadLanes<W>(&t.concurrence[i2][r * kLanes]) -
                               loadLanes<W>(&t.concurrence[i1][r * kLanes]);
            const Lanes<W> rise = (maxLanes<W>(d, -d) + (shifting & one)) & holding;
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

    // Each shifting row k: lambda(k, i1) moves by e(k) and lambda(k, i2) by -e(k),
    // which adds e(k) c to R(k, .).
    shiftRows<W, V, 1>(t, rising, i1, i2, j1, j2, change);
    shiftRows<W, V, -1>(t, falling, i1, i2, j1, j2, change);
    keepRows(t, keeping, i1, i2, j1, j2);

    flipBit(t.columnRows[j1], i1);
    flipBit(t.columnRows[j1], i2);
    flipBit(t.columnRows[j2], i1);
    flipBit(t.columnRows[j2], i2);
    flipBit(t.rowColumns[i1], j1);
    flipBit(t.rowColumns[i1], j2);
    flipBit(t.rowColumns[i2], j1);
    flipBit(t.rowColumns[i2], j2);

    // Only the columns where rows i1 and i2 now differ, other than j1 and j2,
    // have c(j) != 0 and so a new distance to j1 and j2; about half of them.
    // The new values are read into locals first: the stores into the table could
    // alias rows j1 and j2, and the compilers would work out their addresses anew.
    for (std::int32_t half = 0; half < 2; ++half) {
        std::uint64_t changed = t.rowColumns[i1][half] ^ t.rowColumns[i2][half];
        if (j1 >> 6 == half) changed &= ~(std::uint64_t{1} << (j1 & 63));
        if (j2 >> 6 == half) changed &= ~(std::uint64_t{1} << (j2 & 63));
        for (; changed != 0; changed &= changed - 1) {
            const std::int32_t j = half * 64 + __builtin_ctzll(changed);
            const std::int16_t h1 = d1[j];
            const std::int16_t h2 = d2[j];
            std::int16_t* row = t.distance[j];
            row[j1] = h1;
            row[j2] = h2;
        }
    }
}

// moveWith for the fewest vectors of W bytes that cover the b columns.
template <int W, int V>
VELDRIM_INLINE void moveWithVectors(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1,
                                    std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    if constexpr (V > 1) {
        if (vectorsFor<W>(b) < V) {
            moveWithVectors<W, V - 1>(t, v, b, i1, i2, j1, j2);
            return;
        }
    }
    moveWith<W, V>(t, v, b, i1, i2, j1, j2);
}

}  // namespace

void buildSweepTables(const IncidenceMatrix& m, std::int32_t v, std::int32_t b, SweepTables& t) {
    std::memset(&t, 0, sizeof t);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) {
            if (m.cells[i][j] != 0) {
                flipBit(t.columnRows[j], i);
                flipBit(t.rowColumns[i], j);
            }
        }
    }
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            const std::int32_t x = countCommon(t.rowColumns[k], t.rowColumns[l]);
            t.concurrence[k][l] = t.concurrence[l][k] = static_cast<std::int16_t>(x);
        }
    }
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t j = 0; j < b; ++j) {
            std::int32_t r = 0;
            for (std::int32_t i = 0; i < v; ++i) {
                r += m.cells[i][j] != 0 ? t.concurrence[k][i] : 0;
            }
            t.cellWeight[k][j] =
                static_cast<std::int16_t>(m.cells[k][j] != 0 ? r : r - kZeroCellShift);
        }
    }
    for (std::int32_t j = 0; j < b; ++j) {
        for (std::int32_t l = 0; l < b; ++l) {
            t.distance[j][l] =
                static_cast<std::int16_t>(countDifferent(t.columnRows[j], t.columnRows[l]));
        }
    }
    const std::int32_t fewest = b > 0 ? countRows(t.columnRows[0]) : 0;
    std::int32_t most = fewest;
    for (std::int32_t j = 1; j < b; ++j) {
        const std::int32_t n = countRows(t.columnRows[j]);
        most = n > most ? n : most;
    }
    for (std::int32_t j = 0; j < b; ++j) {
        const std::int32_t c = most > fewest && countRows(t.columnRows[j]) == most ? 1 : 0;
        t.classLanes[c][j] = -1;
    }
    tightenRowBounds(t, v, b);
    // Level 3 draws v rows, and level 4 b columns under each of the v - 1 rows
    // other than i1; a pass draws b columns at level 2, each followed by a block.
    const std::int64_t blockDraws = v + static_cast<std::int64_t>(v - 1) * b;
    t.blockJump = randomJump(blockDraws);
    t.columnsJump = randomJump(b);
    t.passJump = randomJump(b * (1 + blockDraws));
}

void tightenRowBounds(SweepTables& t, std::int32_t v, std::int32_t b) {
    tightenRowBoundsWith<16>(t, v, b);
}

void copySweepTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b) {
    std::memcpy(to.cellWeight, from.cellWeight, sizeof from.cellWeight[0] * v);
    std::memcpy(to.distance, from.distance, sizeof from.distance[0] * b);
    std::memcpy(to.concurrence, from.concurrence, sizeof from.concurrence[0] * v);
    std::memcpy(to.columnRows, from.columnRows, sizeof from.columnRows[0] * b);
    std::memcpy(to.rowColumns, from.rowColumns, sizeof from.rowColumns[0] * v);
    for (std::int32_t c = 0; c < 2; ++c) {
        std::memcpy(to.classLanes[c], from.classLanes[c], sizeof from.classLanes[c][0] * b);
    }
    for (std::int32_t c = 0; c < 2; ++c) {
        std::memcpy(to.rowBound[c], from.rowBound[c], sizeof from.rowBound[c][0] * v);
    }
    to.rowBoundsLoose = from.rowBoundsLoose;
    to.blockJump = from.blockJump;
    to.columnsJump = from.columnsJump;
    to.passJump = from.passJump;
}

std::int32_t deltaFromTables(const SweepTables& t, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2) {
    // Ones at (i1, j1) and (i2, j2) hold R; zeros at (i1, j2) and (i2, j1) hold
    // R - shift.
    const std::int32_t r21 = t.cellWeight[i2][j1] + kZeroCellShift;
    const std::int32_t r22 = t.cellWeight[i2][j2];
    const std::int32_t r11 = t.cellWeight[i1][j1];
    const std::int32_t r12 = t.cellWeight[i1][j2] + kZeroCellShift;
    return r21 - r22 - r11 + r12 - 2 * t.concurrence[i1][i2] + t.distance[j1][j2] - 2;
}

#define VELDRIM_DEFINE_TABLE_MOVE(name, bytes, features, attribute)                      \
    attribute void moveInSweepTables(WithVectors<bytes>, SweepTables& t, std::int32_t v, \
                                     std::int32_t b, std::int32_t i1, std::int32_t i2,   \
                                     std::int32_t j1, std::int32_t j2) {                 \
        moveWithVectors<bytes, vectorsFor<bytes>(kMaxColumns)>(t, v, b, i1, i2, j1, j2); \
    }
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DEFINE_TABLE_MOVE)
#undef VELDRIM_DEFINE_TABLE_MOVE

}  // namespace veldrim
