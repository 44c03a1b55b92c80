// The fast sweep: the plain sweep (plain_sweep.cpp) move for move and draw for
// draw, without judging its candidates one by one.
//
// 1. The loops. The plain sweep nests four draw levels. Here they are named:
//      the pass      i1 drawn from the rows     (level 1, v per sweep)
//      the block     (i1, j1), j1 drawn from the columns (level 2, b per pass)
//      the row       i2 drawn from the rows     (level 3, v per block)
//      the candidate j2 drawn from the columns  (level 4, b per row i2 != i1)
//    A candidate is legal when M[i1][j1] = 1, M[i1][j2] = 0, M[i2][j1] = 0 and
//    M[i2][j2] = 1, and is applied when its change of Q, delta, is negative.
//
// 2. The tables (sweep_tables.hpp). With lambda(k, l) the concurrence of rows k
//    and l (lambda(k, k) = 0), R(k, j) = sum over i of M[i][j] lambda(k, i) and
//    H(j, l) the number of rows in which columns j and l differ, a legal
//    candidate has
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
//    follows. The check in debug builds: the assert in applyMove.
//
// 3. The row threshold. Rearranged, (D) < 0 reads
//      A(j2) - R(i2, j2) < T(i2),  with
//      A(j2) = R(i1, j2) + H(j1, j2)                       (the block value)
//      T(i2) = R(i1, j1) + 2 + 2 lambda(i1, i2) - R(i2, j1)  (the row threshold)
//    A(j2) depends on the block and the column, not on the row i2; T(i2) on the
//    block and the row, not on the column j2. So a block's values A are worked
//    out once, and a row is judged by one maximum over its columns:
//      row i2 of block (i1, j1) holds an improving candidate  <=>
//      max over j2 of (cellWeight(i2, j2) - A'(j2)) > -T(i2),              (T)
//    where cellWeight is the table (R(i2, j2) at a one, R - kZeroCellShift at a
//    zero, 0 from b on) and A'(j2) is A(j2) where M[i1][j2] = 0 and kNever
//    (below) where M[i1][j2] = 1 or j2 >= b. (In the code, W is the width of a
//    vector in bytes and V the number of vectors that cover a table row.) The
//    legality tests map onto the terms: M[i1][j1] = 1 is the block's own test;
//    M[i2][j1] = 0 picks the rows (a row with a one there, i1 among them, is
//    never judged); M[i1][j2] = 0 and j2 != j1 (M[i1][j1] is a one) are
//    A' < kNever; M[i2][j2] = 1 is cellWeight(i2, j2) >= 0. A
//    legal lane holds exactly the negated left side of the inequality above;
//    the block keeps -A', so that each lane is one addition, which SSE2, NEON
//    and AVX2 all take with the row straight from memory. Bounds, from the
//    largest shape (sweep_tables.hpp): R <= kMaxWeightedSum = 7400, H <=
//    kMaxDistance = 75, lambda <= kMaxConcurrence = 100, so 0 <= A <= 7475 and
//    T <= kMaxRowThreshold = 7400 + 2 + 2 * 100 = 7602. A legal lane holds at
//    most 7400. Every other lane holds at most -min(kZeroCellShift - 7400,
//    kNever - 7400) = -8600 < -7602, so it never passes; and no lane holds less
//    than -(kNever + kZeroCellShift) = -32384, so no 16-bit sum overflows. The
//    static_asserts beside kNever and kZeroCellShift check these from the named
//    maxima.
//
// 4. A block holds at most one move. Every candidate of the block (i1, j1) needs
//    M[i1][j1] = 1, and its move sets M[i1][j1] = 0; no later candidate of the
//    block can set it back, since each needs it to be 1. So the block's first
//    improving legal candidate in draw order is its only move, and until then
//    the matrix is the one the block started with. On that matrix the first row
//    i2 drawn that satisfies (T), and under it the first column j2 drawn whose
//    lane passes, is the move (descendInBlock).
//
// 5. Draws. Each draw from a non-empty list takes exactly one step of the
//    generator (random_draws.hpp), and the levels draw fixed numbers:
//      a block: v rows, and b columns under each of the v - 1 rows other
//               than i1: v + (v - 1) b                          (blockJump)
//      a row i2 != i1 without an improving column: its b columns (columnsJump)
//      a pass: b columns, each followed by a block:
//               b (1 + v + (v - 1) b)                            (passJump)
//    At full size a pass is 100 (1 + 75 + 74 * 100) = 747,600 draws. A draw
//    changes nothing but the generator and its list, and the generator is the
//    affine map x -> a x + c (mod 2^32), so n steps are one such map
//    (randomJump): a stretch of draws whose items cannot lead to a move is one
//    jump. Where the items matter (the passes' i1, the columns j1 of a pass with
//    an improving block, the rows and columns of a block with a move) they are
//    drawn one by one from a DrawBytes, which holds the list as the plain
//    sweep's DrawList does, one byte an item, and so takes the same item for
//    the same generator result (draw_bytes.hpp). Whatever a block does, the
//    generator leaves it blockJump steps after the block's start.
//
// 6. Passes. If no block of pass i1 holds an improving candidate on the matrix
//    the pass starts with, the pass moves nothing (by 4, each block then sees
//    that same matrix) and all its draws are one jump. Otherwise the blocks are
//    first judged in column order up to the first improving one, `first` (the
//    pre-scan); the blocks it judged without one are the set `idle`. Then the
//    columns j1 are drawn, and each block is judged on the matrix of the moment,
//    when its column is drawn; `moved` tells whether the pass has applied a move.
//    Until the first move that matrix is the pass's start, so the pre-scan's
//    judgements stand: a block in `idle` holds no move, the block `first` holds
//    one, and a block whose column lies past `first` in column order, which the
//    pre-scan never reached, is judged when it is drawn, as after a move. After
//    the first move the pre-scan says nothing. A block that follows one with a
//    move (`lastMoved`) is judged row by row as its rows are drawn (in the
//    first sweeps of a descent most such blocks hold a move, and the first
//    improving row drawn ends the judging); any other block first has all its
//    rows judged at once, so that a block without a move costs no draws.
//    Either way the same rows are found improving on the same matrix. A block
//    with a zero at (i1, j1) holds no legal candidate and is skipped.
//
// 7. Under a move (sweep_tables.cpp). Only rows i1 and i2 change, in columns j1
//    and j2: M'[i1] - M[i1] is -1 at j1 and +1 at j2, M'[i2] - M[i2] the
//    opposite. Concurrences: for a third row k, lambda'(k, i1) = lambda(k, i1) -
//    M[k][j1] + M[k][j2] = lambda(k, i1) + e(k), with e(k) = M[k][j2] - M[k][j1],
//    and likewise lambda'(k, i2) = lambda(k, i2) - e(k); lambda(i1, i2) stays,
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
//      H(j1, j) gains 2 c(j) for j != j1, j2. Proof: only rows i1 and i2 change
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
//      S(j) = (n + H(j1, j) - H(j2, j)) / 2 + M[i1][j] - M[i2][j].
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
//    compare the tables with a fresh build after every sweep, on every path the
//    build holds and the processor runs, at the border shapes of rows, columns
//    and density.
//
// 8. Rows rejected by a bound, a vector of rows at a time. A row i2 of the block
//    (i1, j1) holds an improving candidate when some lane of (T) passes:
//    W(i2, j2) - A'(j2) > L(i2), with L(i2) = -T(i2) (rowLimit). Only lanes
//    where M[i2][j2] = 1 can pass: at a zero W(i2, j2) <= kMaxWeightedSum -
//    kZeroCellShift = -8984 and -A' <= 0, below the smallest limit -7602 (3).
//    Split the columns into two classes by their number of ones (interchanges
//    keep every column sum, so a column keeps its class; at full size the
//    columns hold 37 or 38 ones, and R grows with the ones of its column, so
//    the largest weights of the two classes lie about one concurrence apart).
//    With U(c, i2) at least the largest W(i2, j) over the ones of row i2 in
//    class c, and B(c) the largest -A'(j2) over the columns of class c, every
//    lane at a one of class c holds at most U(c, i2) + B(c), since a largest
//    sum never exceeds the sum of the largest terms. So
//      max over c of (U(c, i2) + B(c)) <= L(i2)  =>  row i2 holds no move.  (B)
//    The bound only ever skips rows that (T) itself would reject, so it
//    changes no verdict; a row whose bound passes is judged by (T) as before.
//    B(c) is two horizontal maxima per block; L(i2) for all rows needs the
//    weights of column j1 by rows, and lambda(i1, .), a table row. The
//    weights of column j1 are copied into one array, or, once a pre-scan has
//    judged a block without a move, read from a copy of all weights laid out
//    by columns (transposeWeights), which holds until the next move, also over
//    later passes that move nothing; U(c, .) is the table rowBound, held by rows. Then one vector
//    of rows is judged in a few operations, with the rows that have a one in column j1 (a weight >=
//    0 there, i1 among them) left out. The sums stay within 16 bits: U <= kMaxWeightedSum and U >=
//    -kZeroCellShift, B >= -kNever, and L lies within [-7602 - 2 lambda .. kMaxWeightedSum +
//    kZeroCellShift]. Where a row's vectors cover fewer than 64 lanes, judging
//    the bound costs about as much as judging the row, and the bound is not
//    used (kBounded).
//    Keeping U(c, k) an upper bound under a move (sweep_tables.cpp), from 7:
//    a shifting row k gains e(k) c(j) in every column j, at most 1, and at
//    its one in j1 or j2 at most 1 + |d(k)| with d(k) = lambda(k, i2) -
//    lambda(k, i1) before the move (a falling row's one at j1 gains
//    -e c(j1) + d = 1 + d, a rising row's one at j2 gains e c(j2) - d = 1 -
//    d); a row that keeps its concurrences changes only at j1 (+d) and j2
//    (-d), so it rises by at most |d(k)| where it holds a one there, and not
//    at all if it holds zeros in both; no third row changes the state of a
//    cell. Rows i1 and i2 change by S, which the bound does not follow: theirs
//    become kMaxWeightedSum, at least every R. Each U is capped at
//    kMaxWeightedSum, which still bounds every R. Every U then stays at least
//    the largest weight it bounds; a pass whose bounds were loosened starts by
//    recomputing them (tightenRowBounds), so that loosening never builds up.
//
// 9. Draws followed by position. Under the row of a move, the improving
//    columns are known before level 4 draws (moveInRow): the move is the first
//    of them drawn. A draw takes the item at position r of the list, r drawn
//    from the generator and the list's length alone (drawPosition), and the
//    list keeps its items in increasing order, so that at the start item j
//    stands at position j. So it is enough to follow the positions of the
//    improving columns: a draw whose r equals one of them takes that column;
//    any other takes a column not followed, and every followed column after
//    position r moves up one place. The generator takes the same steps, and
//    the move is found without drawing the other columns item by item. The
//    same holds for the rows of a block whose improving rows are known
//    (descendToKnownRow): the first of them drawn is the move's row, row i1
//    is followed by its own position (drawn, it costs no column draws), and
//    each other row drawn costs its b column draws as one jump (5). At most
//    one vector of positions is followed; with more items the draws go item
//    by item from a DrawBytes, as before.

#include "fast_sweep/sweep_engine.hpp"

#include <cassert>

#include "fast_sweep/draw_bytes.hpp"
#include "fast_sweep/lanes.hpp"
#include "search/interchange.hpp"

namespace veldrim {

#if defined(VELDRIM_COUNT_ROW_CHECKS)
RowCheckCounts rowCheckCounts{};
#endif

namespace {

// Stands in the block value for the candidates that can never improve (a one in
// row i1, and the lanes from b on). By 3 it must be at least 7602 + 7400 =
// 15002, so that it fails against the largest threshold even with the largest R
// of the second row, and at most 32768 - 16384 = 16384, so that a zero's weight
// added to -kNever stays above -32768: any value between will do.
constexpr std::int32_t kNever = 16000;
static_assert(kNever >= kMaxRowThreshold + kMaxWeightedSum,
              "a lane with a one in row i1 never passes, whatever the second row's weight");
static_assert(-kNever - kZeroCellShift >= -32768, "a zero's weight plus -kNever fits in 16 bits");
static_assert(kMaxWeightedSum <= 32767 && -kMaxWeightedSum - kMaxDistance >= -32768,
              "a legal lane, W - A with W <= R and A <= R + H, fits in 16 bits");

// The block (i1, j1): -A' of (T) for each column, in V vectors of W bytes, and
// the part of the row threshold that is the block's own, R(i1, j1) + 2, with the
// shift that the row's weight at (i2, j1) brings (its cell is a zero) taken off.

template <int W, int V>
struct Block {
    Lanes<W> negatedValue[V];
    std::int32_t base;
};

// A set of rows, as two words.
struct RowSet {
    std::uint64_t bits[2];
};

template <int W, int V>
VELDRIM_INLINE void prepareBlock(const SweepTables& t, std::int32_t i1, std::int32_t j1,
                                 Block<W, V>& block) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const Lanes<W> never = splatLanes<W>(-kNever);
    const Lanes<W> shift = splatLanes<W>(-kZeroCellShift);
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 0; x < V; ++x) {
        const Lanes<W> weights = loadLanes<W>(&t.cellWeight[i1][x * kLanes]);
        // At a zero of row i1 the weight is R(i1, j2) - kZeroCellShift, and value is
        // -(R + H) = -A, from -7475 to 0. At a one it is -(kZeroCellShift + R + H),
        // down to -(16384 + 7400 + 75) = -23859, and is then set aside for kNever;
        // in the lanes from b on, -kZeroCellShift. All within 16 bits.
        const Lanes<W> value = shift - weights - loadLanes<W>(&t.distance[j1][x * kLanes]);
        // A zero of row i1 is a negative weight.
        block.negatedValue[x] = weights < Lanes<W>{} ? value : never;
    }
    block.base = t.cellWeight[i1][j1] + 2 - kZeroCellShift;
}

// -T(i2) of (T), the value a lane must exceed; row i2 holds a zero in column
// j1, so its weight there is R(i2, j1) - shift, which the block's base has made
// up for.
VELDRIM_INLINE std::int32_t rowLimit(const SweepTables& t, std::int32_t base, std::int32_t i1,
                                     std::int32_t i2, std::int32_t j1) {
    return t.cellWeight[i2][j1] - base - 2 * t.concurrence[i1][i2];
}

// -1 in the lanes of the row's improving columns, 0 elsewhere: (T) lane by lane.
template <int W, int V>
VELDRIM_INLINE Lanes<W> improvingLanes(const SweepTables& t, const Block<W, V>& block,
                                       std::int32_t i2, std::int32_t x, Lanes<W> limit) {
    return loadLanes<W>(&t.cellWeight[i2][x * kLaneCount<W>]) + block.negatedValue[x] > limit;
}

// The left side of (T) in every lane: the row's largest candidate value, lane
// by lane over the vectors.
template <int W, int V>
VELDRIM_INLINE Lanes<W> rowMaximum(const SweepTables& t, const Block<W, V>& block,
                                   std::int32_t i2) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const std::int16_t* weights = t.cellWeight[i2];
    Lanes<W> largest = loadLanes<W>(weights) + block.negatedValue[0];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 1; x < V; ++x) {
        largest = maxLanes<W>(largest, loadLanes<W>(&weights[x * kLanes]) + block.negatedValue[x]);
    }
    return largest;
}

// Whether row i2 of the block holds an improving candidate: (T).
template <int W, int V>
VELDRIM_INLINE bool rowImproves(const SweepTables& t, const Block<W, V>& block, std::int32_t i1,
                                std::int32_t i2, std::int32_t j1) {
    const Lanes<W> limit = splatLanes<W>(rowLimit(t, block.base, i1, i2, j1));
    return anyLane(rowMaximum<W, V>(t, block, i2) > limit);
}

// Whether any row of the block holds an improving candidate, for the shapes
// that judge rows without their bounds (kBounded): the rows' verdicts are
// gathered in one vector and tested once.
template <int W, int V>
VELDRIM_INLINE bool blockImproves(const SweepTables& t, const Block<W, V>& block, std::int32_t v,
                                  std::int32_t i1, std::int32_t j1) {
    std::uint64_t rowsInUse[2];
    setFirstIndices(rowsInUse, v);
    // rowLimit with the row's two reads from pointers set once for the block:
    // GCC worked out both addresses anew for every row.
    const std::int16_t* weightsAtJ1 = &t.cellWeight[0][j1];
    const std::int16_t* lambda1 = t.concurrence[i1];
    Lanes<W> any = {};
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t rows = rowsInUse[half] & ~t.columnRows[j1][half]; rows != 0;
             rows &= rows - 1) {
            const std::int32_t i2 = half * 64 + __builtin_ctzll(rows);
            const Lanes<W> limit =
                splatLanes<W>(weightsAtJ1[i2 * kTableLanes] - block.base - 2 * lambda1[i2]);
            any |= rowMaximum<W, V>(t, block, i2) > limit;
        }
    }
    return anyLane(any);
}

// The weights of column j by rows: either from the pass's copy by columns, or
// copied into `scratch`, whose lanes from v on are 0.
VELDRIM_INLINE const std::int16_t* weightsOfColumn(const SweepTables& t, std::int32_t j,
                                                   std::int32_t v, bool byColumnCurrent,
                                                   const std::int16_t (*byColumn)[kTableLanes],
                                                   std::int16_t* scratch) {
    if (byColumnCurrent) return byColumn[j];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t i = 0; i < v; ++i) scratch[i] = t.cellWeight[i][j];
    return scratch;
}

// Lays the weights of the first v rows out by columns. Worth it where a pass
// judges many blocks on one matrix: 64 values in 24 instructions by blocks of
// eight rows, against a scalar copy of v values for each block judged.
void transposeWeights(const SweepTables& t, std::int32_t v, std::int32_t b,
                      std::int16_t (*byColumn)[kTableLanes]) {
    const std::int32_t whole = v & ~7;
    for (std::int32_t i = 0; i < whole; i += 8) {
        for (std::int32_t j = 0; j < b; j += 8) {
            transposeEight(&t.cellWeight[i][j], &byColumn[j][i], kTableLanes);
        }
    }
    for (std::int32_t i = whole; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j) byColumn[j][i] = t.cellWeight[i][j];
    }
}

// The rows of the block that hold an improving candidate, for the shapes that
// judge rows by their bounds (kBounded). The rows' bounds
// judge all rows at once, a vector of rows at a time; only the rows whose bound
// passes are judged by (T). `column` holds the weights of column j1 in its first
// v lanes and 0 in the lanes after them up to a whole vector.
template <int W, int V>
VELDRIM_INLINE RowSet improvingRows(const SweepTables& t, const Block<W, V>& block,
                                    const std::int16_t* column, std::int32_t v, std::int32_t i1,
                                    std::int32_t j1) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    static_assert(kBounded<W, V>, "without bounds a block is judged by blockImproves");
    RowSet found{{0, 0}};
    // The largest -A' over the columns of each class (-kNever where row i1 has
    // no zero in the class).
    std::int32_t classBest[2];
    const Lanes<W> never = splatLanes<W>(-kNever);
    for (std::int32_t c = 0; c < 2; ++c) {
        Lanes<W> best = never;
        VELDRIM_UNROLL_FOR_GCC
        for (std::int32_t x = 0; x < V; ++x) {
            const Lanes<W> in = loadLanes<W>(&t.classLanes[c][x * kLanes]);
            best = maxLanes<W>(best, in != Lanes<W>{} ? block.negatedValue[x] : never);
        }
        classBest[c] = largestLane(best);
    }
    const Lanes<W> base = splatLanes<W>(block.base);
    const Lanes<W> best0 = splatLanes<W>(classBest[0]);
    const Lanes<W> best1 = splatLanes<W>(classBest[1]);
    const std::int16_t* lambda = t.concurrence[i1];
    for (std::int32_t r = 0; r * kLanes < v; ++r) {
        const Lanes<W> weights = loadLanes<W>(&column[r * kLanes]);
        const Lanes<W> twice = loadLanes<W>(&lambda[r * kLanes]);
        const Lanes<W> limit = weights - base - twice - twice;
        const Lanes<W> bound = maxLanes<W>(loadLanes<W>(&t.rowBound[0][r * kLanes]) + best0,
                                           loadLanes<W>(&t.rowBound[1][r * kLanes]) + best1);
        // Rows with a one in column j1, i1 among them, have a weight of at least 0
        // there and are not judged, nor are the lanes from v on.
        const Lanes<W> pass = (bound > limit) & (weights < Lanes<W>{});
#if defined(VELDRIM_COUNT_ROW_CHECKS)
        rowCheckCounts.judged += __builtin_popcount(laneBits(weights < Lanes<W>{}));
        rowCheckCounts.checked += __builtin_popcount(laneBits(pass));
#endif
        for (std::uint32_t bits = laneBits(pass); bits != 0; bits &= bits - 1) {
            const std::int32_t i2 = r * kLanes + __builtin_ctz(bits);
            // Gathered without a branch: which rows improve is not predictable.
            found.bits[i2 >> 6] |=
                static_cast<std::uint64_t>(rowImproves<W, V>(t, block, i1, i2, j1)) << (i2 & 63);
        }
    }
    return found;
}

VELDRIM_INLINE bool anyRow(const RowSet& rows) { return (rows.bits[0] | rows.bits[1]) != 0; }

// Applies the legal, improving interchange (i1, i2, j1, j2) to the working matrix
// and to the tables (with the table update of the path's own vectors), and counts
// it.
template <int W>
VELDRIM_INLINE void applyMove(RunState& s, SweepTables& tables, std::int32_t i1, std::int32_t i2,
                              std::int32_t j1, std::int32_t j2) {
    const std::int32_t delta = deltaFromTables(tables, i1, i2, j1, j2);
    assert(interchangeLegal(s.work, i1, i2, j1, j2));
    assert(delta == interchangeDelta(s.work, s.v, s.b, i1, i2, j1, j2));
    assert(delta < 0);
    applyInterchange(s.work, i1, i2, j1, j2);
    moveInSweepTables(WithVectors<W>{}, tables, s.v, s.b, i1, i2, j1, j2);
    s.Q += delta;
    ++s.updts;
}

// Follows a few items of a draw list filled with 0 .. n-1 through its draws,
// by their positions in the list, without drawing the others item by item.
// Every draw takes position r of the list (drawPosition, the same step of the
// generator as drawFromBytes); the item there is a followed one exactly when its
// position is r; otherwise some other item goes, and every followed item after
// position r moves one place up. The list starts in increasing order, so an
// item's first position is the item itself. Lanes not in use hold -1, which no
// position equals and no position is below.
template <int W>
struct FollowedItems {
    Lanes<W> position;
    std::int16_t item[kLaneCount<W>];
};

// The items of `bits` (one word per vector of W bytes, one bit per lane, the
// first word from item 0 on) in increasing order; false when there are more than
// one vector holds.
template <int W>
VELDRIM_INLINE bool followItems(const std::uint32_t* bits, std::int32_t vectors,
                                FollowedItems<W>& followed) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    std::int16_t positions[kLanes];
    std::int32_t n = 0;
    for (std::int32_t x = 0; x < vectors; ++x) {
        for (std::uint32_t w = bits[x]; w != 0; w &= w - 1) {
            if (n == kLanes) return false;
            positions[n] = static_cast<std::int16_t>(x * kLanes + __builtin_ctz(w));
            followed.item[n] = positions[n];
            ++n;
        }
    }
    for (std::int32_t l = n; l < kLanes; ++l) positions[l] = -1;
    followed.position = loadLanes<W>(positions);
    return true;
}

// One draw from a list of `count` items: the followed item drawn, or -1 when an
// item not followed was drawn (and the followed ones behind it moved up).
// The position drawn is left in `position`.
template <int W>
VELDRIM_INLINE std::int32_t drawFollowed(FollowedItems<W>& followed, std::int32_t count,
                                         std::uint32_t& state, std::int32_t& position) {
    position = drawPosition(state, count);
    const Lanes<W> r = splatLanes<W>(position);
    const std::uint32_t hit = laneBits(followed.position == r);
    if (hit != 0) return followed.item[__builtin_ctz(hit)];
    followed.position += followed.position > r;
    return -1;
}

// Level 4 under the row i2 of the move: the columns are drawn as the plain
// sweep draws them, and the first whose lane passes is the move; one exists,
// since the row holds an improving candidate. `state` is the generator just
// after the draw of i2. When few columns improve, only they are followed
// through the draws.
template <int W, int V>
VELDRIM_INLINE void moveInRow(RunState& s, SweepTables& tables, const Block<W, V>& block,
                              std::int32_t i1, std::int32_t i2, std::int32_t j1,
                              std::uint32_t state) {
    const SweepTables& t = tables;
    const Lanes<W> limit = splatLanes<W>(rowLimit(t, block.base, i1, i2, j1));
    std::uint32_t bits[V];
    VELDRIM_UNROLL_FOR_GCC
    for (std::int32_t x = 0; x < V; ++x) {
        bits[x] = laneBits(improvingLanes<W, V>(t, block, i2, x, limit));
    }
    FollowedItems<W> followed;
    if (kBounded<W, V> && followItems<W>(bits, V, followed)) {
        for (std::int32_t count = s.b;; --count) {
            std::int32_t position = 0;
            const std::int32_t j2 = drawFollowed<W>(followed, count, state, position);
            if (j2 >= 0) {
                applyMove<W>(s, tables, i1, i2, j1, j2);
                return;
            }
        }
    }
    DrawBytes columnList;
    fillBytes(columnList, s.b);
    for (;;) {
        const std::int32_t j2 = drawFromBytes<W>(columnList, state);
        if (((bits[j2 / kLaneCount<W>] >> (j2 % kLaneCount<W>)) & 1) != 0) {
            applyMove<W>(s, tables, i1, i2, j1, j2);
            return;
        }
    }
}

// Levels 3 and 4 of the block (i1, j1), whose improving rows are not known yet
// (by 4 and 5 of the derivation). The rows are drawn as the plain sweep draws
// them and judged in that order: a row other than i1 that holds no improving
// candidate costs its b column draws at once, and the first that holds one is
// the row of the move. Returns whether the block held a move. `state` is the
// generator at the start of the block.
template <int W, int V>
VELDRIM_INLINE bool descendInBlock(RunState& s, SweepTables& tables, const Block<W, V>& block,
                                   std::int32_t i1, std::int32_t j1, std::uint32_t state) {
    const SweepTables& t = tables;
    DrawBytes rowList;
    fillBytes(rowList, s.v);
    for (std::int32_t p3 = 0; p3 < s.v; ++p3) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        if (row == i1) continue;  // level 4 is not entered for it
        if (!hasBit(t.columnRows[j1], row) && rowImproves<W, V>(t, block, i1, row, j1)) {
            moveInRow<W, V>(s, tables, block, i1, row, j1, state);
            return true;
        }
        state = applyJump(t.columnsJump, state);
    }
    return false;
}

// The same for a block whose improving rows are known and not empty (found by
// improvingRows, so only where kBounded): the first of them drawn is the row of
// the move.
template <int W, int V>
VELDRIM_INLINE void descendToKnownRow(RunState& s, SweepTables& tables, const Block<W, V>& block,
                                      std::int32_t i1, std::int32_t j1, std::uint32_t state,
                                      const RowSet& rows) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    const SweepTables& t = tables;
    // The improving rows are followed through the draws, and row i1, which is
    // drawn without its columns, by its own position.
    std::uint32_t bits[kTableLanes / kLanes];
    const std::int32_t vectors = (s.v + kLanes - 1) / kLanes;
    for (std::int32_t x = 0; x < vectors; ++x) {
        const std::int32_t at = x * kLanes;
        bits[x] = static_cast<std::uint32_t>(rows.bits[at >> 6] >> (at & 63)) &
                  ((std::uint32_t{1} << kLanes) - 1);
    }
    FollowedItems<W> followed;
    if (followItems<W>(bits, vectors, followed)) {
        std::int32_t first = i1;
        for (std::int32_t count = s.v;; --count) {
            std::int32_t position = 0;
            const std::int32_t row = drawFollowed<W>(followed, count, state, position);
            if (row >= 0) {
                moveInRow<W, V>(s, tables, block, i1, row, j1, state);
                return;
            }
            if (position == first) {
                first = -1;
            } else {
                first -= static_cast<std::int32_t>(position < first);
                state = applyJump(t.columnsJump, state);
            }
        }
    }
    DrawBytes rowList;
    fillBytes(rowList, s.v);
    for (;;) {
        const std::int32_t row = drawFromBytes<W>(rowList, state);
        if (hasBit(rows.bits, row)) {
            moveInRow<W, V>(s, tables, block, i1, row, j1, state);
            return;
        }
        if (row != i1) state = applyJump(t.columnsJump, state);
    }
}

// The pre-scan of 6: judges the blocks of row i1 in column order, on the matrix
// as it stands, until one holds an improving candidate. The blocks judged without
// one go into `idle`; returns the column of the first improving block, or -1,
// and that block's improving rows in `rows`.
template <int W, int V>
VELDRIM_INLINE std::int32_t firstImprovingBlock(const SweepTables& t, std::int16_t* column,
                                                std::int16_t (*byColumn)[kTableLanes],
                                                bool& byColumnCurrent, std::int32_t v,
                                                std::int32_t b, std::int32_t i1,
                                                std::uint64_t* idle, RowSet& rows) {
    for (std::int32_t half = 0; half < 2; ++half) {
        for (std::uint64_t w = t.rowColumns[i1][half]; w != 0; w &= w - 1) {
            const std::int32_t j1 = half * 64 + __builtin_ctzll(w);
            Block<W, V> block;
            prepareBlock<W, V>(t, i1, j1, block);
            if constexpr (kBounded<W, V>) {
                rows = improvingRows<W, V>(
                    t, block, weightsOfColumn(t, j1, v, byColumnCurrent, byColumn, column), v, i1,
                    j1);
                if (anyRow(rows)) return j1;
                // A pass whose first block holds no move mostly judges all its
                // blocks on this matrix (early in a descent the first holds one).
                if (!byColumnCurrent) {
                    transposeWeights(t, v, b, byColumn);
                    byColumnCurrent = true;
                }
            } else if (blockImproves<W, V>(t, block, v, i1, j1)) {
                return j1;
            }
            flipBit(idle, j1);
        }
    }
    return -1;
}

// The sweep of 1, by passes (6). The comment on each `continue` gives the reason
// why leaving the pass or the block there draws and moves as the plain sweep.
template <int W, int V>
VELDRIM_INLINE void sweepBody(RunState& s, SweepTables& tables,
                              std::int16_t (*byColumn)[kTableLanes]) {
    const std::int32_t v = s.v;
    const std::int32_t b = s.b;
    const SweepTables& t = tables;
    // The weights of one column, a block's column j1, laid out by rows; the lanes
    // from v on stay 0.
    alignas(64) std::int16_t column[kTableLanes] = {};
    // Whether byColumn holds the weights of the matrix as it stands: made by a
    // pre-scan, it holds until the next move, over passes without one.
    bool byColumnCurrent = false;

    std::uint32_t state = randomState();
    DrawBytes firstRows;
    fillBytes(firstRows, v);
    for (std::int32_t p1 = 0; p1 < v; ++p1) {
        const std::int32_t i1 = drawFromBytes<W>(firstRows, state);
        if (kBounded<W, V> && t.rowBoundsLoose) tightenRowBoundsWith<W>(tables, v, b);
        std::uint64_t idle[2] = {0, 0};
        RowSet firstRowsFound;
        const std::int32_t first = firstImprovingBlock<W, V>(t, column, byColumn, byColumnCurrent,
                                                             v, b, i1, idle, firstRowsFound);
        if (first < 0) {
            // No block of the pass holds a move on this matrix, so none moves (6):
            // the pass is its draws alone.
            state = applyJump(t.passJump, state);
            continue;
        }
        // Whether the pass has applied a move; until then the pre-scan's
        // judgements (`first`, `idle`, `firstRowsFound`) hold.
        bool moved = false;
        // Whether the last block judged after the pass's first move held one: in
        // the first sweeps of a descent most blocks do, and a block expected to
        // hold one goes straight to its draws, which find out as they go.
        bool lastMoved = false;
        DrawBytes firstColumns;
        fillBytes(firstColumns, b);
        for (std::int32_t p2 = 0; p2 < b; ++p2) {
            const std::int32_t j1 = drawFromBytes<W>(firstColumns, state);
            const std::uint32_t blockStart = state;
            // Whatever the block does, its draws end here.
            state = applyJump(t.blockJump, state);
            // A zero at (i1, j1) makes every candidate of the block illegal.
            if (!hasBit(t.rowColumns[i1], j1)) continue;
            // The pre-scan judged the block on this same matrix and found no move.
            if (!moved && hasBit(idle, j1)) continue;
            Block<W, V> block;
            prepareBlock<W, V>(t, i1, j1, block);
            if (moved && lastMoved) {
                // Expected to hold a move: its draws find out, and apply it if so.
                lastMoved = descendInBlock<W, V>(s, tables, block, i1, j1, blockStart);
                byColumnCurrent = byColumnCurrent && !lastMoved;
                continue;
            }
            if constexpr (!kBounded<W, V>) {
                // The same without the rows' bounds: the block `first` is known
                // to hold a move, any other is judged now, and the move's row is
                // found as the rows are drawn.
                if ((moved || j1 != first) && !blockImproves<W, V>(t, block, v, i1, j1)) {
                    lastMoved = false;
                    continue;
                }
                descendInBlock<W, V>(s, tables, block, i1, j1, blockStart);
                moved = true;
                lastMoved = true;
            } else {
                const RowSet rows =
                    !moved && j1 == first
                        ? firstRowsFound
                        : improvingRows<W, V>(
                              t, block,
                              weightsOfColumn(t, j1, v, byColumnCurrent, byColumn, column), v, i1,
                              j1);
                // The block `first` is known to hold one; any other is judged now, on
                // the matrix of the moment, and one without a move costs no draws.
                if (!anyRow(rows)) {
                    lastMoved = false;
                    continue;
                }
                descendToKnownRow<W, V>(s, tables, block, i1, j1, blockStart, rows);
                moved = true;
                lastMoved = true;
                byColumnCurrent = false;
            }
        }
    }
    seedRandom(state);
}

// The body for the fewest vectors of W bytes that cover the b columns: V vectors
// cover V * W / 2 lanes, and lanes from b on only ever hold kNever in the block.
template <int W, int V>
VELDRIM_INLINE void sweepWithVectors(RunState& s, SweepTables& tables,
                                     std::int16_t (*byColumn)[kTableLanes]) {
    if constexpr (V > 1) {
        if (vectorsFor<W>(s.b) < V) {
            sweepWithVectors<W, V - 1>(s, tables, byColumn);
            return;
        }
    }
    sweepBody<W, V>(s, tables, byColumn);
}

// Brings the tables in line with the working matrix, which holds the starting
// matrix whenever they are out of date: built once, copied at every restart.
void makeTablesCurrent(const RunState& s, SweepCache& cache) {
    if (cache.current) return;
    if (cache.startKept) {
        copySweepTables(cache.startTables, cache.tables, s.v, s.b);
    } else {
        buildSweepTables(s.work, s.v, s.b, cache.tables);
        copySweepTables(cache.tables, cache.startTables, s.v, s.b);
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
#define VELDRIM_DEFINE_PATH_SWEEP(name, bytes, features, attribute)                               \
    attribute SweepPath sweepOn(OnPath<SweepPath::name>, RunState& s, SweepCache& cache) {        \
        makeTablesCurrent(s, cache);                                                              \
        sweepWithVectors<bytes, vectorsFor<bytes>(kMaxColumns)>(s, cache.tables, cache.byColumn); \
        return SweepPath::name;                                                                   \
    }
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_DEFINE_PATH_SWEEP)
#undef VELDRIM_DEFINE_PATH_SWEEP

}  // namespace veldrim
