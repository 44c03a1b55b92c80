// The fast sweep: the plain sweep (plain_sweep.cpp) move for move and draw for
// draw, without judging its candidates one by one.
//
// Its derivation, section by section, each beside the code it derives; the
// labels name the formulas, and the code cites them where it computes them:
//   1. The loops                                  here
//   2. The tables: the change of Q, (D)           sweep_tables.hpp
//   3. The row threshold: (T), the row limit (L)  block.hpp
//   4. A block holds at most one move             here
//   5. Draws, and the jumps over them             draw_bytes.hpp
//   6. Passes                                     here
//   7. Under a move: the sum (S), distances (H)   table_update.cpp
//   8. Rows rejected by a bound: (B), rise (U)    row_bounds.hpp
//   9. Draws followed by position: (K), (M), (F)  draw_bytes.hpp
//  10. A block expected to hold a move            here
// The vectors are lanes.hpp; the sets of rows and columns, bit_set.hpp; the
// paths and which processor runs which, sweep_paths.hpp.
//
// 1. The loops. The plain sweep nests four draw levels. Here they are named:
//      the pass      i1 drawn from the rows     (level 1, v per sweep)
//      the block     (i1, j1), j1 drawn from the columns (level 2, b per pass)
//      the row       i2 drawn from the rows     (level 3, v per block)
//      the candidate j2 drawn from the columns  (level 4, b per row i2 != i1)
//    A candidate is legal when M[i1][j1] = 1, M[i1][j2] = 0, M[i2][j1] = 0 and
//    M[i2][j2] = 1, and is applied when its change of Q, delta, is negative.
//
// 4. A block holds at most one move. Every candidate of the block (i1, j1) needs
//    M[i1][j1] = 1, and its move sets M[i1][j1] = 0; no later candidate of the
//    block can set it back, since each needs it to be 1. So the block's first
//    improving legal candidate in draw order is its only move, and until then
//    the matrix is the one the block started with. On that matrix the first row
//    i2 drawn that satisfies (T), and under it the first column j2 drawn whose
//    lane passes, is the move (descendInBlock).
//
// 6. Passes. If no block of pass i1 holds an improving candidate on the matrix
//    the pass starts with, the pass moves nothing (by 4, each block then sees
//    that same matrix) and all its draws are one jump. Otherwise the blocks are
//    first judged in column order up to the first improving one,
//    `firstImproving` (the pre-scan); the blocks it judged without one are the
//    set `idle`. Then the columns j1 are drawn, and each block is judged on the
//    matrix of the moment, when its column is drawn (judgeBlock); `moved` tells
//    whether the pass has applied a move. Until the first move that matrix is
//    the pass's start, so the pre-scan's judgements stand: a block in `idle`
//    holds no move, the block `firstImproving` holds one, and a block whose
//    column lies past it in column order, which the pre-scan never reached, is
//    judged when it is drawn, as after a move. After the first move the
//    pre-scan says nothing. A block that follows one with a move (`lastMoved`)
//    is judged row by row as its rows are drawn while the sweep finds such
//    blocks mostly holding a move (10); any other block first has all its rows
//    judged at once, so that a block without a move costs no draws. Either way
//    the same rows are found improving on the same matrix. A block with a zero
//    at (i1, j1) holds no legal candidate and is skipped.
//
// 10. A block expected to hold a move. In the first sweep of a descent most
//    blocks that follow one with a move hold one too, and the first improving
//    row drawn ends the judging, so that drawing the rows one by one pays; in
//    the later sweeps such a block mostly holds nothing, and drawing its rows
//    one by one then costs every row's draw and a test of every row with a zero
//    at j1, where one judgement of all its rows at once costs no draw. Two
//    rules keep what pays of each, and neither changes a step:
//    (a) Which way a block is judged is a choice of method alone. By 4, until
//        the block's move the matrix is the one the block started with, so its
//        set I of improving rows is fixed when the block starts; judged row by
//        row or all at once, the move's row is the first row of I drawn and the
//        move the first column drawn under it whose lane passes (moveInRow),
//        and a block with I empty moves nothing. Whatever the block does, its
//        draws end blockJump steps after its start (5), where the pass puts the
//        generator itself. So the choice may follow anything the sweep has seen;
//        it follows MoveExpectation, a running share of the blocks after a move
//        that held one, which sends such a block to its draws only while the
//        share is at least one half.
//    (b) A block sent to its draws draws its rows one by one for kDescentBudget
//        draws at most (descendOnBudget), with the steps of descendInBlock: a
//        row other than i1 with a zero at j1 that passes (T) is in I and, as
//        the first of I drawn, is the move's row; any other row other than i1
//        costs its b column draws as one jump, and i1 none. If the budget ends
//        without the move, every row drawn so far lies outside I, so the rows of
//        I are among those not drawn yet, and all of them are judged at once:
//        by their bounds and (T) where the shape keeps bounds (improvingRows, 8,
//        which returns exactly I), by (T) over the undrawn rows with a zero at
//        j1 elsewhere (improvingRowsAmong, which returns I too, since I holds no
//        drawn row). If I is empty the block holds no move and ends there, its
//        remaining draws left to the pass's jump. Otherwise the draws go on
//        from the same list and the same generator state, a row outside I (i1
//        aside) costing its column draws as one jump, and the first row of I
//        drawn is the move's row: the steps descendInBlock would have taken.

#include "fast_sweep/sweep_engine.hpp"

#include <cassert>

#include "fast_sweep/bit_set.hpp"
#include "fast_sweep/block.hpp"
#include "fast_sweep/draw_bytes.hpp"
#include "fast_sweep/lanes.hpp"
#include "fast_sweep/row_bounds.hpp"
#include "fast_sweep/table_update.hpp"
#include "search/interchange.hpp"

namespace veldrim {

#if defined(VELDRIM_COUNT_ROW_CHECKS)
RowCheckCounts rowCheckCounts{};
DescentCounts descentCounts{};
MoveLog moveLog{};
#endif

namespace {

// Applies the legal, improving interchange (i1, i2, j1, j2) to the working matrix
// and to the tables (with path P's own table update), and counts it.
template <SweepPath P>
VELDRIM_INLINE void applyMove(RunState& s, SweepTables& tables, std::int32_t i1, std::int32_t i2,
                              std::int32_t j1, std::int32_t j2) {
    const std::int32_t delta = deltaFromTables(tables, i1, i2, j1, j2);
    assert(interchangeLegal(s.work, i1, i2, j1, j2));
    assert(delta == interchangeDelta(s.work, s.v, s.b, i1, i2, j1, j2));
    assert(delta < 0);
    applyInterchange(s.work, i1, i2, j1, j2);
    moveInSweepTables(OnPath<P>{}, tables, s.v, s.b, i1, i2, j1, j2);
#if defined(VELDRIM_COUNT_ROW_CHECKS)
    if (moveLog.recording && moveLog.count < MoveLog::kCapacity) {
        moveLog.moves[moveLog.count++] = {
            static_cast<std::int8_t>(i1), static_cast<std::int8_t>(i2),
            static_cast<std::int8_t>(j1), static_cast<std::int8_t>(j2)};
    }
#endif
    s.Q += delta;
    ++s.updts;
}

// Level 4 under the row i2 of the move: the columns are drawn as the plain
// sweep draws them, and the first whose lane passes is the move; one exists,
// since the row holds an improving candidate. `state` is the generator just
// after the draw of i2. On the shapes that keep row bounds, where few columns
// improve, only they are followed through the draws (9). In V vectors of path
// P's W bytes.
template <SweepPath P, int V, int W = vectorBytesOf(P)>
VELDRIM_INLINE void moveInRow(RunState& s, SweepTables& tables, const Block<W, V>& block,
                              std::int32_t i1, std::int32_t i2, std::int32_t j1,
                              std::uint32_t state) {
    const SweepTables& t = tables;
    assert((rowImproves<W, V>(t, block, i1, i2, j1)));
    const Lanes<W> limit = splatLanes<W>(rowLimit<W, V>(t, block, i1, i2, j1));
    std::uint32_t bits[V];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 0; x < V; ++x) {
        bits[x] = laneBits(improvingLanes<W, V>(t, block, i2, x, limit));
    }
    FollowedItems<W> followed;
    if (kBounded<W, V> && followItems<W>(bits, V, followed)) {
        const std::int32_t j2 = drawFirstFollowed<W>(followed, s.b, state);
        applyMove<P>(s, tables, i1, i2, j1, j2);
        return;
    }
    DrawBytes columnList;
    fillBytes(columnList, s.b);
    for (;;) {
        const std::int32_t j2 = drawFromBytes<W>(columnList, state);
        if (((bits[j2 / kLaneCount<W>] >> (j2 % kLaneCount<W>)) & 1) != 0) {
            applyMove<P>(s, tables, i1, i2, j1, j2);
            return;
        }
    }
}

// The row of a block's move, and the generator just after that row's draw, for
// moveInRow; row -1 for a block without a move. The descents below find it and
// the block's judge applies the move, at one place for all of them (which keeps
// the sweep's stack small where nothing is inlined away, as under the
// sanitizers).
struct MoveRow {
    std::int32_t row;
    std::uint32_t state;
};

// Level 3 of the block (i1, j1), whose improving rows are not known yet (by 4
// and 5 of the derivation). The rows are drawn as the plain sweep draws them
// and judged in that order: a row other than i1 that holds no improving
// candidate costs its b column draws at once, and the first that holds one is
// the row of the move. `state` is the generator at the start of the block.
template <int W, int V>
VELDRIM_INLINE MoveRow descendInBlock(const RunState& s, const SweepTables& t,
                                      const Block<W, V>& block, std::int32_t i1, std::int32_t j1,
                                      std::uint32_t state) {
#if defined(VELDRIM_COUNT_ROW_CHECKS)
    ++descentCounts.descended;
#endif
    DrawBytes rowList;
    fillBytes(rowList, s.v);
    for (std::int32_t p3 = 0; p3 < s.v; ++p3) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        if (row == i1) continue;  // level 4 is not entered for it
        if (!hasBit(t.columnRows[j1], row) && rowImproves<W, V>(t, block, i1, row, j1)) {
            return MoveRow{row, state};
        }
        state = applyJump(t.columnsJump, state);
    }
#if defined(VELDRIM_COUNT_ROW_CHECKS)
    ++descentCounts.withoutMove;
#endif
    return MoveRow{-1, state};
}

// The rows a block expected to hold a move draws one by one before it judges
// the rest at once (10). 6 to 16 measure alike (doc/performance.md).
inline constexpr std::int32_t kDescentBudget = 8;

// Level 3 of a block expected to hold a move (10): its rows are drawn and
// judged one by one, as descendInBlock does, for the first kDescentBudget draws;
// if none of them is the move's row, the rows not yet drawn are judged at once,
// and when none of them holds an improving candidate the block ends there.
// `state` is the generator at the start of the block; `columns` gives the
// weights of column j1 to the rows' bounds.
template <int W, int V>
VELDRIM_INLINE MoveRow descendOnBudget(const RunState& s, const SweepTables& t,
                                       ColumnWeights& columns, const Block<W, V>& block,
                                       std::int32_t i1, std::int32_t j1, std::uint32_t state) {
#if defined(VELDRIM_COUNT_ROW_CHECKS)
    ++descentCounts.descended;
#endif
    DrawBytes rowList;
    fillBytes(rowList, s.v);
    // The rows not drawn yet.
    BitSet undrawn = firstIndices(s.v);
    const std::int32_t budget = kDescentBudget < s.v ? kDescentBudget : s.v;
    for (std::int32_t p3 = 0; p3 < budget; ++p3) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        flipBit(undrawn, row);
        if (row == i1) continue;  // level 4 is not entered for it
        if (!hasBit(t.columnRows[j1], row) && rowImproves<W, V>(t, block, i1, row, j1)) {
            return MoveRow{row, state};
        }
        state = applyJump(t.columnsJump, state);
    }
    // Every row drawn, none improving.
    if (rowList.count == 0) {
#if defined(VELDRIM_COUNT_ROW_CHECKS)
        ++descentCounts.withoutMove;
#endif
        return MoveRow{-1, state};
    }
    // I, the block's improving rows, none of them drawn yet: by the rows' bounds
    // and (T) over all rows, or by (T) over the undrawn rows with a zero at j1.
    BitSet rows;
    if constexpr (kBounded<W, V>) {
        rows = improvingRows<W, V>(t, block, weightsOfColumn(t, columns, j1, s.v), s.v, i1, j1);
    } else {
        rows = improvingRowsAmong<W, V>(t, block, undrawn, i1, j1);
    }
    // The rest of its draws are the pass's jump.
    if (!anyBit(rows)) {
#if defined(VELDRIM_COUNT_ROW_CHECKS)
        ++descentCounts.withoutMove;
#endif
        return MoveRow{-1, state};
    }
    for (;;) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        if (hasBit(rows, row)) return MoveRow{row, state};
        if (row != i1) state = applyJump(t.columnsJump, state);
    }
}

// The same for a block whose improving rows are known and not empty (found by
// improvingRows, so only where kBounded): the first of them drawn is the row of
// the move.
template <int W, int V>
VELDRIM_INLINE MoveRow descendToKnownRow(const RunState& s, const SweepTables& t, std::int32_t i1,
                                         std::uint32_t state, const BitSet& rows) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    assert(anyBit(rows));
    // The improving rows are followed through the draws (9), and row i1, which
    // is drawn without its columns, by its own position, i1Position (-1 once it
    // has been drawn).
    std::uint32_t bits[kTableLanes / kLanes];
    const std::int32_t vectors = (s.v + kLanes - 1) / kLanes;
    for (std::int32_t x = 0; x < vectors; ++x) bits[x] = bitsFrom(rows, x * kLanes, kLanes);
    FollowedItems<W> followed;
    if (followItems<W>(bits, vectors, followed)) {
        const std::int32_t row =
            drawFirstFollowedRow<W>(followed, s.v, i1, t.rowBatch, t.columnsJump, state);
        return MoveRow{row, state};
    }
    DrawBytes rowList;
    fillBytes(rowList, s.v);
    for (;;) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        if (hasBit(rows, row)) return MoveRow{row, state};
        if (row != i1) state = applyJump(t.columnsJump, state);
    }
}

// What a pass knows of its blocks while it draws them (6). One per pass.
struct PassState {
    // The column of the first block in column order that holds an improving
    // candidate on the pass's starting matrix, found by the pre-scan; -1 for
    // none.
    std::int32_t firstImproving;
    // The blocks the pre-scan judged without a move, by their column j1.
    BitSet idle;
    // The improving rows of block firstImproving, on the shapes that keep row
    // bounds (kBounded); empty elsewhere.
    BitSet firstImprovingRows;
    // Whether the pass has applied a move; until then the pre-scan's
    // judgements hold.
    bool moved;
    // Whether the last block judged after the pass's first move held one: in
    // the first sweeps of a descent most blocks do, and a block expected to
    // hold one goes straight to its draws, which find out as they go.
    bool lastMoved;
};

// The pre-scan of 6: judges the blocks of row i1 in column order, on the matrix
// as it stands, until one holds an improving candidate. Leaves the pass state as
// a pass starts: firstImproving, idle and firstImprovingRows set, nothing moved.
// On the shapes that keep row bounds, a block judged without a move has the
// weights laid out by columns for the blocks after it.
//
// The blocks it judges are row i1's ones in column order, and it stops at the
// first that holds a move, so the blocks it judged without one, `idle`, are
// exactly row i1's ones in the columns below firstImproving (all of them when
// none holds a move): the set is made once, where the pre-scan ends, and not a
// bit at each block (which GCC kept in memory).
template <int W, int V>
VELDRIM_INLINE PassState preScan(const SweepTables& t, ColumnWeights& columns, std::int32_t v,
                                 std::int32_t b, std::int32_t i1) {
    PassState pass{-1, t.rowColumns[i1], BitSet{{0, 0}}, false, false};
    // The columns of row i1's ones, word by word (by the word's index: a walk
    // over wordsOf costs this loop more; see doc/performance.md).
    for (std::int32_t half = 0; half < 2; ++half) {
        for (const std::int32_t j1 : WordMembers(t.rowColumns[i1].word[half], half * 64)) {
            Block<W, V> block;
            prepareBlock<W, V>(t, i1, j1, block);
            if constexpr (kBounded<W, V>) {
                pass.firstImprovingRows =
                    improvingRows<W, V>(t, block, weightsOfColumn(t, columns, j1, v), v, i1, j1);
                if (anyBit(pass.firstImprovingRows)) {
                    pass.firstImproving = j1;
                    pass.idle = pass.idle & firstIndices(j1);
                    return pass;
                }
                // A pass whose first block holds no move mostly judges all its
                // blocks on this matrix (early in a descent the first holds one).
                if (!columns.current) transposeWeights(t, v, b, columns);
            } else if (blockImproves<W, V>(t, block, v, i1, j1)) {
                pass.firstImproving = j1;
                pass.idle = pass.idle & firstIndices(j1);
                return pass;
            }
        }
    }
    return pass;
}

// How often, in this sweep, a block that follows one with a move has held one
// itself (10): a score from 0 to kExpectationScale that moves a quarter of the
// way towards kExpectationScale for each such block that held a move and
// towards 0 for each that did not. Each sweep starts it at kExpectationScale.
inline constexpr std::int32_t kExpectationScale = 256;
// From this score on, such a block is expected to hold a move: one half (a
// quarter and three quarters measure alike, doc/performance.md).
inline constexpr std::int32_t kExpectationThreshold = kExpectationScale / 2;

struct MoveExpectation {
    std::int32_t score;
    bool expected() const { return score >= kExpectationThreshold; }
    void record(bool held) { score += ((held ? kExpectationScale : 0) - score) / 4; }
};

// Judges the block (i1, j1), prepared, on the matrix of the moment, all its
// rows at once, and finds the row of its move, if it holds one (6).
template <int W, int V>
VELDRIM_INLINE MoveRow judgeAtOnce(const RunState& s, const SweepTables& t, ColumnWeights& columns,
                                   const PassState& pass, const Block<W, V>& block, std::int32_t i1,
                                   std::int32_t j1, std::uint32_t blockStart) {
    if constexpr (!kBounded<W, V>) {
        // Without the rows' bounds: the block firstImproving is known to hold a
        // move, any other is judged now, and the move's row is found as the rows
        // are drawn.
        if ((pass.moved || j1 != pass.firstImproving) &&
            !blockImproves<W, V>(t, block, s.v, i1, j1)) {
            return MoveRow{-1, blockStart};
        }
        return descendInBlock<W, V>(s, t, block, i1, j1, blockStart);
    } else {
        // The block firstImproving is known to hold one; any other is judged
        // now, on the matrix of the moment, and one without a move costs no
        // draws.
        const BitSet rows =
            !pass.moved && j1 == pass.firstImproving
                ? pass.firstImprovingRows
                : improvingRows<W, V>(t, block, weightsOfColumn(t, columns, j1, s.v), s.v, i1, j1);
        if (!anyBit(rows)) return MoveRow{-1, blockStart};
        return descendToKnownRow<W, V>(s, t, i1, blockStart, rows);
    }
}

// One block (i1, j1) of a pass with a move, whose column has just been drawn
// and which holds a one at (i1, j1) and lies outside the pre-scan's idle
// blocks while the pass has not moved: judges it on the matrix of the moment
// and applies its move, if it holds one (6, 10). `blockStart` is the generator
// at the start of the block. Leaves `moved` and `lastMoved` of the pass and the
// sweep's expectation up to date, and the weights by columns stale once
// anything has moved. In V vectors of path P's W bytes.
template <SweepPath P, int V, int W = vectorBytesOf(P)>
VELDRIM_INLINE void judgeBlock(RunState& s, SweepTables& tables, ColumnWeights& columns,
                               PassState& pass, MoveExpectation& expectation, std::int32_t i1,
                               std::int32_t j1, std::uint32_t blockStart) {
    const SweepTables& t = tables;
    Block<W, V> block;
    prepareBlock<W, V>(t, i1, j1, block);
    const bool followsMove = pass.moved && pass.lastMoved;
    MoveRow found;
    if (followsMove && expectation.expected()) {
        // Expected to hold a move: its draws find out, on a budget. The weights
        // by columns went stale at the pass's first move.
        assert(!columns.current);
        found = descendOnBudget<W, V>(s, t, columns, block, i1, j1, blockStart);
    } else {
        found = judgeAtOnce<W, V>(s, t, columns, pass, block, i1, j1, blockStart);
    }
    const bool held = found.row >= 0;
    if (held) moveInRow<P, V>(s, tables, block, i1, found.row, j1, found.state);
    if (followsMove) expectation.record(held);
    pass.lastMoved = held;
    if (held) {
        pass.moved = true;
        columns.current = false;
    }
}

// The sweep of 1, by passes (6), in V vectors of path P's W bytes. The comment on
// each `continue` gives the reason why leaving the pass or the block there draws
// and moves as the plain sweep.
template <SweepPath P, int V>
struct SweepBody {
    static constexpr int W = vectorBytesOf(P);
    static VELDRIM_INLINE void run(RunState& s, SweepTables& tables,
                                   std::int16_t (*byColumn)[kTableLanes]) {
        const std::int32_t v = s.v;
        const std::int32_t b = s.b;
        const SweepTables& t = tables;
        ColumnWeights columns{byColumn, false, {}};
        MoveExpectation expectation{kExpectationScale};

        std::uint32_t state = s.random;
        DrawBytes passRows;
        fillBytes(passRows, v);
        for (std::int32_t p1 = 0; p1 < v; ++p1) {
            const std::int32_t i1 = drawFromBytes<W>(passRows, state);
            if (kBounded<W, V> && t.rowBoundsLoose) tightenRowBoundsWith<W>(tables, v, b);
            PassState pass = preScan<W, V>(t, columns, v, b, i1);
            if (pass.firstImproving < 0) {
                // No block of the pass holds a move on this matrix, so none moves
                // (6): the pass is its draws alone.
                state = applyJump(t.passJump, state);
                continue;
            }
            DrawBytes blockColumns;
            fillBytes(blockColumns, b);
            for (std::int32_t p2 = 0; p2 < b; ++p2) {
                const std::int32_t j1 = drawFromBytes<W>(blockColumns, state);
                const std::uint32_t blockStart = state;
                // Whatever the block does, its draws end here (5).
                state = applyJump(t.blockJump, state);
                // A zero at (i1, j1) makes every candidate of the block illegal.
                if (!hasBit(t.rowColumns[i1], j1)) continue;
                // The pre-scan judged the block on this same matrix and found no move.
                if (!pass.moved && hasBit(pass.idle, j1)) continue;
                judgeBlock<P, V>(s, tables, columns, pass, expectation, i1, j1, blockStart);
            }
        }
        s.random = state;
    }
};

// Brings the tables in line with the working matrix, which holds the starting
// matrix whenever they are out of date: built once, copied at every restart.
void makeTablesCurrent(const RunState& s, SweepCache& cache) {
    if (cache.current) return;
    if (cache.startKept) {
        copySweepTables(cache.startTables, cache.tables, s.v, s.b);
    } else {
        buildSweepTables(s.work, s.v, s.b, cache.tables);
        // Whole, once a search: the restarts' copies rely on the lanes outside
        // the shape holding the same in both tables.
        cache.startTables = cache.tables;
        cache.startKept = true;
    }
    cache.current = true;
}

}  // namespace

void startSweepCache(SweepCache& cache) {
    cache.current = false;
    cache.startKept = false;
}

void restartSweepCache(SweepCache& cache) { cache.current = false; }

// Each built path's sweep, compiled for its extensions with its own vectors.
#define VELDRIM_DEFINE_PATH_SWEEP(name, bytes, features, attribute)                          \
    attribute SweepPath sweepOn(OnPath<SweepPath::name>, RunState& s, SweepCache& cache) {   \
        makeTablesCurrent(s, cache);                                                         \
        withFewestVectors<SweepPath::name, SweepBody>(s.b, s, cache.tables, cache.byColumn); \
        return SweepPath::name;                                                              \
    }
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DEFINE_PATH_SWEEP)
#undef VELDRIM_DEFINE_PATH_SWEEP

// sweepOnPath on the path in use, chosen once, with its dispatch here, beside
// each path's sweep: each sweep then goes straight to its path's code, as it did
// when the choice was inlined where the paths are chosen.
void sweepFast(RunState& s, SweepCache& cache) {
    static const SweepPath inUse = sweepPathInUse();
#define VELDRIM_SWEEP_IN_USE(name, bytes, features, attribute) \
    if (inUse == SweepPath::name) {                            \
        sweepOn(OnPath<SweepPath::name>{}, s, cache);          \
        return;                                                \
    }
    VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_SWEEP_IN_USE)
#undef VELDRIM_SWEEP_IN_USE
    sweepOn(OnPath<SweepPath::generic>{}, s, cache);
}

}  // namespace veldrim
