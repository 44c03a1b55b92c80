#include "search/sweep_tables.hpp"

#include <cassert>
#include <cstring>

#include "search/lanes.hpp"

namespace veldrim {

namespace {

VELDRIM_INLINE bool hasBit(const std::uint64_t* set, std::int32_t k) {
    return ((set[k >> 6] >> (k & 63)) & 1) != 0;
}

VELDRIM_INLINE void flipBit(std::uint64_t* set, std::int32_t k) {
    set[k >> 6] ^= std::uint64_t{1} << (k & 63);
}

VELDRIM_INLINE std::int32_t countCommon(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] & b[0]) + __builtin_popcountll(a[1] & b[1]);
}

VELDRIM_INLINE std::int32_t countDifferent(const std::uint64_t* a, const std::uint64_t* b) {
    return __builtin_popcountll(a[0] ^ b[0]) + __builtin_popcountll(a[1] ^ b[1]);
}

// -1 in the lanes of ones (and in the lanes from b on), 0 in those of zeros.
template <int W>
VELDRIM_INLINE Lanes<W> onesOf(Lanes<W> weights) {
    return weights < splatLanes<W>(kZeroCellOffset);
}

// `change` with the sign of each cell applied: -change in the lanes of ones, where
// the table holds -R, and +change in those of zeros. With `ones` -1 or 0 in each
// lane, (c ^ ones) - ones is -c or c: negation by two's complement, no multiply.
template <int W>
VELDRIM_INLINE Lanes<W> signedByCell(Lanes<W> change, Lanes<W> ones) {
    return (change ^ ones) - ones;
}

// Adds d to R(k, j) in the table, whichever state the cell has.
VELDRIM_INLINE void addToWeight(std::int16_t& cell, std::int32_t d) {
    const std::int32_t sign = cell < kZeroCellOffset ? -1 : 1;
    cell = static_cast<std::int16_t>(cell + sign * d);
}

// The update under the move, in vectors of W bytes. The comments name the
// quantities of the derivation at the top of the engine: e(k), the change vector
// c = M'[i1] - M'[i2] and the sum S = sum over shifting rows k of e(k) M[k].
template <int W>
VELDRIM_INLINE void moveWith(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1,
                             std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int32_t vectors = vectorsFor<W>(b);
    const std::int32_t lambda12 = t.concurrence[i1][i2];

    // The third rows whose concurrences with i1 and i2 shift: those that tell
    // column j1 from column j2. The move leaves both columns unchanged in them.
    std::uint64_t shifting[2] = {t.columnRows[j1][0] ^ t.columnRows[j2][0],
                                 t.columnRows[j1][1] ^ t.columnRows[j2][1]};
    flipBit(shifting, i1);
    flipBit(shifting, i2);

    flipBit(t.columnRows[j1], i1);
    flipBit(t.columnRows[j1], i2);
    flipBit(t.columnRows[j2], i1);
    flipBit(t.columnRows[j2], i2);
    flipBit(t.rowColumns[i1], j1);
    flipBit(t.rowColumns[i1], j2);
    flipBit(t.rowColumns[i2], j1);
    flipBit(t.rowColumns[i2], j2);

    // The four cells change state and keep their R for now: w -> offset - w. From
    // here on the signs of the table are those of the matrix after the move.
    std::int16_t* w1 = t.cellWeight[i1];
    std::int16_t* w2 = t.cellWeight[i2];
    w1[j1] = static_cast<std::int16_t>(kZeroCellOffset - w1[j1]);
    w1[j2] = static_cast<std::int16_t>(kZeroCellOffset - w1[j2]);
    w2[j1] = static_cast<std::int16_t>(kZeroCellOffset - w2[j1]);
    w2[j2] = static_cast<std::int16_t>(kZeroCellOffset - w2[j2]);

    // c = M'[i1] - M'[i2], lane by lane: -1 at j1, +1 at j2, and 0 in the lanes
    // from b on, which both rows mark as ones.
    Lanes<W> change[kTableLanes / kLanes];
    Lanes<W> negatedChange[kTableLanes / kLanes];
    for (std::int32_t x = 0; x < vectors; ++x) {
        change[x] =
            onesOf<W>(loadLanes<W>(&w2[x * kLanes])) - onesOf<W>(loadLanes<W>(&w1[x * kLanes]));
        negatedChange[x] = -change[x];
    }

    // Every third row k: R(k, j1) gains lambda(k, i2) - lambda(k, i1) and R(k, j2)
    // the opposite, the part of the change that comes from the moved ones.
    for (std::int32_t k = 0; k < v; ++k) {
        if (k == i1 || k == i2) continue;
        const std::int32_t d = t.concurrence[k][i2] - t.concurrence[k][i1];
        addToWeight(t.cellWeight[k][j1], d);
        addToWeight(t.cellWeight[k][j2], -d);
    }

    // Each shifting row k: lambda(k, i1) moves by e(k) and lambda(k, i2) by -e(k),
    // which adds e(k) c to R(k, .). The rows come from their bit set; which way a
    // row shifts cannot be predicted, so the sign picks a vector, not a branch.
    Lanes<W> sum[kTableLanes / kLanes];
    for (std::int32_t x = 0; x < vectors; ++x) sum[x] = Lanes<W>{};
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t rows = shifting[half]; rows != 0; rows &= rows - 1) {
            const std::int32_t k = half * 64 + __builtin_ctzll(rows);
            const bool rises = hasBit(t.columnRows[j2], k);  // e(k) = +1
            const Lanes<W>* byE = rises ? change : negatedChange;
            // S gains e(k) M[k]: with ones = -M[k], that is -ones for e = +1 and
            // +ones for e = -1, i.e. (ones ^ flip) - flip with flip = -1 or 0.
            const Lanes<W> flip = splatLanes<W>(rises ? -1 : 0);
            std::int16_t* wk = t.cellWeight[k];
            for (std::int32_t x = 0; x < vectors; ++x) {
                const Lanes<W> weights = loadLanes<W>(&wk[x * kLanes]);
                const Lanes<W> ones = onesOf<W>(weights);
                storeLanes<W>(&wk[x * kLanes], weights + signedByCell<W>(byE[x], ones));
                sum[x] += signedByCell<W>(ones, flip);
            }
            const std::int32_t e = rises ? 1 : -1;
            t.concurrence[k][i1] = t.concurrence[i1][k] =
                static_cast<std::int16_t>(t.concurrence[k][i1] + e);
            t.concurrence[k][i2] = t.concurrence[i2][k] =
                static_cast<std::int16_t>(t.concurrence[k][i2] - e);
        }
    }

    // R(i1, .) gains S and R(i2, .) loses it; lanes from b on are kept at 0 (every
    // row marks them as ones, so S holds counts there that mean nothing).
    for (std::int32_t x = 0; x < vectors; ++x) {
        Lanes<W> inUse;
        for (std::int32_t l = 0; l < kLanes; ++l) inUse[l] = x * kLanes + l < b ? -1 : 0;
        const Lanes<W> s1 = sum[x] & inUse;
        const Lanes<W> s2 = -s1;
        const Lanes<W> weights1 = loadLanes<W>(&w1[x * kLanes]);
        const Lanes<W> weights2 = loadLanes<W>(&w2[x * kLanes]);
        storeLanes<W>(&w1[x * kLanes], weights1 + signedByCell<W>(s1, onesOf<W>(weights1)));
        storeLanes<W>(&w2[x * kLanes], weights2 + signedByCell<W>(s2, onesOf<W>(weights2)));
    }
    // The pair's own part: R(i1, j1) and R(i2, j2) gain lambda(i1, i2) (row i2 left
    // j2 and entered j1), R(i1, j2) and R(i2, j1) lose it. With the signs of the
    // new states, zero at (i1, j1) and (i2, j2), one at the others, each of the
    // four entries gains lambda(i1, i2).
    w1[j1] = static_cast<std::int16_t>(w1[j1] + lambda12);
    w1[j2] = static_cast<std::int16_t>(w1[j2] + lambda12);
    w2[j1] = static_cast<std::int16_t>(w2[j1] + lambda12);
    w2[j2] = static_cast<std::int16_t>(w2[j2] + lambda12);

    // Column j1 changed in rows i1 (1 -> 0) and i2 (0 -> 1), column j2 the other
    // way: its distance to a third column j moves by 2 (M[i1][j] - M[i2][j]) = 2 c,
    // and j2's by -2 c. The distance between j1 and j2 stays.
    std::int16_t* d1 = t.distance[j1];
    std::int16_t* d2 = t.distance[j2];
    const std::int16_t between = d1[j2];
    for (std::int32_t x = 0; x < vectors; ++x) {
        const Lanes<W> twice = change[x] + change[x];
        storeLanes<W>(&d1[x * kLanes], loadLanes<W>(&d1[x * kLanes]) + twice);
        storeLanes<W>(&d2[x * kLanes], loadLanes<W>(&d2[x * kLanes]) - twice);
    }
    d1[j1] = 0;
    d2[j2] = 0;
    d1[j2] = between;
    d2[j1] = between;
    for (std::int32_t j = 0; j < b; ++j) {
        t.distance[j][j1] = d1[j];
        t.distance[j][j2] = d2[j];
    }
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
                if (m.cells[i][j] != 0) r += t.concurrence[k][i];
            }
            t.cellWeight[k][j] =
                static_cast<std::int16_t>(m.cells[k][j] != 0 ? -r : r + kZeroCellOffset);
        }
    }
    for (std::int32_t j = 0; j < b; ++j) {
        for (std::int32_t l = 0; l < b; ++l) {
            t.distance[j][l] =
                static_cast<std::int16_t>(countDifferent(t.columnRows[j], t.columnRows[l]));
        }
    }
    // Level 3 draws v rows, and level 4 b columns under each of the v - 1 rows
    // other than i1; a pass draws b columns at level 2, each followed by a block.
    const std::int64_t blockDraws = v + static_cast<std::int64_t>(v - 1) * b;
    t.blockJump = randomJump(blockDraws);
    t.columnsJump = randomJump(b);
    t.passJump = randomJump(b * (1 + blockDraws));
}

void copySweepTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b) {
    std::memcpy(to.cellWeight, from.cellWeight, sizeof from.cellWeight[0] * v);
    std::memcpy(to.distance, from.distance, sizeof from.distance[0] * b);
    std::memcpy(to.concurrence, from.concurrence, sizeof from.concurrence[0] * v);
    std::memcpy(to.columnRows, from.columnRows, sizeof from.columnRows[0] * b);
    std::memcpy(to.rowColumns, from.rowColumns, sizeof from.rowColumns[0] * v);
    to.blockJump = from.blockJump;
    to.columnsJump = from.columnsJump;
    to.passJump = from.passJump;
}

std::int32_t deltaFromTables(const SweepTables& t, std::int32_t i1, std::int32_t i2,
                             std::int32_t j1, std::int32_t j2) {
    // Ones at (i1, j1) and (i2, j2) hold -R; zeros at (i1, j2) and (i2, j1) hold
    // R + offset.
    const std::int32_t r21 = t.cellWeight[i2][j1] - kZeroCellOffset;
    const std::int32_t r22 = -t.cellWeight[i2][j2];
    const std::int32_t r11 = -t.cellWeight[i1][j1];
    const std::int32_t r12 = t.cellWeight[i1][j2] - kZeroCellOffset;
    return r21 - r22 - r11 + r12 - 2 * t.concurrence[i1][i2] + t.distance[j1][j2] - 2;
}

void moveInSweepTables(SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1,
                       std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    moveWith<16>(t, v, b, i1, i2, j1, j2);
}

#if defined(VELDRIM_AVX2_PATH_BUILT)
__attribute__((target(VELDRIM_AVX2_TARGET))) void moveInSweepTablesAvx2(
    SweepTables& t, std::int32_t v, std::int32_t b, std::int32_t i1, std::int32_t i2,
    std::int32_t j1, std::int32_t j2) {
    moveWith<32>(t, v, b, i1, i2, j1, j2);
}
#endif

}  // namespace veldrim
