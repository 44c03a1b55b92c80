#include "search/sweep_engine.hpp"

#include <cassert>
#include <cstring>

#include "search/draw_mask.hpp"
#include "search/interchange.hpp"
#include "search/processor.hpp"

// The 32-byte vectors below never cross a call: every function that takes or
// returns one is inlined. The compilers' note that their calling convention
// differs with and without AVX therefore concerns no code here.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace veldrim {

namespace {

// Sixteen signed 16-bit lanes: sixteen consecutive columns of a table row.
typedef std::int16_t Lanes16 __attribute__((vector_size(32)));
constexpr std::int32_t kLanes = 16;

// Added to the candidates that can never improve (a one in row i1, or no column at
// all): every true comparison value lies in -7400 .. 7602, so a value raised by
// this much never passes. Sums with it stay below 2^15.
constexpr std::int16_t kNever = 16384;

#define VELDRIM_INLINE inline __attribute__((always_inline))

VELDRIM_INLINE Lanes16 load(const std::int16_t* p) {
    Lanes16 x;
    std::memcpy(&x, p, sizeof x);
    return x;
}

VELDRIM_INLINE void store(std::int16_t* p, Lanes16 x) { std::memcpy(p, &x, sizeof x); }

// The value in every lane, by a shuffle of lane 0: the compilers turn this into
// one broadcast, where adding a scalar to a vector becomes sixteen insertions.
VELDRIM_INLINE Lanes16 splat(std::int32_t x) {
    Lanes16 lane0 = {};
    lane0[0] = static_cast<std::int16_t>(x);
#if defined(__clang__)
    return __builtin_shufflevector(lane0, lane0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
#else
    return __builtin_shuffle(lane0, Lanes16{});
#endif
}

VELDRIM_INLINE bool anyLane(Lanes16 x) {
    std::uint64_t w[4];
    std::memcpy(w, &x, sizeof w);
    return ((w[0] | w[1]) | (w[2] | w[3])) != 0;
}

VELDRIM_INLINE bool hasBit(const std::uint64_t* set, std::int32_t k) {
    return ((set[k >> 6] >> (k & 63)) & 1) != 0;
}

VELDRIM_INLINE void flipBit(std::uint64_t* set, std::int32_t k) {
    set[k >> 6] ^= std::uint64_t{1} << (k & 63);
}

// The per-block comparison values: for every column j2, weighted(i1, j2) +
// distance(j1, j2), raised past any threshold where row i1 holds a one (j1 among
// them) and in the lanes from b on. The block's candidate (i2, j2) improves exactly
// when M[i2][j2] is a one and this value minus weighted(i2, j2) is below the row
// threshold of i2. V is the number of vectors that cover the b columns.
template <int V>
struct Block {
    Lanes16 value[V];
    std::int32_t base;  // weighted(i1, j1) + 2
};

template <int V>
VELDRIM_INLINE void prepareBlock(const SweepTables& t, std::int32_t i1, std::int32_t j1,
                                 Block<V>& block) {
    const Lanes16 never = splat(kNever);
    for (std::int32_t x = 0; x < V; ++x) {
        const std::int32_t at = x * kLanes;
        block.value[x] = load(&t.weighted[i1][at]) + load(&t.distance[j1][at]) +
                         (load(&t.ones[i1][at]) & never) + load(&t.beyond[at]);
    }
    block.base = t.weighted[i1][j1] + 2;
}

VELDRIM_INLINE std::int32_t rowThreshold(const SweepTables& t, std::int32_t base, std::int32_t i1,
                                         std::int32_t i2, std::int32_t j1) {
    return base + 2 * t.concurrence[i1][i2] - t.weighted[i2][j1];
}

template <int V>
VELDRIM_INLINE Lanes16 improvingLanes(const SweepTables& t, const Block<V>& block, std::int32_t i2,
                                      std::int32_t x, Lanes16 limit) {
    const std::int32_t at = x * kLanes;
    return (block.value[x] - load(&t.weighted[i2][at]) < limit) & load(&t.ones[i2][at]);
}

// Finds the rows i2 that hold an improving candidate of the block; they all hold a
// zero in column j1, and none is i1. Returns whether there is one.
template <int V>
VELDRIM_INLINE bool findImprovingRows(const SweepTables& t, const Block<V>& block,
                                      const std::uint64_t* rowsInUse, std::int32_t i1,
                                      std::int32_t j1, std::uint64_t* rows) {
    bool found = false;
    for (std::int32_t half = 0; half < 2; ++half) {
        std::uint64_t candidates = rowsInUse[half] & ~t.columnRows[j1][half];
        std::uint64_t hits = 0;
        while (candidates != 0) {
            const std::int32_t bit = __builtin_ctzll(candidates);
            candidates &= candidates - 1;
            const std::int32_t i2 = half * 64 + bit;
            const Lanes16 limit = splat(rowThreshold(t, block.base, i1, i2, j1));
            Lanes16 any = improvingLanes(t, block, i2, 0, limit);
            for (std::int32_t x = 1; x < V; ++x) any |= improvingLanes(t, block, i2, x, limit);
            // Without a branch: whether a row improves is hard to predict.
            hits |= static_cast<std::uint64_t>(anyLane(any)) << bit;
        }
        rows[half] = hits;
        found = found || hits != 0;
    }
    return found;
}

// Applies the legal, improving interchange (i1, i2, j1, j2) to the working matrix
// and brings every table up to date with it; returns its change of Q.
template <int V>
VELDRIM_INLINE std::int32_t applyTracked(RunState& s, std::int32_t i1, std::int32_t i2,
                                         std::int32_t j1, std::int32_t j2) {
    SweepTables& t = s.tables;
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const std::int32_t lambda12 = t.concurrence[i1][i2];
    const std::int32_t delta = t.weighted[i2][j1] - t.weighted[i2][j2] - t.weighted[i1][j1] +
                               t.weighted[i1][j2] - 2 * lambda12 + t.distance[j1][j2] - 2;
    assert(delta == interchangeDelta(s.work, v, b, i1, i2, j1, j2));

    // The third rows whose concurrences with i1 and i2 shift: those that differ in
    // columns j1 and j2. The move leaves both columns unchanged in every third row.
    std::uint64_t differ[2] = {t.columnRows[j1][0] ^ t.columnRows[j2][0],
                               t.columnRows[j1][1] ^ t.columnRows[j2][1]};
    flipBit(differ, i1);
    flipBit(differ, i2);

    applyInterchange(s.work, i1, i2, j1, j2);
    t.ones[i1][j1] = 0;
    t.ones[i1][j2] = -1;
    t.ones[i2][j1] = -1;
    t.ones[i2][j2] = 0;
    flipBit(t.columnRows[j1], i1);
    flipBit(t.columnRows[j1], i2);
    flipBit(t.columnRows[j2], i1);
    flipBit(t.columnRows[j2], i2);
    flipBit(t.rowColumns[i1], j1);
    flipBit(t.rowColumns[i1], j2);
    flipBit(t.rowColumns[i2], j1);
    flipBit(t.rowColumns[i2], j2);

    // New row i1 minus new row i2, lane by lane (ones hold -1 for a one).
    Lanes16 change[V];
    for (std::int32_t x = 0; x < V; ++x) {
        change[x] = load(&t.ones[i2][x * kLanes]) - load(&t.ones[i1][x * kLanes]);
    }
    // Sum over the shifting third rows k of e(k) * ones(k), with e(k) = +1 when row k
    // holds its one in j2 (its concurrence with i1 rises) and -1 when in j1.
    Lanes16 shifted[V];
    for (std::int32_t x = 0; x < V; ++x) shifted[x] = Lanes16{};

    for (std::int32_t k = 0; k < v; ++k) {
        if (k == i1 || k == i2) continue;
        const std::int32_t l1 = t.concurrence[k][i1];
        const std::int32_t l2 = t.concurrence[k][i2];
        std::int16_t* wk = t.weighted[k];
        // Row i1 left column j1 and entered j2, row i2 the other way round.
        wk[j1] = static_cast<std::int16_t>(wk[j1] + l2 - l1);
        wk[j2] = static_cast<std::int16_t>(wk[j2] + l1 - l2);
    }
    // The shifting rows, taken from their bit set; the sign comes in as a factor,
    // since which way a row shifts cannot be predicted.
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = differ[half]; w != 0; w &= w - 1) {
            const std::int32_t k = half * 64 + __builtin_ctzll(w);
            const std::int32_t e = hasBit(t.columnRows[j2], k) ? 1 : -1;
            const Lanes16 sign = splat(e);
            std::int16_t* wk = t.weighted[k];
            const std::int16_t* onesK = t.ones[k];
            for (std::int32_t x = 0; x < V; ++x) {
                store(&wk[x * kLanes], load(&wk[x * kLanes]) + change[x] * sign);
                shifted[x] += load(&onesK[x * kLanes]) * sign;
            }
            t.concurrence[k][i1] = t.concurrence[i1][k] =
                static_cast<std::int16_t>(t.concurrence[k][i1] + e);
            t.concurrence[k][i2] = t.concurrence[i2][k] =
                static_cast<std::int16_t>(t.concurrence[k][i2] - e);
        }
    }
    // weighted(i1, .) gains e(k) M[k][.] for each shifting row, weighted(i2, .) loses
    // it; the ones hold -M.
    std::int16_t* w1 = t.weighted[i1];
    std::int16_t* w2 = t.weighted[i2];
    for (std::int32_t x = 0; x < V; ++x) {
        store(&w1[x * kLanes], load(&w1[x * kLanes]) - shifted[x]);
        store(&w2[x * kLanes], load(&w2[x * kLanes]) + shifted[x]);
    }
    w1[j1] = static_cast<std::int16_t>(w1[j1] + lambda12);
    w1[j2] = static_cast<std::int16_t>(w1[j2] - lambda12);
    w2[j1] = static_cast<std::int16_t>(w2[j1] - lambda12);
    w2[j2] = static_cast<std::int16_t>(w2[j2] + lambda12);

    // Column j1 changed in rows i1 (1 -> 0) and i2 (0 -> 1), column j2 the other way:
    // its distance to a third column j moves by 2 (M[i1][j] - M[i2][j]), which is
    // twice the change vector there. The distance between j1 and j2 stays.
    std::int16_t* d1 = t.distance[j1];
    std::int16_t* d2 = t.distance[j2];
    const std::int16_t between = d1[j2];
    for (std::int32_t x = 0; x < V; ++x) {
        store(&d1[x * kLanes], load(&d1[x * kLanes]) + change[x] + change[x]);
        store(&d2[x * kLanes], load(&d2[x * kLanes]) - change[x] - change[x]);
    }
    d1[j1] = 0;
    d2[j2] = 0;
    d1[j2] = between;
    d2[j1] = between;
    for (std::int32_t j = 0; j < b; ++j) {
        t.distance[j][j1] = d1[j];
        t.distance[j][j2] = d2[j];
    }
    return delta;
}

// One draw at position r, seen from the followed items at the given positions:
// returns the index of the one drawn, or -1, and moves those behind r one place
// forward, as the removal does. Free of branches, since the outcome of a draw
// cannot be predicted.
VELDRIM_INLINE std::int32_t followDraw(std::int16_t* position, std::int32_t members,
                                       std::int32_t r) {
    std::int32_t hit = -1;
    for (std::int32_t m = 0; m < members; ++m) {
        hit = position[m] == r ? m : hit;
        position[m] = static_cast<std::int16_t>(position[m] - (position[m] > r));
    }
    return hit;
}

// Levels 3 and 4 of the block (i1, j1), which holds an improving candidate in each
// of the given rows. Only the positions that matter are followed through the draws:
// those of the improving rows and of i1 in the row list, then those of the
// improving columns in the column list; every other draw only moves them. A row
// other than i1 without an improving column costs its b draws at once. The first
// improving column drawn under the first improving row drawn is the move.
template <int V>
VELDRIM_INLINE void descendInBlock(RunState& s, const Block<V>& block, const std::uint64_t* rows,
                                   std::int32_t i1, std::int32_t j1, std::uint32_t& state) {
    const SweepTables& t = s.tables;
    std::int16_t position[kTableLanes];
    std::int16_t member[kTableLanes];
    std::int32_t members = 0;
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = rows[half]; w != 0; w &= w - 1) {
            const auto row = static_cast<std::int16_t>(half * 64 + __builtin_ctzll(w));
            member[members] = row;
            position[members] = row;
            ++members;
        }
    }
    std::int32_t positionOfI1 = i1;
    std::int32_t i2 = -1;
    for (std::int32_t count = s.v;; --count) {
        const std::int32_t r = drawPosition(state, count);
        const std::int32_t hit = followDraw(position, members, r);
        if (hit >= 0) {
            i2 = member[hit];
            break;
        }
        if (r == positionOfI1) {
            positionOfI1 = -1;  // drawn: no column draws follow it
            continue;
        }
        positionOfI1 -= positionOfI1 > r;
        state = applyJump(t.columnsJump, state);
    }

    const Lanes16 limit = splat(rowThreshold(t, block.base, i1, i2, j1));
    members = 0;
    for (std::int32_t x = 0; x < V; ++x) {
        const Lanes16 lanes = improvingLanes(t, block, i2, x, limit);
        for (std::int32_t l = 0; l < kLanes; ++l) {
            // Written every time, kept only for an improving lane: no branch.
            member[members] = static_cast<std::int16_t>(x * kLanes + l);
            position[members] = member[members];
            members += lanes[l] != 0;
        }
    }
    for (std::int32_t count = s.b;; --count) {
        const std::int32_t hit = followDraw(position, members, drawPosition(state, count));
        if (hit >= 0) {
            const std::int32_t j2 = member[hit];
            s.i1 = i1;
            s.j1 = j1;
            s.i2 = i2;
            s.j2 = j2;
            s.delta = applyTracked<V>(s, i1, i2, j1, j2);
            s.Q += s.delta;
            ++s.updts;
            return;
        }
    }
}

// Judges the blocks of row i1 in column order, on the matrix as it stands, until
// one holds an improving candidate: the blocks judged without one go into `idle`,
// and the column of the first improving block (or -1) is returned with its rows.
template <int V>
VELDRIM_INLINE std::int32_t firstImprovingBlock(const SweepTables& t,
                                                const std::uint64_t* rowsInUse, std::int32_t i1,
                                                std::uint64_t* idle, std::uint64_t* rows) {
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = t.rowColumns[i1][half]; w != 0; w &= w - 1) {
            const std::int32_t j1 = half * 64 + __builtin_ctzll(w);
            Block<V> block;
            prepareBlock<V>(t, i1, j1, block);
            if (findImprovingRows<V>(t, block, rowsInUse, i1, j1, rows)) return j1;
            flipBit(idle, j1);
        }
    }
    return -1;
}

template <int V>
VELDRIM_INLINE void sweepBody(RunState& s) {
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const SweepTables& t = s.tables;
    const DrawMask allRows = fullMask(v);
    const std::uint64_t rowsInUse[2] = {allRows.low, allRows.high};

    std::uint32_t state = randomState();
    DrawMask firstRows = allRows;
    for (std::int32_t p1 = 0; p1 < v; ++p1) {
        const std::int32_t i1 = drawFromMask(firstRows, state);
        std::uint64_t idle[2] = {0, 0};
        std::uint64_t firstRowsFound[2];
        const std::int32_t first = firstImprovingBlock<V>(t, rowsInUse, i1, idle, firstRowsFound);
        // Without an improving block in row i1 the whole pass under it moves
        // nothing, and its draws are skipped at once.
        if (first < 0) {
            state = applyJump(t.passJump, state);
            continue;
        }
        // Until the first move of this pass the matrix is the one just judged, so
        // those judgements stand; after it, every block is judged when it comes.
        bool moved = false;
        DrawMask firstColumns = fullMask(b);
        for (std::int32_t p2 = 0; p2 < b; ++p2) {
            const std::int32_t j1 = drawFromMask(firstColumns, state);
            std::uint32_t inBlock = state;
            // Whatever the block does, its draws end here.
            state = applyJump(t.blockJump, state);
            // A zero at (i1, j1) makes every candidate of the block illegal.
            if (t.ones[i1][j1] == 0) continue;
            if (!moved && hasBit(idle, j1)) continue;
            Block<V> block;
            prepareBlock<V>(t, i1, j1, block);
            std::uint64_t rows[2];
            if (!moved && j1 == first) {
                rows[0] = firstRowsFound[0];
                rows[1] = firstRowsFound[1];
            } else if (!findImprovingRows<V>(t, block, rowsInUse, i1, j1, rows)) {
                continue;
            }
            descendInBlock<V>(s, block, rows, i1, j1, inBlock);
            moved = true;
        }
    }
    seedRandom(state);
}

template <int V>
VELDRIM_INLINE void sweepWithVectors(RunState& s) {
    if constexpr (V > 1) {
        if ((s.b + kLanes - 1) / kLanes < V) {
            sweepWithVectors<V - 1>(s);
            return;
        }
    }
    sweepBody<V>(s);
}

// Builds every table from the working matrix.
VELDRIM_INLINE void buildTables(RunState& s) {
    static_assert((kMaxColumns + kLanes - 1) / kLanes <= 7, "seven vectors cover every row");
    SweepTables& t = s.tables;
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const IncidenceMatrix& m = s.work;
    std::memset(&t, 0, sizeof t);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) {
            if (m.cells[i][j] != 0) {
                t.ones[i][j] = -1;
                flipBit(t.columnRows[j], i);
                flipBit(t.rowColumns[i], j);
            }
        }
    }
    for (std::int32_t j = b; j < kTableLanes; ++j) t.beyond[j] = kNever;
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            const std::int32_t x = __builtin_popcountll(t.rowColumns[k][0] & t.rowColumns[l][0]) +
                                   __builtin_popcountll(t.rowColumns[k][1] & t.rowColumns[l][1]);
            t.concurrence[k][l] = t.concurrence[l][k] = static_cast<std::int16_t>(x);
        }
    }
    constexpr std::int32_t kRowVectors = kTableLanes / kLanes;
    for (std::int32_t k = 0; k < v; ++k) {
        Lanes16 sum[kRowVectors] = {};
        for (std::int32_t i = 0; i < v; ++i) {
            const Lanes16 lambda = splat(t.concurrence[k][i]);
            for (std::int32_t x = 0; x < kRowVectors; ++x) {
                sum[x] += load(&t.ones[i][x * kLanes]) & lambda;
            }
        }
        for (std::int32_t x = 0; x < kRowVectors; ++x) store(&t.weighted[k][x * kLanes], sum[x]);
    }
    for (std::int32_t j = 0; j < b; ++j) {
        for (std::int32_t l = 0; l < b; ++l) {
            const std::int32_t d = __builtin_popcountll(t.columnRows[j][0] ^ t.columnRows[l][0]) +
                                   __builtin_popcountll(t.columnRows[j][1] ^ t.columnRows[l][1]);
            t.distance[j][l] = static_cast<std::int16_t>(d);
        }
    }
    const std::int64_t blockDraws = v + static_cast<std::int64_t>(v - 1) * b;
    t.blockJump = randomJump(blockDraws);
    t.columnsJump = randomJump(b);
    t.passJump = randomJump(b * (1 + blockDraws));
}

// Copies the part of the tables that the shape uses.
void copyTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b) {
    const std::size_t rowBytes = sizeof from.weighted[0];
    std::memcpy(to.weighted, from.weighted, rowBytes * v);
    std::memcpy(to.ones, from.ones, rowBytes * v);
    std::memcpy(to.distance, from.distance, rowBytes * b);
    std::memcpy(to.beyond, from.beyond, sizeof from.beyond);
    std::memcpy(to.concurrence, from.concurrence, sizeof from.concurrence[0] * v);
    std::memcpy(to.columnRows, from.columnRows, sizeof from.columnRows[0] * b);
    std::memcpy(to.rowColumns, from.rowColumns, sizeof from.rowColumns[0] * v);
    to.blockJump = from.blockJump;
    to.columnsJump = from.columnsJump;
    to.passJump = from.passJump;
}

// Brings the tables in line with the working matrix, which holds the starting
// matrix whenever they are out of date: built once, copied at every restart.
VELDRIM_INLINE void makeTablesCurrent(RunState& s) {
    if (s.tablesCurrent) return;
    if (s.startTablesKept) {
        copyTables(s.startTables, s.tables, s.v, s.b);
    } else {
        buildTables(s);
        copyTables(s.tables, s.startTables, s.v, s.b);
        s.startTablesKept = true;
    }
    s.tablesCurrent = true;
}

void sweepGeneric(RunState& s) {
    s.sweepPathTaken = static_cast<std::int32_t>(SweepPath::generic);
    makeTablesCurrent(s);
    sweepWithVectors<7>(s);
}

#if defined(VELDRIM_AVX2_PATH_BUILT)
__attribute__((target(VELDRIM_AVX2_TARGET))) void sweepAvx2(RunState& s) {
    s.sweepPathTaken = static_cast<std::int32_t>(SweepPath::avx2);
    makeTablesCurrent(s);
    sweepWithVectors<7>(s);
}
#endif

}  // namespace

bool sweepPathBuilt(SweepPath path) {
    switch (path) {
        case SweepPath::generic:
            return true;
        case SweepPath::avx2:
#if defined(VELDRIM_AVX2_PATH_BUILT)
            return true;
#else
            return false;
#endif
    }
    return false;
}

bool processorRunsSweepPath(SweepPath path) {
    switch (path) {
        case SweepPath::generic:
            return true;
        case SweepPath::avx2:
            return processorRunsAvx2();
    }
    return false;
}

SweepPath sweepPathInUse() {
    static const SweepPath inUse =
        sweepPathBuilt(SweepPath::avx2) && processorRunsSweepPath(SweepPath::avx2)
            ? SweepPath::avx2
            : SweepPath::generic;
    return inUse;
}

void sweepOnPath(SweepPath path, RunState& s) {
    assert(sweepPathBuilt(path) && processorRunsSweepPath(path));
#if defined(VELDRIM_AVX2_PATH_BUILT)
    if (path == SweepPath::avx2) {
        sweepAvx2(s);
        return;
    }
#endif
    sweepGeneric(s);
}

void sweepFast(RunState& s) { sweepOnPath(sweepPathInUse(), s); }

void buildSweepTables(RunState& s) { buildTables(s); }

}  // namespace veldrim
