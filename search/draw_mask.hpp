#pragma once

#include <cstdint>

#include "search/lanes.hpp"
#include "search/random_draws.hpp"

namespace veldrim {

// A draw list of the indices 0 .. n-1 (n <= 128) held as a 128-bit set. Since the
// list keeps its remaining items in increasing order, the item at position r is the
// r-th smallest index still in the set, so a draw here takes exactly the item that
// drawFromList takes from a DrawList filled with n, for the same generator result.
struct DrawMask {
    std::uint64_t low;
    std::uint64_t high;
    std::int32_t count;
};

constexpr DrawMask fullMask(std::int32_t n) {
    return {n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1,
            n <= 64 ? 0 : (n >= 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - 64)) - 1), n};
}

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

// Position of the r-th set bit (from 0) within each byte value: 256 x 8 entries.
struct ByteSelectTable {
    std::uint8_t position[256][8];
    constexpr ByteSelectTable() : position{} {
        for (std::int32_t byte = 0; byte < 256; ++byte) {
            std::int32_t r = 0;
            for (std::int32_t bit = 0; bit < 8; ++bit) {
                if (((byte >> bit) & 1) != 0) position[byte][r++] = static_cast<std::uint8_t>(bit);
            }
        }
    }
};
inline constexpr ByteSelectTable kByteSelect{};

// Position of the r-th set bit (from 0) of w; w holds more than r set bits. Halves
// the word down to the byte that holds the bit, then looks it up. Which half holds
// it cannot be predicted, so each step selects by a mask, not by a branch (the
// compilers turn a conditional here into a jump that is mispredicted about
// every other time). W is the vector width of the path the caller is built for.
template <int W = 16>
VELDRIM_INLINE std::int32_t selectBit(std::uint64_t w, std::int32_t r) {
    std::int32_t base = 0;
    for (std::int32_t width = 32; width >= 8; width >>= 1) {
        const std::int32_t c = countBits<W>(w & ((std::uint64_t{1} << width) - 1));
        const std::int32_t above = -static_cast<std::int32_t>(r >= c);  // -1 or 0
        r -= c & above;
        w >>= width & above;
        base += width & above;
    }
    return base + kByteSelect.position[w & 0xFF][r];
}

// Steps the generator state once and returns the position that drawFromList would
// take from a list of `count` items (count >= 1).
inline std::int32_t drawPosition(std::uint32_t& state, std::int32_t count) {
    state = stepRandom(state);
    return moduloSmall((state >> 16) & 0x7FFFu, count);
}

// Steps the generator state once and draws from the set as drawFromList would.
// The set is not empty. W is the vector width of the path the caller is built for.
template <int W = 16>
VELDRIM_INLINE std::int32_t drawFromMask(DrawMask& mask, std::uint32_t& state) {
    const std::int32_t r = drawPosition(state, mask.count);
    const std::int32_t lowCount = countBits<W>(mask.low);
    // Which word holds the item, as a mask: all ones for the high word.
    const std::uint64_t high = -static_cast<std::uint64_t>(r >= lowCount);
    const std::uint64_t word = (mask.high & high) | (mask.low & ~high);
    const std::int32_t bit = selectBit<W>(word, r - (lowCount & static_cast<std::int32_t>(high)));
    const std::uint64_t taken = std::uint64_t{1} << bit;
    mask.low &= ~(taken & ~high);
    mask.high &= ~(taken & high);
    --mask.count;
    return bit + (64 & static_cast<std::int32_t>(high));
}

}  // namespace veldrim
