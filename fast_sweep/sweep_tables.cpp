#include "fast_sweep/sweep_tables.hpp"

#include <cstring>

#include "fast_sweep/row_bounds.hpp"

namespace veldrim {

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
            const std::int32_t x = bitCount(t.rowColumns[k] & t.rowColumns[l]);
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
                static_cast<std::int16_t>(bitCount(t.columnRows[j] ^ t.columnRows[l]));
        }
    }
    std::int32_t fewest = b > 0 ? bitCount(t.columnRows[0]) : 0;
    std::int32_t most = fewest;
    for (std::int32_t j = 1; j < b; ++j) {
        const std::int32_t n = bitCount(t.columnRows[j]);
        most = n > most ? n : most;
        fewest = n < fewest ? n : fewest;
    }
    t.twoClasses = most > fewest;
    for (std::int32_t c = 0; c < 2; ++c) {
        for (std::int32_t l = 0; l < kTableLanes; ++l) t.classCeiling[c][l] = -32768;
    }
    for (std::int32_t j = 0; j < b; ++j) {
        const std::int32_t c = t.twoClasses && bitCount(t.columnRows[j]) == most ? 1 : 0;
        t.classCeiling[c][j] = 32767;
    }
    tightenRowBounds(t, v, b);
    // Level 3 draws v rows, and level 4 b columns under each of the v - 1 rows
    // other than i1; a pass draws b columns at level 2, each followed by a block.
    const std::int64_t blockDraws = v + static_cast<std::int64_t>(v - 1) * b;
    t.blockJump = randomJump(blockDraws);
    t.columnsJump = randomJump(b);
    t.passJump = randomJump(b * (1 + blockDraws));
    t.rowBatch = batchSteps(randomJump(1), randomJump(b + 1));
}

namespace {

// The lanes a restart copies at a time: 16, 32 bytes.
constexpr std::int32_t kCopyStretchLanes = 16;
// The fewest vectors of a path that cover n lanes end within n rounded up to a
// stretch when the path's lanes divide a stretch, as 8 (16 bytes) and 16 (32
// bytes) do; the paths' widths are powers of two, so the widest's dividing it is
// enough.
static_assert(kCopyStretchLanes % kLaneCount<kWidestVectorBytes> == 0,
              "the widest path's vectors end within the stretches a restart copies");

// The first `lanes` lanes (a whole number of stretches) of `rows` table rows, a
// stretch at a time.
void copyRowStarts(const std::int16_t (*from)[kTableLanes], std::int16_t (*to)[kTableLanes],
                   std::int32_t rows, std::int32_t lanes) {
    for (std::int32_t i = 0; i < rows; ++i) {
        for (std::int32_t l = 0; l < lanes; l += kCopyStretchLanes) {
            std::memcpy(&to[i][l], &from[i][l], kCopyStretchLanes * sizeof(std::int16_t));
        }
    }
}

// The lanes of a table row that a shape's vectors reach: n rounded up to a
// stretch, so that the V vectors of W bytes that cover n lanes (V W / 2 lanes)
// lie within them on every path.
constexpr std::int32_t reachedLanes(std::int32_t n) {
    return (n + kCopyStretchLanes - 1) / kCopyStretchLanes * kCopyStretchLanes;
}

}  // namespace

void copySweepTables(const SweepTables& from, SweepTables& to, std::int32_t v, std::int32_t b) {
    // A restart at 5 x 6 copied 5,120 bytes of whole table rows (20 rows of 256
    // bytes) for 226 bytes of entries in use; one stretch a row is 640 bytes. The
    // lanes past those copied hold the same in both tables (see the contract).
    copyRowStarts(from.cellWeight, to.cellWeight, v, reachedLanes(b));
    copyRowStarts(from.distance, to.distance, b, reachedLanes(b));
    copyRowStarts(from.concurrence, to.concurrence, v, reachedLanes(v));
    copyRowStarts(from.classCeiling, to.classCeiling, 2, reachedLanes(b));
    copyRowStarts(from.rowBound, to.rowBound, 2, reachedLanes(v));
    std::memcpy(to.columnRows, from.columnRows, sizeof from.columnRows[0] * b);
    std::memcpy(to.rowColumns, from.rowColumns, sizeof from.rowColumns[0] * v);
    to.twoClasses = from.twoClasses;
    to.rowBoundsLoose = from.rowBoundsLoose;
    to.blockJump = from.blockJump;
    to.columnsJump = from.columnsJump;
    to.passJump = from.passJump;
    to.rowBatch = from.rowBatch;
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

bool concurrencesMatchRowSets(const SweepTables& t, std::int32_t v, std::int32_t i) {
    for (std::int32_t k = 0; k < v; ++k) {
        const std::int32_t common = k == i ? 0 : bitCount(t.rowColumns[i] & t.rowColumns[k]);
        if (t.concurrence[i][k] != common) return false;
    }
    return true;
}

}  // namespace veldrim
