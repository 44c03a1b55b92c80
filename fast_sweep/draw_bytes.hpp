#pragma once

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

}  // namespace veldrim
