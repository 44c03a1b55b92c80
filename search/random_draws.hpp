#pragma once

#include <cstdint>
#include <cstdio>

namespace veldrim {

inline constexpr std::int32_t kMaxListItems = 100;

// An urn of indices drawn without repetition. Slots 0 .. count-1 hold the indices
// still in the urn, in increasing order when it was filled by fillList.
struct DrawList {
    std::int32_t count;
    std::int32_t items[kMaxListItems];
};

// The generator: a linear congruential one, state <- state * 214013 + 2531011
// (mod 2^32), whose result is bits 16..30 of the new state. Its state is an
// unsigned 32-bit value that belongs to whoever draws from it (each search keeps
// its own, the field book's plan its own), so that searches on different threads
// never touch one another's; a seed is a state as it stands.
inline constexpr std::uint32_t kRandomMultiplier = 214013u;
inline constexpr std::uint32_t kRandomIncrement = 2531011u;

// One generator step of a state.
constexpr std::uint32_t stepRandom(std::uint32_t state) {
    return state * kRandomMultiplier + kRandomIncrement;
}

// Steps the state once; returns the result, a value in 0..32767.
inline std::int32_t nextRandom(std::uint32_t& state) {
    state = stepRandom(state);
    return static_cast<std::int32_t>((state >> 16) & 0x7FFFu);
}

// The generator advanced by a fixed number of steps at once: since each step is
// the affine map x -> a*x + c (mod 2^32), any number of steps is one such map.
struct RandomJump {
    std::uint32_t multiplier;
    std::uint32_t increment;
};

// The map of `steps` generator steps (steps >= 0), found by repeated squaring.
RandomJump randomJump(std::int64_t steps);

// The state that `jump` steps lead to from `state`.
constexpr std::uint32_t applyJump(RandomJump jump, std::uint32_t state) {
    return state * jump.multiplier + jump.increment;
}

// Replaces whatever the list held with the indices 0 .. n-1. Needs 0 <= n <= 100.
void fillList(std::int32_t n, DrawList& list);

// Removes and returns the element at position nextRandom(state) mod count,
// keeping the order of the rest. An empty list returns -1 and leaves the state
// as it is.
std::int32_t drawFromList(DrawList& list, std::uint32_t& state);

// Diagnostic dump: "count (item item ... )" and a line end.
void printList(DrawList list, std::FILE* out = stdout);

}  // namespace veldrim
