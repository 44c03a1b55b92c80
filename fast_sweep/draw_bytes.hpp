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

#include <cassert>
#include <cstdint>
#include <cstring>

#include "fast_sweep/lanes.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// x mod n for 0 <= x < 2^15 and 1 <= n <= 128 without a division: with
// m = floor((2^32 - 1) / n) + 1, floor(x * m / 2^32) is floor(x / n), because the
// rounding error stays below 2^-17 while a fraction x/n lies at least 1/n below the
// next whole number.
struct ModuloTable {
    std::uint64_t magic[129];
    constexpr ModuloTable() : magic{} {
        for (std::uint64_t n = 1; n <= 128; ++n) magic[n] = 0xFFFFFFFFull / n + 1;
    }
};
inline constexpr ModuloTable kModulo{};

inline std::int32_t moduloSmall(std::uint32_t x, std::int32_t n) {
    const auto q = static_cast<std::uint32_t>((x * kModulo.magic[n]) >> 32);
    return static_cast<std::int32_t>(x - q * static_cast<std::uint32_t>(n));
}

// Steps the generator state once and returns the position that drawFromList would
// take from a list of `count` items (count >= 1).
inline std::int32_t drawPosition(std::uint32_t& state, std::int32_t count) {
    assert(count >= 1 && count <= 128);
    state = stepRandom(state);
    return moduloSmall((state >> 16) & 0x7FFFu, count);
}

// A draw list of the indices 0 .. n-1 (n <= 128) held as it is, one byte an
// item in increasing order, so that a draw reads the item at its position and
// closes the gap by moving the items behind it one place forward, a vector at
// a time (from position r to the end: about (count - r) / W vectors, one or two
// for rows and columns). Room behind the items takes a whole vector's reads.
struct DrawBytes {
    std::uint8_t item[128 + 32];
    std::int32_t count;
};

// 0, 1, 2, ... 159: what a fill copies.
struct ByteIdentity {
    std::uint8_t item[160];
    constexpr ByteIdentity() : item{} {
        for (std::int32_t k = 0; k < 160; ++k) item[k] = static_cast<std::uint8_t>(k);
    }
};
inline constexpr ByteIdentity kByteIdentity{};

// Fills the list with 0 .. n-1, as fillList does.
VELDRIM_INLINE void fillBytes(DrawBytes& list, std::int32_t n) {
    std::memcpy(list.item, kByteIdentity.item, 128);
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
        std::memcpy(moved, &list.item[p + 1], W);
        std::memcpy(&list.item[p], moved, W);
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
};

// The items of `bits` (one word per vector of W bytes, one bit per lane, the
// first word from item 0 on) in increasing order; false when there are more
// than one vector holds. At least one bit is set.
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
    assert(n > 0);
    for (std::int32_t l = n; l < kLanes; ++l) positions[l] = -1;
    followed.position = loadLanes<W>(positions);
    return true;
}

// One draw from a list of `count` items (count >= 1): the followed item drawn,
// or -1 when an item not followed was drawn (and the followed ones behind it
// moved up). The position drawn is left in `position`. A followed item is
// drawn before the list runs out, since every followed item is in it.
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

}  // namespace veldrim
