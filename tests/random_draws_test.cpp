/*
 * Checks the random generator and the draw lists built on it by reseeding and comparing exact
 * sequences. The generator has a single shared state, so a test that expects particular numbers
 * calls seedRandom first, and replaying a seed is how two ways of drawing are compared. A list is
 * filled with fillList and emptied by drawFromList, whose picks and use of random results are both
 * pinned down, since a search with a given seed repeats only if neither changes.
 */
#include "search/random_draws.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/capture.hpp"

namespace veldrim {
namespace {

TEST(Generator, FirstResultsAfterSeedOne) {
    seedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) EXPECT_EQ(nextRandom(), e);
}

TEST(Generator, SeedIsTakenAsItStands) {
    seedRandom(4294967295u);
    EXPECT_EQ(randomState(), 4294967295u);
    nextRandom();
    // Unsigned arithmetic wraps at 2^32, where 4294967295 acts as -1, so the new state is 2531011
    // - 214013 = 2316998.
    EXPECT_EQ(randomState(), 4294967295u * 214013u + 2531011u);
}

TEST(DrawList, FiveDrawsAfterSeedOneThenEmpty) {
    seedRandom(1);
    DrawList list{};
    fillList(5, list);
    // With the results 41, 18467, 6334, 26500, the positions are 41 mod 5 = 1, 18467 mod 4 = 3,
    // 6334 mod 3 = 1 and 26500 mod 2 = 0, which take 1, 4, 2 and 0 and leave 3.
    const int expected[] = {1, 4, 2, 0, 3};
    for (int e : expected) EXPECT_EQ(drawFromList(list), e);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(drawFromList(list), -1);
}

TEST(DrawList, EmptyDrawConsumesNoRandomNumber) {
    seedRandom(77);
    DrawList a{};
    fillList(9, a);
    std::vector<int> plain;
    for (int k = 0; k < 9; ++k) plain.push_back(drawFromList(a));
    // The next result shows where the generator stands after nine draws; one extra step in the
    // second pass would shift it.
    const int following = nextRandom();

    seedRandom(77);
    DrawList b{};
    DrawList empty{};
    fillList(0, empty);
    fillList(9, b);
    std::vector<int> interleaved;
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(drawFromList(empty), -1);
        interleaved.push_back(drawFromList(b));
    }
    EXPECT_EQ(interleaved, plain);
    EXPECT_EQ(nextRandom(), following);
}

// The position is certain with one item left, yet the draw must still use up a result, or later
// draws would shift.
TEST(DrawList, SingleElementConsumesOneResult) {
    seedRandom(5);
    DrawList list{};
    fillList(1, list);
    EXPECT_EQ(drawFromList(list), 0);
    EXPECT_EQ(list.count, 0);
    seedRandom(5);
    nextRandom();
    const int second = nextRandom();
    seedRandom(5);
    fillList(1, list);
    drawFromList(list);
    EXPECT_EQ(nextRandom(), second);
}

TEST(DrawList, EveryFillDrawsAPermutationAndKeepsTheRestInOrder) {
    seedRandom(12345);
    for (int n = 1; n <= kMaxListItems; ++n) {
        DrawList list{};
        fillList(n, list);
        std::vector<int> seen(n, 0);
        for (int k = 0; k < n; ++k) {
            const int e = drawFromList(list);
            ASSERT_GE(e, 0);
            ASSERT_LT(e, n);
            ++seen[e];
            // Strictly ascending leftovers mean a removal closes the gap by moving later items
            // down; putting the last item into the hole would fail here.
            for (int i = 1; i < list.count; ++i) ASSERT_LT(list.items[i - 1], list.items[i]);
        }
        for (int s : seen) ASSERT_EQ(s, 1) << "n=" << n;
    }
}

TEST(DrawList, PositionIsTheResultModuloCount) {
    // With 100 items, draw k takes position nextRandom() mod (100 - k) of what is left.
    seedRandom(99);
    std::vector<int> model(100);
    for (int i = 0; i < 100; ++i) model[i] = i;
    std::vector<int> expected;
    while (!model.empty()) {
        const int r = nextRandom() % static_cast<int>(model.size());
        expected.push_back(model[r]);
        model.erase(model.begin() + r);
    }
    seedRandom(99);
    DrawList list{};
    fillList(100, list);
    for (int e : expected) ASSERT_EQ(drawFromList(list), e);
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
