#include "search/sweep_engine.hpp"

#include <cassert>
#include <cstring>

#include "search/draw_mask.hpp"
#include "search/interchange.hpp"

namespace veldrim {

namespace {

constexpr std::int32_t kLanes = 16;
// Added to the candidates that can never improve (a one in row i1, or no column at
// all): every true comparison value lies in -7400 .. 7602, so a value raised by
// this much never passes. Sums with it stay below 2^15.
constexpr std::int16_t kNever = 16384;

#define VELDRIM_INLINE inline __attribute__((always_inline))

// The vector types never cross a function boundary by value: their calling
// convention differs with and without AVX.
#define VELDRIM_SPLAT(x) (Lanes16{} + static_cast<std::int16_t>(x))

VELDRIM_INLINE bool anyLane(const Lanes16& x) {
    std::uint64_t w[4];
    std::memcpy(w, &x, sizeof w);
    return ((w[0] | w[1]) | (w[2] | w[3])) != 0;
}

VELDRIM_INLINE std::int32_t lane(const Lanes16* row, std::int32_t j) {
    return row[j / kLanes][j % kLanes];
}

VELDRIM_INLINE void addToLane(Lanes16* row, std::int32_t j, std::int32_t x) {
    row[j / kLanes][j % kLanes] = static_cast<std::int16_t>(row[j / kLanes][j % kLanes] + x);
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
// threshold of i2.
struct Block {
    Lanes16 value[kVectorsPerRow];
    std::int32_t base;  // weighted(i1, j1) + 2
};

VELDRIM_INLINE void prepareBlock(const SweepTables& t, std::int32_t vectors, std::int32_t i1,
                                 std::int32_t j1, Block& block) {
    const Lanes16 never = VELDRIM_SPLAT(kNever);
    for (std::int32_t x = 0; x < vectors; ++x) {
        block.value[x] =
            t.weighted[i1][x] + t.distance[j1][x] + (t.ones[i1][x] & never) + t.beyond[x];
    }
    block.base = lane(t.weighted[i1], j1) + 2;
}

VELDRIM_INLINE std::int32_t rowThreshold(const SweepTables& t, const Block& block, std::int32_t i1,
                                         std::int32_t i2, std::int32_t j1) {
    return block.base + 2 * t.concurrence[i1][i2] - lane(t.weighted[i2], j1);
}

// Lanes set where the candidate (i2, j2) of the block improves.
VELDRIM_INLINE void improvingLanes(const SweepTables& t, const Block& block, std::int32_t vectors,
                                   std::int32_t i2, std::int32_t threshold, Lanes16* out) {
    const Lanes16 limit = VELDRIM_SPLAT(threshold);
    for (std::int32_t x = 0; x < vectors; ++x) {
        out[x] = (block.value[x] - t.weighted[i2][x] < limit) & t.ones[i2][x];
    }
}

VELDRIM_INLINE bool rowImproves(const SweepTables& t, const Block& block, std::int32_t vectors,
                                std::int32_t i2, std::int32_t threshold) {
    const Lanes16 limit = VELDRIM_SPLAT(threshold);
    Lanes16 any = VELDRIM_SPLAT(0);
    for (std::int32_t x = 0; x < vectors; ++x) {
        any |= (block.value[x] - t.weighted[i2][x] < limit) & t.ones[i2][x];
    }
    return anyLane(any);
}

// Applies the legal, improving interchange (i1, i2, j1, j2) to the working matrix
// and brings every table up to date with it; returns its change of Q.
VELDRIM_INLINE std::int32_t applyTracked(RunState& s, std::int32_t vectors, std::int32_t i1,
                                         std::int32_t i2, std::int32_t j1, std::int32_t j2) {
    SweepTables& t = s.tables;
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const std::int32_t lambda12 = t.concurrence[i1][i2];
    const std::int32_t delta = lane(t.weighted[i2], j1) - lane(t.weighted[i2], j2) -
                               lane(t.weighted[i1], j1) + lane(t.weighted[i1], j2) - 2 * lambda12 +
                               lane(t.distance[j1], j2) - 2;
    assert(delta == interchangeDelta(s.work, v, b, i1, i2, j1, j2));

    // The third rows whose concurrences with i1 and i2 shift: those that differ in
    // columns j1 and j2. The move leaves both columns unchanged in every third row.
    std::uint64_t differ[2] = {t.columnRows[j1][0] ^ t.columnRows[j2][0],
                               t.columnRows[j1][1] ^ t.columnRows[j2][1]};
    flipBit(differ, i1);
    flipBit(differ, i2);

    applyInterchange(s.work, i1, i2, j1, j2);
    t.ones[i1][j1 / kLanes][j1 % kLanes] = 0;
    t.ones[i1][j2 / kLanes][j2 % kLanes] = -1;
    t.ones[i2][j1 / kLanes][j1 % kLanes] = -1;
    t.ones[i2][j2 / kLanes][j2 % kLanes] = 0;
    flipBit(t.columnRows[j1], i1);
    flipBit(t.columnRows[j1], i2);
    flipBit(t.columnRows[j2], i1);
    flipBit(t.columnRows[j2], i2);

    // New row i1 minus new row i2, lane by lane (ones hold -1 for a one).
    Lanes16 change[kVectorsPerRow];
    for (std::int32_t x = 0; x < vectors; ++x) change[x] = t.ones[i2][x] - t.ones[i1][x];

    Lanes16* w1 = t.weighted[i1];
    Lanes16* w2 = t.weighted[i2];
    for (std::int32_t k = 0; k < v; ++k) {
        if (k == i1 || k == i2) continue;
        const std::int32_t l1 = t.concurrence[k][i1];
        const std::int32_t l2 = t.concurrence[k][i2];
        Lanes16* wk = t.weighted[k];
        // Row i1 left column j1 and entered j2, row i2 the other way round.
        addToLane(wk, j1, l2 - l1);
        addToLane(wk, j2, l1 - l2);
        if (!hasBit(differ, k)) continue;
        // e = +1 when row k holds its one in j2: its concurrence with i1 rises.
        const Lanes16* onesK = t.ones[k];
        if (hasBit(t.columnRows[j2], k)) {
            for (std::int32_t x = 0; x < vectors; ++x) {
                wk[x] += change[x];
                w1[x] -= onesK[x];
                w2[x] += onesK[x];
            }
            t.concurrence[k][i1] = t.concurrence[i1][k] = static_cast<std::int16_t>(l1 + 1);
            t.concurrence[k][i2] = t.concurrence[i2][k] = static_cast<std::int16_t>(l2 - 1);
        } else {
            for (std::int32_t x = 0; x < vectors; ++x) {
                wk[x] -= change[x];
                w1[x] += onesK[x];
                w2[x] -= onesK[x];
            }
            t.concurrence[k][i1] = t.concurrence[i1][k] = static_cast<std::int16_t>(l1 - 1);
            t.concurrence[k][i2] = t.concurrence[i2][k] = static_cast<std::int16_t>(l2 + 1);
        }
    }
    addToLane(w1, j1, lambda12);
    addToLane(w1, j2, -lambda12);
    addToLane(w2, j1, -lambda12);
    addToLane(w2, j2, lambda12);

    // Column j1 changed in rows i1 (1 -> 0) and i2 (0 -> 1), column j2 the other way:
    // its distance to a third column j moves by 2 (M[i1][j] - M[i2][j]), which is
    // twice the change vector there. The distance between j1 and j2 stays.
    const std::int32_t between = lane(t.distance[j1], j2);
    Lanes16* d1 = t.distance[j1];
    Lanes16* d2 = t.distance[j2];
    for (std::int32_t x = 0; x < vectors; ++x) {
        d1[x] += change[x] + change[x];
        d2[x] -= change[x] + change[x];
    }
    d1[j1 / kLanes][j1 % kLanes] = 0;
    d2[j2 / kLanes][j2 % kLanes] = 0;
    d1[j2 / kLanes][j2 % kLanes] = static_cast<std::int16_t>(between);
    d2[j1 / kLanes][j1 % kLanes] = static_cast<std::int16_t>(between);
    for (std::int32_t j = 0; j < b; ++j) {
        if (j == j1 || j == j2) continue;
        t.distance[j][j1 / kLanes][j1 % kLanes] = d1[j / kLanes][j % kLanes];
        t.distance[j][j2 / kLanes][j2 % kLanes] = d2[j / kLanes][j % kLanes];
    }
    return delta;
}

// Level 3 and 4 of the block (i1, j1), which holds at least one improving
// candidate: draws the rows i2 in order; a row other than i1 without an improving
// column costs its b draws at once; the first row with one draws its columns until
// the first improving j2, whose interchange is applied.
VELDRIM_INLINE void descendInBlock(RunState& s, std::int32_t vectors, const Block& block,
                                   const std::uint64_t* improvingRows, std::int32_t i1,
                                   std::int32_t j1, std::uint32_t& state, RandomJump columnsJump) {
    const SweepTables& t = s.tables;
    DrawMask rows = fullMask(s.v);
    for (;;) {
        const std::int32_t i2 = drawFromMask(rows, state);
        if (i2 == i1) continue;
        if (!hasBit(improvingRows, i2)) {
            state = applyJump(columnsJump, state);
            continue;
        }
        Lanes16 improving[kVectorsPerRow];
        improvingLanes(t, block, vectors, i2, rowThreshold(t, block, i1, i2, j1), improving);
        std::uint64_t columns[2] = {0, 0};
        for (std::int32_t j = 0; j < s.b; ++j) {
            if (lane(improving, j) != 0) columns[j >> 6] |= std::uint64_t{1} << (j & 63);
        }
        DrawMask order = fullMask(s.b);
        for (;;) {
            const std::int32_t j2 = drawFromMask(order, state);
            if (hasBit(columns, j2)) {
                s.i1 = i1;
                s.j1 = j1;
                s.i2 = i2;
                s.j2 = j2;
                s.delta = applyTracked(s, vectors, i1, i2, j1, j2);
                s.Q += s.delta;
                ++s.updts;
                return;
            }
        }
    }
}

VELDRIM_INLINE void sweepBody(RunState& s) {
    if (!s.tables.current) buildSweepTables(s);
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const std::int32_t vectors = (b + kLanes - 1) / kLanes;
    // Draws of one (i1, j1) block: v rows at level 3, and b columns under each of
    // the v - 1 rows other than i1.
    const RandomJump blockJump = randomJump(v + static_cast<std::int64_t>(v - 1) * b);
    const RandomJump columnsJump = randomJump(b);
    const std::uint64_t rowsInUse[2] = {fullMask(v).low, fullMask(v).high};
    const SweepTables& t = s.tables;

    std::uint32_t state = randomState();
    DrawMask firstRows = fullMask(v);
    for (std::int32_t p1 = 0; p1 < v; ++p1) {
        const std::int32_t i1 = drawFromMask(firstRows, state);
        DrawMask firstColumns = fullMask(b);
        for (std::int32_t p2 = 0; p2 < b; ++p2) {
            const std::int32_t j1 = drawFromMask(firstColumns, state);
            const std::uint32_t blockStart = state;
            state = applyJump(blockJump, blockStart);
            // A zero at (i1, j1) makes every candidate of the block illegal.
            if (t.ones[i1][j1 / kLanes][j1 % kLanes] == 0) continue;

            Block block;
            prepareBlock(t, vectors, i1, j1, block);
            std::uint64_t improvingRows[2] = {0, 0};
            bool any = false;
            for (std::int32_t half = 0; half < 2; ++half) {
                std::uint64_t candidates = rowsInUse[half] & ~t.columnRows[j1][half];
                while (candidates != 0) {
                    const std::int32_t i2 = half * 64 + __builtin_ctzll(candidates);
                    candidates &= candidates - 1;
                    if (rowImproves(t, block, vectors, i2, rowThreshold(t, block, i1, i2, j1))) {
                        improvingRows[half] |= std::uint64_t{1} << (i2 & 63);
                        any = true;
                    }
                }
            }
            // No improving candidate: the block's draws change nothing, and the
            // generator has been advanced past them already.
            if (!any) continue;
            std::uint32_t inBlock = blockStart;
            descendInBlock(s, vectors, block, improvingRows, i1, j1, inBlock, columnsJump);
        }
    }
    seedRandom(state);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2,popcnt,bmi"))) void sweepAvx2(RunState& s) { sweepBody(s); }
#endif

}  // namespace

void sweepPortable(RunState& s) { sweepBody(s); }

void buildSweepTables(RunState& s) {
    SweepTables& t = s.tables;
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const IncidenceMatrix& m = s.work;
    std::memset(&t, 0, sizeof t);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) {
            if (m.cells[i][j] != 0) {
                t.ones[i][j / kLanes][j % kLanes] = -1;
                flipBit(t.columnRows[j], i);
            }
        }
    }
    for (std::int32_t j = b; j < kVectorsPerRow * kLanes; ++j)
        t.beyond[j / kLanes][j % kLanes] = kNever;
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            std::int32_t x = 0;
            for (std::int32_t j = 0; j < b; ++j) x += (m.cells[k][j] != 0 && m.cells[l][j] != 0);
            t.concurrence[k][l] = t.concurrence[l][k] = static_cast<std::int16_t>(x);
        }
    }
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t i = 0; i < v; ++i) {
            const std::int32_t lambda = t.concurrence[k][i];
            if (lambda == 0) continue;
            const Lanes16 weight = VELDRIM_SPLAT(lambda);
            for (std::int32_t x = 0; x < kVectorsPerRow; ++x) {
                t.weighted[k][x] += t.ones[i][x] & weight;
            }
        }
    }
    for (std::int32_t j = 0; j < b; ++j) {
        for (std::int32_t l = 0; l < b; ++l) {
            const std::int32_t d = __builtin_popcountll(t.columnRows[j][0] ^ t.columnRows[l][0]) +
                                   __builtin_popcountll(t.columnRows[j][1] ^ t.columnRows[l][1]);
            t.distance[j][l / kLanes][l % kLanes] = static_cast<std::int16_t>(d);
        }
    }
    t.current = true;
}

void sweepFast(RunState& s) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
    if (avx2) {
        sweepAvx2(s);
        return;
    }
#endif
    sweepPortable(s);
}

}  // namespace veldrim
