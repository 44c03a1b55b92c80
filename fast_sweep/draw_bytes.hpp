#pragma once

// The draws of the fast sweep: the same generator steps as the plain sweep's
// draw lists, taken item by item, by the stretch, or by the positions of a few
// items followed through the draws.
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
//    the same generator result (below). Whatever a block does, the generator
//    leaves it blockJump steps after the block's start.
//
// 9. Draws followed by position. Under the row of a move, the improving
//    columns are known before level 4 draws (moveInRow, sweep_engine.cpp): the
//    move is the first of them drawn. A draw takes the item at position r of
//    the list, r drawn from the generator and the list's length alone
//    (drawPosition), and the list keeps its items in increasing order, so that
//    at the start item j stands at position j. So it is enough to follow the
//    positions of the improving columns: a draw whose r equals one of them
//    takes that column; any other takes a column not followed, and every
//    followed column after position r moves up one place. The generator takes
//    the same steps, and the move is found without drawing the other columns
//    item by item. The same holds for the rows of a block whose improving rows
//    are known (descendToKnownRow, sweep_engine.cpp): the first of them drawn
//    is the move's row, row i1 is followed by its own position (drawn, it
//    costs no column draws), and each other row drawn costs its b column draws
//    as one jump (5). Items are followed only on the shapes that judge rows by
//    their bounds (kBounded, row_bounds.hpp), where the improving rows of a
//    block are known before its draws and a row spans enough vectors for the
//    columns' lanes to pay; at most one vector of positions is followed
//    (FollowedItems). Elsewhere, and with more items than one vector holds,
//    the draws go item by item from a DrawBytes.
//    The followed draws are taken K at a time, K = W / 4 (the 32-bit lanes of
//    one vector: 4 on the 16-byte path, 8 on AVX2), as long as the list holds
//    at least K items:
//    (K) The states of a batch. Draw k of a batch (k = 0 .. K-1) leaves the
//        generator at g_k(s), s the state before the batch, g_k the affine map
//        of the generator steps up to and including that draw's (a jump,
//        x -> A_k x + C_k mod 2^32, BatchSteps): g_k = k + 1 steps for the
//        columns; for the rows, where a row drawn other than i1 is followed by
//        its b column draws (5), g_k = 1 + k (b + 1) steps, which holds until
//        row i1 is drawn, and the batch ends there. So the K states are K
//        independent multiplications of s instead of a chain of K steps.
//    (M) Positions in 32-bit lanes. Draw k takes its position from
//        x = bits 16..30 of g_k(s), x < 2^15, modulo n = count - k, the list's
//        length then (n >= 1 since count >= K). For 1 <= n <= 128, with
//        l = ceil(log2 n), L = 15 + l and m = ceil(2^L / n):
//          floor(x m / 2^L) = floor(x / n)  for every x < 2^15.
//        Proof: m n = 2^L + e with 0 <= e < n, and x = q n + r with
//        0 <= r < n, so x m / 2^L = q + (r + x e / 2^L) / n; x e < 2^15 n
//        <= 2^15 2^l = 2^L, so r + x e / 2^L < r + 1 <= n and the floor is q.
//        m <= 2^16 (m = 2^15 for n = 2^l; otherwise n > 2^(l-1), so 2^L / n <
//        2^16), so x m < 2^31: the product fits a 32-bit lane, and the
//        position is x - q n (ModuloMagic; the test sweeps every x and n).
//        A single draw takes its position by the same m and L (drawPosition).
//    (F) The first followed item drawn. The positions of a batch depend on
//        the generator and the list's length alone, not on which items were
//        drawn, so all K are known before any is resolved. They are then
//        taken in draw order, exactly as the draws one by one take them: the
//        first whose position equals a followed item's is the hit, every one
//        before it moves the followed items after its position one place up,
//        and the generator is left at g_k(s) of the hit draw, or after the
//        whole batch when none hits (for the rows, also at the draw of row i1,
//        where the next batch starts). The draws and the steps are those of
//        one draw after another; only their order of computing differs. One
//        followed item, the common case under a move's row, is followed by a
//        scalar position instead of a vector of them (OneFollowed); the
//        rows always by the vector.

#include <cassert>
#include <cstdint>

#include "fast_sweep/lanes.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// m, L and n of (M) for every n from 1 to 128, at index 128 - n, so that the
// lanes of the lengths count, count - 1, ... of a batch are read from index
// 128 - count on; and for a single draw the same m shifted up to 32 - L bits,
// m 2^(32 - L), at index n: floor(x m 2^(32 - L) / 2^32) is floor(x m / 2^L), the
// quotient of (M), with a shift that does not depend on n (x m 2^(32 - L) <
// 2^15 2^16 2^17 = 2^48 fits 64 bits).
struct ModuloMagic {
    std::uint64_t scaled[129];
    std::uint32_t magic[128];
    std::uint32_t shift[128];
    std::uint32_t length[128];
    constexpr ModuloMagic() : scaled{}, magic{}, shift{}, length{} {
        for (std::uint32_t n = 1; n <= 128; ++n) {
            std::uint32_t l = 0;
            while ((1u << l) < n) ++l;
            const std::uint32_t L = 15 + l;
            magic[128 - n] = ((1u << L) + n - 1) / n;
            shift[128 - n] = L;
            length[128 - n] = n;
            scaled[n] = std::uint64_t{magic[128 - n]} << (32 - L);
        }
    }
};
inline constexpr ModuloMagic kModuloMagic{};

// x mod n for 0 <= x < 2^15 and 1 <= n <= 128 without a division, by (M), as a
// single draw takes it.
constexpr std::int32_t moduloByMagic(std::uint32_t x, std::int32_t n) {
    const auto q = static_cast<std::uint32_t>((x * kModuloMagic.scaled[n]) >> 32);
    return static_cast<std::int32_t>(x - q * static_cast<std::uint32_t>(n));
}

// Steps the generator state once and returns the position that drawFromList would
// take from a list of `count` items (count >= 1).
inline std::int32_t drawPosition(std::uint32_t& state, std::int32_t count) {
    assert(count >= 1 && count <= 128);
    state = stepRandom(state);
    return moduloByMagic((state >> 16) & 0x7FFFu, count);
}

// The room behind a draw list's items: a draw moves the items behind its
// position a vector at a time, and the last vector moved reads and writes up to
// one vector's bytes past the last item.
inline constexpr std::int32_t kDrawSpareBytes = 32;
static_assert(kWidestVectorBytes <= kDrawSpareBytes,
              "a draw list's spare room takes a whole vector of the widest path");

// A draw list of the indices 0 .. n-1 (n <= 128) held as it is, one byte an
// item in increasing order, so that a draw reads the item at its position and
// closes the gap by moving the items behind it one place forward, a vector at
// a time (from position r to the end: about (count - r) / W vectors, one or two
// for rows and columns).
struct DrawBytes {
    std::uint8_t item[128 + kDrawSpareBytes];
    std::int32_t count;
};

// 0, 1, 2, ... 127: what a fill copies (the spare room behind is left as it is:
// its bytes are only ever moved, never taken).
struct ByteIdentity {
    std::uint8_t item[128];
    constexpr ByteIdentity() : item{} {
        for (std::int32_t k = 0; k < 128; ++k) item[k] = static_cast<std::uint8_t>(k);
    }
};
inline constexpr ByteIdentity kByteIdentity{};

// Fills the list with 0 .. n-1, as fillList does.
VELDRIM_INLINE void fillBytes(DrawBytes& list, std::int32_t n) {
    __builtin_memcpy(list.item, kByteIdentity.item, sizeof kByteIdentity.item);
    list.count = n;
}

// Steps the generator state once and draws from the list as drawFromList would,
// moving the items in vectors of W bytes. The list is not empty.
template <int W = 16>
VELDRIM_INLINE std::int32_t drawFromBytes(DrawBytes& list, std::uint32_t& state) {
    assert(list.count >= 1);
    const std::int32_t r = drawPosition(state, list.count);
    const std::int32_t taken = list.item[r];
    --list.count;
    for (std::int32_t p = r; p < list.count; p += W) {
        std::uint8_t moved[W];
        __builtin_memcpy(moved, &list.item[p + 1], W);
        __builtin_memcpy(&list.item[p], moved, W);
    }
    return taken;
}

// Follows a few items of a draw list filled with 0 .. n-1 through its draws,
// by their positions in the list, without drawing the others item by item (9).
// Every draw takes position r of the list (drawPosition, the same step of the
// generator as drawFromBytes); the item there is a followed one exactly when its
// position is r; otherwise some other item goes, and every followed item after
// position r moves one place up. The list starts in increasing order, so an
// item's first position is the item itself. Lanes not in use hold -1, which no
// position equals and no position is below.
template <int W>
struct FollowedItems {
    Lanes<W> position;                 // where each followed item stands in the list now
    std::int16_t item[kLaneCount<W>];  // the followed items, in increasing order
    std::int32_t count;                // how many are followed
};

// The items of `bits` (one word per vector of W bytes, one bit per lane, the
// first word from item 0 on) in increasing order; false when there are more
// than one vector holds. At least one bit is set.
template <int W>
VELDRIM_INLINE bool followItems(const std::uint32_t* bits, std::int32_t vectors,
                                FollowedItems<W>& followed) {
    constexpr std::int32_t kLanes = kLaneCount<W>;
    std::int16_t positions[kLanes];
    for (std::int32_t l = 0; l < kLanes; ++l) positions[l] = -1;
    std::int32_t n = 0;
    for (std::int32_t x = 0; x < vectors; ++x) {
        for (std::uint32_t w = bits[x]; w != 0; w &= w - 1) {
            if (n == kLanes) return false;
            positions[n] = static_cast<std::int16_t>(x * kLanes + __builtin_ctz(w));
            followed.item[n] = positions[n];
            ++n;
        }
    }
    assert(n > 0);
    followed.position = loadLanes<W>(positions);
    followed.count = n;
    return true;
}

// Unsigned 32-bit lanes, as many as W bytes hold: the draws of one batch (K).
template <int W>
using Words = typename VectorOf<std::uint32_t, W>::type;

// The draws of one batch: one per 32-bit lane.
template <int W>
inline constexpr std::int32_t kBatchDraws = W / 4;

template <int W>
VELDRIM_INLINE Words<W> loadWords(const std::uint32_t* p) {
    return loadVector<std::uint32_t, W>(p);
}

template <int W>
VELDRIM_INLINE Words<W> splatWords(std::uint32_t x) {
    return splatVector<std::uint32_t, W>(x);
}

// The most draws of a batch: one per 32-bit lane of the widest vectors, 8 of
// 32 bytes.
inline constexpr std::int32_t kMostBatchDraws = 8;
static_assert(kBatchDraws<kWidestVectorBytes> <= kMostBatchDraws,
              "a batch's steps hold a map for every 32-bit lane of the widest path");

// The maps g_0 .. g_7 of (K): lane k is the generator after draw k of a batch,
// from the state before it.
struct BatchSteps {
    std::uint32_t multiplier[kMostBatchDraws];
    std::uint32_t increment[kMostBatchDraws];
};

// g_0 = first, g_(k+1) = between after g_k.
constexpr BatchSteps batchSteps(RandomJump first, RandomJump between) {
    BatchSteps steps{};
    RandomJump g = first;
    for (std::int32_t k = 0; k < kMostBatchDraws; ++k) {
        steps.multiplier[k] = g.multiplier;
        steps.increment[k] = g.increment;
        g = {between.multiplier * g.multiplier,
             between.multiplier * g.increment + between.increment};
    }
    return steps;
}

inline constexpr RandomJump kOneStep{kRandomMultiplier, kRandomIncrement};

// The columns' batch: draw k is k + 1 steps on.
inline constexpr BatchSteps kColumnBatch = batchSteps(kOneStep, kOneStep);

// The state after draw k of a batch that started at `state`.
VELDRIM_INLINE std::uint32_t batchState(const BatchSteps& steps, std::int32_t k,
                                        std::uint32_t state) {
    return state * steps.multiplier[k] + steps.increment[k];
}

// The positions of the K draws of a batch from a list of `count` items
// (K <= count <= 128), from the state before it (K, M), into `position`.
template <int W>
VELDRIM_INLINE void batchPositions(const BatchSteps& steps, std::uint32_t state, std::int32_t count,
                                   std::int32_t* position) {
    assert(count >= kBatchDraws<W> && count <= 128);
    const Words<W> s =
        splatWords<W>(state) * loadWords<W>(steps.multiplier) + loadWords<W>(steps.increment);
    const Words<W> x = (s >> 16) & 0x7FFFu;
    const std::int32_t at = 128 - count;
    const Words<W> q =
        (x * loadWords<W>(&kModuloMagic.magic[at])) >> loadWords<W>(&kModuloMagic.shift[at]);
    const Words<W> r = x - q * loadWords<W>(&kModuloMagic.length[at]);
    __builtin_memcpy(position, &r, sizeof r);
}

// The followed items as the draws of (F) test and move them: one item by a
// scalar position, the common case...
struct OneFollowed {
    std::int32_t at;    // its position in the list now
    std::int32_t item;  // the item
    VELDRIM_INLINE bool drawn(std::int32_t r) const { return r == at; }
    VELDRIM_INLINE std::int32_t itemDrawn(std::int32_t) const { return item; }
    VELDRIM_INLINE void passed(std::int32_t r) { at -= static_cast<std::int32_t>(r < at); }
};

// ... more by their vector of positions: a draw hits when its position is one
// of theirs, and otherwise moves up those after it.
template <int W>
struct ManyFollowed {
    FollowedItems<W>& followed;
    VELDRIM_INLINE bool drawn(std::int32_t r) const {
        return anyLane(followed.position == splatLanes<W>(r));
    }
    VELDRIM_INLINE std::int32_t itemDrawn(std::int32_t r) const {
        return followed.item[__builtin_ctz(laneBits(followed.position == splatLanes<W>(r)))];
    }
    VELDRIM_INLINE void passed(std::int32_t r) {
        const Lanes<W> drawn = splatLanes<W>(r);
        followed.position += followed.position > drawn;
    }
};

// Draws from a list of `count` items (count >= 1) until a followed item is
// drawn, and returns it, the generator left just after its draw: the steps of
// the draws one at a time (9), taken a batch at a time (K, M, F) while the list
// holds at least K items, then one at a time. A followed item is drawn before
// the list runs out, since every followed item is in it.
template <int W, typename Follower>
VELDRIM_INLINE std::int32_t drawFirstOf(Follower& follower, std::int32_t count,
                                        std::uint32_t& state) {
    constexpr std::int32_t K = kBatchDraws<W>;
    for (; count >= K; count -= K) {
        std::int32_t r[K];
        batchPositions<W>(kColumnBatch, state, count, r);
        VELDRIM_UNROLL_FOR_GCC
        for (std::int32_t k = 0; k < K; ++k) {
            if (follower.drawn(r[k])) {
                state = batchState(kColumnBatch, k, state);
                return follower.itemDrawn(r[k]);
            }
            follower.passed(r[k]);
        }
        state = batchState(kColumnBatch, K - 1, state);
    }
    for (;; --count) {
        const std::int32_t r = drawPosition(state, count);
        if (follower.drawn(r)) return follower.itemDrawn(r);
        follower.passed(r);
    }
}

// The same for the items of `followed`: by a scalar position when there is one.
template <int W>
VELDRIM_INLINE std::int32_t drawFirstFollowed(FollowedItems<W>& followed, std::int32_t count,
                                              std::uint32_t& state) {
    if (followed.count == 1) {
        OneFollowed one{followed.position[0], followed.item[0]};
        return drawFirstOf<W>(one, count, state);
    }
    ManyFollowed<W> many{followed};
    return drawFirstOf<W>(many, count, state);
}

// The same for the rows of a block (9): row i1 is followed by its own position
// `i1Position` (-1 once drawn, which no position equals or lies below) and costs
// no column draws; every other row drawn that is not followed is followed by
// its b column draws, the jump `columns`. A batch's states are those of
// `rowBatch`, 1 + k (b + 1) steps on (K), up to the draw of row i1, after which
// the next batch starts from the state that draw left.
template <int W, typename Follower>
VELDRIM_INLINE std::int32_t drawFirstRowOf(Follower& follower, std::int32_t count,
                                           std::int32_t i1Position, const BatchSteps& rowBatch,
                                           RandomJump columns, std::uint32_t& state) {
    constexpr std::int32_t K = kBatchDraws<W>;
    while (count >= K) {
        std::int32_t r[K];
        batchPositions<W>(rowBatch, state, count, r);
        std::int32_t k = 0;
        VELDRIM_UNROLL_FOR_GCC
        for (; k < K; ++k) {
            if (follower.drawn(r[k])) {
                state = batchState(rowBatch, k, state);
                return follower.itemDrawn(r[k]);
            }
            follower.passed(r[k]);
            if (r[k] == i1Position) break;
            i1Position -= static_cast<std::int32_t>(r[k] < i1Position);
        }
        if (k < K) {
            // Row i1 drawn at draw k: no column draws after it.
            state = batchState(rowBatch, k, state);
            i1Position = -1;
            count -= k + 1;
        } else {
            state = applyJump(columns, batchState(rowBatch, K - 1, state));
            count -= K;
        }
    }
    for (;; --count) {
        const std::int32_t r = drawPosition(state, count);
        if (follower.drawn(r)) return follower.itemDrawn(r);
        follower.passed(r);
        if (r == i1Position) {
            i1Position = -1;
        } else {
            i1Position -= static_cast<std::int32_t>(r < i1Position);
            state = applyJump(columns, state);
        }
    }
}

// The same for the rows of `followed`, always by their vector of positions. A
// scalar position for one row saved 1 to 3 in 1,000 of the instructions at full
// size, but its second copy of the loop, inlined into the sweep's one function,
// cost more on the shapes that follow no draws (the function's code laid out
// anew: 0.3% more instructions and 1.5% more time at 30 x 40).
template <int W>
VELDRIM_INLINE std::int32_t drawFirstFollowedRow(FollowedItems<W>& followed, std::int32_t count,
                                                 std::int32_t i1Position,
                                                 const BatchSteps& rowBatch, RandomJump columns,
                                                 std::uint32_t& state) {
    ManyFollowed<W> many{followed};
    return drawFirstRowOf<W>(many, count, i1Position, rowBatch, columns, state);
}

}  // namespace veldrim
