#pragma once

// Rows of signed 16-bit lanes, the unit in which the fast sweep reads and updates
// its tables: Lanes<16> holds eight lanes in 16 bytes, which every target of the
// compilers keeps whole in one register (SSE2 on x86-64, NEON on AArch64);
// Lanes<32> holds sixteen lanes in 32 bytes, one AVX2 register, and is used only
// by code compiled for AVX2. Everything else is written once, for either width.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

// A 32-byte vector never crosses a call here: every function that takes or
// returns one is inlined into code compiled for AVX2. The compilers' note that
// their calling convention for such vectors differs with and without AVX therefore
// concerns no code of the sweep. The note is given where the vectors are used, so
// it is silenced for the sources that include this header.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#define VELDRIM_INLINE inline __attribute__((always_inline))

// The fast sweep moves bytes between memory and its vectors, and within a draw
// list, with the compilers' own copy, __builtin_memcpy, not std::memcpy: every
// such copy has a size fixed when compiling, between places its caller has
// sized (a table row, a list with its spare room, a vector), and the same
// instructions come of either in an ordinary build. With _FORTIFY_SOURCE, which
// the Debian package is built with, the C library makes memcpy a checked inline
// function, and around it clang's table update ran 18 % more instructions and
// the sweep 2 % more at full size (doc/performance.md, the package's flags).

// Unrolls the loop that follows eight times under GCC. Even at -O3, the Release
// build's level, GCC unrolls a loop only where it can remove it whole (a few
// steps of a count known when compiling, within a size limit), which the loops
// over a row's vectors and over a set's words exceed, and otherwise spends a
// compare and a branch on each short step; clang unrolls such loops itself, and
// better than by this hint (doc/performance.md).
#if defined(__clang__)
#define VELDRIM_UNROLL_FOR_GCC
#else
#define VELDRIM_UNROLL_FOR_GCC _Pragma("GCC unroll 8")
#endif

namespace veldrim {

// The set bits of w, in code compiled for the path of the given vector width.
// The AVX2 path is compiled for POPCNT, and AArch64 counts with a vector
// instruction, so there the compilers' own count is one or a few instructions.
// On baseline x86-64 the compilers make it a library call, so the generic path
// counts without one: bits summed in pairs, nibbles and bytes, and the bytes
// added by one multiplication.
template <int Bytes>
VELDRIM_INLINE std::int32_t countBits(std::uint64_t w) {
#if defined(__x86_64__) && !defined(__POPCNT__)
    if constexpr (Bytes == 16) {
        w -= (w >> 1) & 0x5555555555555555u;
        w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
        w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<std::int32_t>((w * 0x0101010101010101u) >> 56);
    }
#endif
    return __builtin_popcountll(w);
}

// A vector of Bytes bytes of T, in the compilers' vector extension.
template <typename T, int Bytes>
struct VectorOf {
    typedef T type __attribute__((vector_size(Bytes)));
};

template <int Bytes>
using Lanes = typename VectorOf<std::int16_t, Bytes>::type;

// The number of 16-bit lanes in a vector of the given width.
template <int Bytes>
inline constexpr std::int32_t kLaneCount = Bytes / 2;

// The vectors of `bytes` bytes that cover b columns. (Written so, the
// compilers fold a comparison of it with a constant into one of b.)
constexpr std::int32_t vectorsFor(std::int32_t bytes, std::int32_t b) {
    return (b + (bytes / 2 - 1)) / (bytes / 2);
}

// A vector of Bytes bytes of T read from memory at any alignment.
template <typename T, int Bytes>
VELDRIM_INLINE typename VectorOf<T, Bytes>::type loadVector(const T* p) {
    typename VectorOf<T, Bytes>::type x;
    __builtin_memcpy(&x, p, sizeof x);
    return x;
}

// The value in every element, written into an array and loaded (see splatLanes).
template <typename T, int Bytes>
VELDRIM_INLINE typename VectorOf<T, Bytes>::type splatVector(T x) {
    T elements[Bytes / sizeof(T)];
    for (std::size_t l = 0; l < Bytes / sizeof(T); ++l) elements[l] = x;
    return loadVector<T, Bytes>(elements);
}

template <int Bytes>
VELDRIM_INLINE Lanes<Bytes> loadLanes(const std::int16_t* p) {
    return loadVector<std::int16_t, Bytes>(p);
}

template <int Bytes>
VELDRIM_INLINE void storeLanes(std::int16_t* p, Lanes<Bytes> x) {
    __builtin_memcpy(p, &x, sizeof x);
}

// The value in every lane, written into an array and loaded: both compilers make
// this one move and one broadcast. (Written as vector plus scalar, GCC lowers it
// to one insertion per lane wherever the code is inlined into a function
// compiled for AVX2; as a shuffle of lane 0, to four instructions.)
template <int Bytes>
VELDRIM_INLINE Lanes<Bytes> splatLanes(std::int32_t x) {
    return splatVector<std::int16_t, Bytes>(static_cast<std::int16_t>(x));
}

// The larger of the two, lane by lane: one maximum instruction.
template <int Bytes>
VELDRIM_INLINE Lanes<Bytes> maxLanes(Lanes<Bytes> a, Lanes<Bytes> b) {
    return a > b ? a : b;
}

// The smaller of the two, lane by lane.
template <int Bytes>
VELDRIM_INLINE Lanes<Bytes> minLanes(Lanes<Bytes> a, Lanes<Bytes> b) {
    return a < b ? a : b;
}

// Copies the 8 x 8 block of 16-bit values at `from`, whose rows stand `stride`
// lanes apart, into `to` transposed: row k of `to` is column k of `from`. SSE2
// in three rounds of interleaving (pairs of lanes, then of pairs, then of
// quadruples), 24 instructions for 64 values; elsewhere value by value.
VELDRIM_INLINE void transposeEight(const std::int16_t* from, std::int16_t* to,
                                   std::int32_t stride) {
#if defined(__x86_64__)
    __m128i r[8];
    for (std::int32_t k = 0; k < 8; ++k) __builtin_memcpy(&r[k], &from[k * stride], sizeof r[k]);
    __m128i pairs[8];
    for (std::int32_t k = 0; k < 4; ++k) {
        pairs[2 * k] = _mm_unpacklo_epi16(r[2 * k], r[2 * k + 1]);
        pairs[2 * k + 1] = _mm_unpackhi_epi16(r[2 * k], r[2 * k + 1]);
    }
    // pairs[2k] holds lanes 0-3 of rows 2k and 2k + 1 interleaved, pairs[2k + 1]
    // lanes 4-7.
    __m128i quads[8];
    for (std::int32_t h = 0; h < 2; ++h) {
        const std::int32_t at = 4 * h;
        quads[at] = _mm_unpacklo_epi32(pairs[h], pairs[h + 2]);
        quads[at + 1] = _mm_unpackhi_epi32(pairs[h], pairs[h + 2]);
        quads[at + 2] = _mm_unpacklo_epi32(pairs[h + 4], pairs[h + 6]);
        quads[at + 3] = _mm_unpackhi_epi32(pairs[h + 4], pairs[h + 6]);
    }
    // quads[4h + q] for q = 0, 1 holds columns 4h + 2q and 4h + 2q + 1 of rows
    // 0-3, for q = 2, 3 the same columns of rows 4-7.
    for (std::int32_t h = 0; h < 2; ++h) {
        for (std::int32_t q = 0; q < 2; ++q) {
            const std::int32_t column = 4 * h + 2 * q;
            const __m128i low = quads[4 * h + q];
            const __m128i high = quads[4 * h + q + 2];
            const __m128i even = _mm_unpacklo_epi64(low, high);
            const __m128i odd = _mm_unpackhi_epi64(low, high);
            __builtin_memcpy(&to[column * stride], &even, sizeof even);
            __builtin_memcpy(&to[(column + 1) * stride], &odd, sizeof odd);
        }
    }
#else
    for (std::int32_t k = 0; k < 8; ++k) {
        for (std::int32_t l = 0; l < 8; ++l) to[l * stride + k] = from[k * stride + l];
    }
#endif
}

// Whether any lane is nonzero, as one test of the whole register where the target
// has one: a byte mask on SSE2, a horizontal maximum on NEON.
VELDRIM_INLINE bool anyLane(Lanes<16> x) {
#if defined(__x86_64__)
    __m128i r;
    __builtin_memcpy(&r, &x, sizeof r);
    return _mm_movemask_epi8(r) != 0;
#elif defined(__aarch64__)
    uint16x8_t r;
    __builtin_memcpy(&r, &x, sizeof r);
    return vmaxvq_u16(r) != 0;
#else
    std::uint64_t w[2];
    __builtin_memcpy(w, &x, sizeof w);
    return (w[0] | w[1]) != 0;
#endif
}

// The largest lane: a horizontal maximum, by halving on SSE2, one instruction on
// NEON.
VELDRIM_INLINE std::int32_t largestLane(Lanes<16> x) {
#if defined(__x86_64__)
    __m128i r;
    __builtin_memcpy(&r, &x, sizeof r);
    r = _mm_max_epi16(r, _mm_shuffle_epi32(r, 0x4E));
    r = _mm_max_epi16(r, _mm_shuffle_epi32(r, 0xB1));
    r = _mm_max_epi16(r, _mm_shufflelo_epi16(r, 0xB1));
    return static_cast<std::int16_t>(_mm_cvtsi128_si32(r));
#elif defined(__aarch64__)
    int16x8_t r;
    __builtin_memcpy(&r, &x, sizeof r);
    return vmaxvq_s16(r);
#else
    std::int32_t m = x[0];
    for (std::int32_t l = 1; l < 8; ++l) m = x[l] > m ? x[l] : m;
    return m;
#endif
}

// The same over 32 bytes: the larger half, then its largest lane.
VELDRIM_INLINE std::int32_t largestLane(Lanes<32> x) {
    Lanes<16> half[2];
    __builtin_memcpy(half, &x, sizeof half);
    return largestLane(maxLanes<16>(half[0], half[1]));
}

// One bit per lane, lane l at bit l, from the lanes of a comparison (each 0 or
// -1): the comparison as a set. SSE2 packs the lanes to bytes and takes their
// signs; NEON keeps one weight per lane and adds them up.
VELDRIM_INLINE std::uint32_t laneBits(Lanes<16> x) {
#if defined(__x86_64__)
    __m128i r;
    __builtin_memcpy(&r, &x, sizeof r);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(r, r))) & 0xFFu;
#elif defined(__aarch64__)
    uint16x8_t r;
    __builtin_memcpy(&r, &x, sizeof r);
    static const std::uint16_t kWeights[8] = {1, 2, 4, 8, 16, 32, 64, 128};
    return vaddvq_u16(vandq_u16(r, vld1q_u16(kWeights)));
#else
    std::uint32_t bits = 0;
    for (std::int32_t l = 0; l < 8; ++l) bits |= static_cast<std::uint32_t>(x[l] != 0) << l;
    return bits;
#endif
}

// The same for 32 bytes, half by half: an AVX2 instruction would need the
// function compiled for AVX2, and the compilers would then refuse to inline it
// into the width-generic code (as for anyLane below). On x86-64 one SSE2 pack
// takes both halves: its bytes 0-7 are the saturated lanes of the low half and
// bytes 8-15 those of the high half, each 0 or -1 as its lane, so that the byte
// signs are the 16 bits in lane order (3 instructions where two packs of a half
// each, joined by a shift and an or, took 8).
VELDRIM_INLINE std::uint32_t laneBits(Lanes<32> x) {
#if defined(__x86_64__)
    __m128i half[2];
    __builtin_memcpy(half, &x, sizeof half);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(half[0], half[1])));
#else
    Lanes<16> half[2];
    __builtin_memcpy(half, &x, sizeof half);
    return laneBits(half[0]) | laneBits(half[1]) << 8;
#endif
}

// The same for 32 bytes: the two halves joined, then tested as 16 bytes. An AVX
// test instruction would need the function compiled for AVX, and then the
// compilers refuse to inline it into the width-generic code. (Read as four
// 64-bit words, GCC sent the vector through memory.)
VELDRIM_INLINE bool anyLane(Lanes<32> x) {
    Lanes<16> half[2];
    __builtin_memcpy(half, &x, sizeof half);
    return anyLane(half[0] | half[1]);
}

}  // namespace veldrim
