/*
 * Pins the exact numbers of the random generator and the order in which a draw list hands out its
 * items. The generator's whole state is one 32-bit integer owned by the caller, so a test replays
 * a sequence by setting that integer back to its seed. A list is filled with 0 to n-1, and each
 * draw advances the state and removes one item until the count is 0. Expected values come from
 * fixed tables, from a second run on the same seed, or from a plain vector model.
 */
#include "search/random_draws.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/capture.hpp"

namespace veldrim {
namespace {

TEST(Generator, FirstResultsAfterSeedOne) {
    std::uint32_t state = 1;
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(nextRandom(state), e);
}

// The product wraps modulo 2^32: the seed is congruent to -1, so the new state is 2531011 - 214013
// = 2316998.
TEST(Generator, SeedIsTakenAsItStands) {
    std::uint32_t state = 4294967295u;
    nextRandom(state);
    EXPECT_EQ(state, 4294967295u * 214013u + 2531011u);
}

// Each state is its owner's: two generators stepped in turn give each the
// results it gives alone.
TEST(Generator, TwoStatesStepInTurnAsEachAlone) {
    std::uint32_t one = 1;
    std::uint32_t other = 2026;
    std::vector<int> alternating;
    for (int k = 0; k < 6; ++k) {
        alternating.push_back(nextRandom(one));
        alternating.push_back(nextRandom(other));
    }
    std::uint32_t alone = 1;
    std::uint32_t otherAlone = 2026;
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(alternating[2 * k], nextRandom(alone)) << k;
        EXPECT_EQ(alternating[2 * k + 1], nextRandom(otherAlone)) << k;
    }
}

// The results 41, 18467, 6334, 26500, 19169 taken modulo 5, 4, 3, 2, 1 give positions 1, 3, 1, 0,
// 0. Position 3 of the remaining 0 2 3 4 is item 4, and so on.
TEST(DrawList, FiveDrawsAfterSeedOneThenEmpty) {
    std::uint32_t state = 1;
    DrawList list{};
    fillList(5, list);
    const int expected[] = {1, 4, 2, 0, 3};
    for (int e : expected) EXPECT_EQ(drawFromList(list, state), e);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(drawFromList(list, state), -1);
}

TEST(DrawList, EmptyDrawConsumesNoRandomNumber) {
    std::uint32_t state = 77;
    DrawList a{};
    fillList(9, a);
    std::vector<int> plain;
    for (int k = 0; k < 9; ++k) plain.push_back(drawFromList(a, state));
    const int following = nextRandom(state);

    // The same seed again, now with a draw from the empty list before each real one; a single
    // extra step of the state would shift the later draws or the result that follows.
    state = 77;
    DrawList b{};
    DrawList empty{};
    fillList(0, empty);
    fillList(9, b);
    std::vector<int> interleaved;
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(drawFromList(empty, state), -1);
        interleaved.push_back(drawFromList(b, state));
    }
    EXPECT_EQ(interleaved, plain);
    EXPECT_EQ(nextRandom(state), following);
}

// Any result modulo 1 is 0, yet the state must still advance once, or later draws would shift.
TEST(DrawList, SingleElementConsumesOneResult) {
    std::uint32_t state = 5;
    DrawList list{};
    fillList(1, list);
    EXPECT_EQ(drawFromList(list, state), 0);
    EXPECT_EQ(list.count, 0);
    std::uint32_t stepped = 5;
    nextRandom(stepped);
    const int second = nextRandom(stepped);
    EXPECT_EQ(nextRandom(state), second);
}

TEST(DrawList, EveryFillDrawsAPermutationAndKeepsTheRestInOrder) {
    std::uint32_t state = 12345;
    for (int n = 1; n <= kMaxListItems; ++n) {
        DrawList list{};
        fillList(n, list);
        std::vector<int> seen(n, 0);
        for (int k = 0; k < n; ++k) {
            const int e = drawFromList(list, state);
            ASSERT_GE(e, 0);
            ASSERT_LT(e, n);
            ++seen[e];
            // Removal has to close the gap by shifting; moving the last item into it would break
            // the ascending order.
            for (int i = 1; i < list.count; ++i) ASSERT_LT(list.items[i - 1], list.items[i]);
        }
        // With n draws all within range, a count of one each makes a permutation.
        for (int s : seen) ASSERT_EQ(s, 1) << "n=" << n;
    }
}

TEST(DrawList, PositionIsTheResultModuloCount) {
    // With 100 items, draw k takes position nextRandom() mod (100 - k) of what is left.
    std::uint32_t state = 99;
    std::vector<int> model(100);
    for (int i = 0; i < 100; ++i) model[i] = i;
    std::vector<int> expected;
    while (!model.empty()) {
        const int r = nextRandom(state) % static_cast<int>(model.size());
        expected.push_back(model[r]);
        model.erase(model.begin() + r);
    }
    state = 99;
    DrawList list{};
    fillList(100, list);
    for (int e : expected) ASSERT_EQ(drawFromList(list, state), e);
}

std::string dump(const DrawList& list) {
    testing::Capture out;
    printList(list, out.stream());
    return out.text();
}

TEST(DrawList, PrintList) {
    DrawList list{};
    fillList(0, list);
    EXPECT_EQ(dump(list), "0 ()\n");
    // The list is set by hand, so the items need not be a filled range or in order.
    list.count = 1;
    list.items[0] = 7;
    EXPECT_EQ(dump(list), "1 (7 )\n");
    list.count = 3;
    list.items[0] = 2;
    list.items[1] = 0;
    list.items[2] = 1;
    EXPECT_EQ(dump(list), "3 (2 0 1 )\n");
    EXPECT_EQ(list.count, 3);
}

}  // namespace
}  // namespace veldrim
