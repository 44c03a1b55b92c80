#pragma once

// The sets of rows and of columns that the fast sweep walks: the rows holding a
// one in a column, the columns holding a one in a row, the third rows of a move
// by how they shift, a block's improving rows, a pass's idle blocks. Indices
// are below 128 (kMaxRows and kMaxColumns), so a set is two 64-bit words, and
// walking it costs one step per member, not one per index.

#include <cassert>
#include <cstdint>

namespace veldrim {

// A set of indices 0 .. 127: index k is bit k & 63 of word k >> 6.
struct BitSet {
    std::uint64_t word[2];
};

// Whether index k is in the set.
inline bool hasBit(const BitSet& set, std::int32_t k) {
    assert(k >= 0 && k < 128);
    return ((set.word[k >> 6] >> (k & 63)) & 1) != 0;
}

// Puts index k into the set, or takes it out.
inline void flipBit(BitSet& set, std::int32_t k) {
    assert(k >= 0 && k < 128);
    set.word[k >> 6] ^= std::uint64_t{1} << (k & 63);
}

// The set without index k, whether or not it held it. Each word is masked on
// its own, with no index into the set: a store into the word that k picks keeps
// the set in memory, and a read of both words at once, as the set operators
// below compile to, then waits for that store to reach the cache.
inline BitSet withoutBit(BitSet set, std::int32_t k) {
    assert(k >= 0 && k < 128);
    const std::uint64_t bit = std::uint64_t{1} << (k & 63);
    set.word[0] &= k < 64 ? ~bit : ~std::uint64_t{0};
    set.word[1] &= k < 64 ? ~std::uint64_t{0} : ~bit;
    return set;
}

// The indices 0 .. n-1 (0 <= n <= 128), such as the rows in use of a shape.
inline BitSet firstIndices(std::int32_t n) {
    assert(n >= 0 && n <= 128);
    return BitSet{
        {n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1,
         n <= 64 ? 0 : (n >= 128 ? ~std::uint64_t{0} : (std::uint64_t{1} << (n - 64)) - 1)}};
}

inline bool anyBit(const BitSet& set) { return (set.word[0] | set.word[1]) != 0; }

inline BitSet operator&(const BitSet& a, const BitSet& b) {
    return BitSet{{a.word[0] & b.word[0], a.word[1] & b.word[1]}};
}
inline BitSet operator|(const BitSet& a, const BitSet& b) {
    return BitSet{{a.word[0] | b.word[0], a.word[1] | b.word[1]}};
}
inline BitSet operator^(const BitSet& a, const BitSet& b) {
    return BitSet{{a.word[0] ^ b.word[0], a.word[1] ^ b.word[1]}};
}
inline BitSet operator~(const BitSet& a) { return BitSet{{~a.word[0], ~a.word[1]}}; }

// The number of indices in the set, with the compilers' own count (the build of
// the tables; the sweep's paths count with countBits, lanes.hpp).
inline std::int32_t bitCount(const BitSet& set) {
    return __builtin_popcountll(set.word[0]) + __builtin_popcountll(set.word[1]);
}

// The `count` bits of the set from index `at` on, bit 0 for index `at`, as a
// vector of `count` lanes of rows or columns takes them; `count` (8 or 16)
// divides 64 and `at` is a multiple of it, so they lie in one word.
inline std::uint32_t bitsFrom(const BitSet& set, std::int32_t at, std::int32_t count) {
    assert((count == 8 || count == 16) && at >= 0 && at < 128 && at % count == 0);
    return static_cast<std::uint32_t>(set.word[at >> 6] >> (at & 63)) &
           ((std::uint32_t{1} << count) - 1);
}

// The members of one word of a set, in increasing order, as a range: each step
// clears the word's lowest bit and counts its trailing zeros.
class WordMembers {
  public:
    WordMembers(std::uint64_t word, std::int32_t base) : word_(word), base_(base) {}

    class Iterator {
      public:
        Iterator(std::uint64_t word, std::int32_t base) : word_(word), base_(base) {}
        std::int32_t operator*() const { return base_ + __builtin_ctzll(word_); }
        Iterator& operator++() {
            word_ &= word_ - 1;
            return *this;
        }
        bool operator!=(const Iterator&) const { return word_ != 0; }

      private:
        std::uint64_t word_;  // the members still to come
        std::int32_t base_;   // the index of bit 0 of the word
    };

    Iterator begin() const { return Iterator(word_, base_); }
    Iterator end() const { return Iterator(0, base_); }

  private:
    std::uint64_t word_;
    std::int32_t base_;
};

// The two words of a set, each with its members: the members of the set in
// increasing order are
//   for (const WordMembers& word : wordsOf(set))
//       for (const std::int32_t k : word) ...
// Two loops, not one range over both words: the compilers keep the nested
// loops as tight as loops over one word, and a single range that takes up the
// second word when the first runs out made the sweep up to 1.7 times as slow.
// Around a long body clang may keep the two words' ranges in memory; such a
// loop walks the words by their index instead, one WordMembers a word (preScan
// in sweep_engine.cpp; doc/performance.md has the measurements).
struct SetWords {
    WordMembers word[2];
    const WordMembers* begin() const { return word; }
    const WordMembers* end() const { return word + 2; }
};

inline SetWords wordsOf(const BitSet& set) {
    return SetWords{{WordMembers(set.word[0], 0), WordMembers(set.word[1], 64)}};
}

}  // namespace veldrim
