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

// The run's one linear congruential generator: state <- state * 214013 + 2531011
// (mod 2^32); a result is bits 16..30 of the new state.
inline constexpr std::uint32_t kRandomMultiplier = 214013u;
inline constexpr std::uint32_t kRandomIncrement = 2531011u;

// One generator step on a state held by the caller.
constexpr std::uint32_t stepRandom(std::uint32_t state) {
    return state * kRandomMultiplier + kRandomIncrement;
}

// Sets the generator state to the seed as it stands.
void seedRandom(std::uint32_t seed);

// Advances the generator one step; returns a value in 0..32767.
std::int32_t nextRandom();

// The generator state as it stands, for an engine that steps it by itself and puts
// it back with seedRandom.
std::uint32_t randomState();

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

// Removes and returns the element at position nextRandom() mod count, keeping the
// order of the rest. An empty list returns -1 and consumes no random number.
std::int32_t drawFromList(DrawList& list);

// Diagnostic dump: "count (item item ... )" and a line end.
void printList(DrawList list, std::FILE* out = stdout);

}  // namespace veldrim
