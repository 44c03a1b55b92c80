/*
 * Composes generator steps into one affine map, and draws indices without repetition from a list
 * that fillList sets up and drawFromList then shrinks.
 */
#include "search/random_draws.hpp"

#include <cassert>

namespace veldrim {

RandomJump randomJump(std::int64_t steps) {
    assert(steps >= 0);
    RandomJump total{1u, 0u};
    RandomJump power{kRandomMultiplier, kRandomIncrement};
    while (steps > 0) {
        if ((steps & 1) != 0) {
            // Applies power after total; power covers 1, 2, 4, ... steps, so 5 steps combine the
            // maps of 1 and 4.
            total = {total.multiplier * power.multiplier,
                     total.increment * power.multiplier + power.increment};
        }
        power = {power.multiplier * power.multiplier,
                 power.increment * power.multiplier + power.increment};
        steps >>= 1;
    }
    return total;
}

void fillList(std::int32_t n, DrawList& list) {
    assert(n >= 0 && n <= kMaxListItems);
    for (std::int32_t i = 0; i < n; ++i) list.items[i] = i;
    list.count = n;
}

std::int32_t drawFromList(DrawList& list, std::uint32_t& state) {
    assert(list.count >= 0 && list.count <= kMaxListItems);
    if (list.count == 0) return -1;
    const std::int32_t r = nextRandom(state) % list.count;
    const std::int32_t e = list.items[r];
    // Shifts rather than swaps, since the order decides what later draws return: taking position 1
    // of 0 1 2 3 leaves 0 2 3.
    for (std::int32_t i = r; i < list.count - 1; ++i) list.items[i] = list.items[i + 1];
    --list.count;
    return e;
}

void printList(DrawList list, std::FILE* out) {
    std::fprintf(out, "%d (", list.count);
    for (std::int32_t i = 0; i < list.count; ++i) std::fprintf(out, "%d ", list.items[i]);
    std::fprintf(out, ")\n");
}

}  // namespace veldrim
