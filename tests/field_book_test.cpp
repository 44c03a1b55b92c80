// The field book's plans: the systematic one as the matrix stands, and the
// randomised one as the project's generator draws it from its seed.
#include "search/field_book.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

namespace veldrim {
namespace {

// Columns {1,2}, {2,3}, {1,3} of rows 1 to 3.
IncidenceMatrix threeByThree() {
    IncidenceMatrix m{};
    const std::int32_t cells[3][3] = {{1, 0, 1}, {1, 1, 0}, {0, 1, 1}};
    for (std::int32_t i = 0; i < 3; ++i)
        for (std::int32_t j = 0; j < 3; ++j) m.cells[i][j] = cells[i][j];
    return m;
}

std::vector<std::vector<std::int32_t>> plotsOf(const FieldBook& book) {
    std::vector<std::vector<std::int32_t>> rows;
    for (std::int32_t p = 0; p < book.count; ++p) {
        const FieldPlot& x = book.plots[p];
        rows.push_back({x.plot, x.block, x.treatment, x.column});
    }
    return rows;
}

TEST(FieldBook, Systematic) {
    static FieldBook book;
    systematicFieldBook(threeByThree(), 3, 3, book);
    const std::vector<std::vector<std::int32_t>> expected = {
        {101, 1, 1, 1}, {102, 1, 2, 1}, {201, 2, 2, 2},
        {202, 2, 3, 2}, {301, 3, 1, 3}, {302, 3, 3, 3},
    };
    EXPECT_EQ(plotsOf(book), expected);
}

// From seed 1 the generator's results are 41, 18467, 6334, 26500, 19169, 15724:
// the columns come out as 41 mod 3 = 2 of {0,1,2}, 18467 mod 2 = 1 of {0,1}, then
// 0; block 1 (column 3: rows 1, 3) takes places 26500 mod 2 = 0, then 0; block 2
// (column 2: rows 2, 3) takes 15724 mod 2 = 0, then 0; block 3 likewise.
TEST(FieldBook, RandomisedFromItsSeed) {
    static FieldBook book;
    randomisedFieldBook(threeByThree(), 3, 3, 1, book);
    const std::vector<std::vector<std::int32_t>> expected = {
        {101, 1, 1, 3}, {102, 1, 3, 3}, {201, 2, 2, 2},
        {202, 2, 3, 2}, {301, 3, 1, 1}, {302, 3, 2, 1},
    };
    EXPECT_EQ(plotsOf(book), expected);
}

// A randomised plan holds the same design: each column's treatments stand in one
// block, every plot number once, blocks numbered 1 to b in order; and another
// seed gives another plan.
TEST(FieldBook, RandomisedKeepsTheDesign) {
    static FieldBook systematic;
    static FieldBook randomised;
    static FieldBook other;
    const std::int32_t shapes[][3] = {
        {7, 7, 21}, {2, 1, 1}, {5, 3, 9}, {75, 100, 3750}, {10, 15, 0}};
    for (const auto& shape : shapes) {
        const std::int32_t v = shape[0];
        const std::int32_t b = shape[1];
        IncidenceMatrix m{};
        buildCyclicMatrix(m, v, b, shape[2]);
        systematicFieldBook(m, v, b, systematic);
        for (std::uint32_t seed : {0u, 1u, 12345u, 4294967295u}) {
            randomisedFieldBook(m, v, b, seed, randomised);
            ASSERT_EQ(randomised.count, shape[2]) << v << " " << b << " seed " << seed;
            std::set<std::vector<std::int32_t>> blocksHere;
            std::set<std::vector<std::int32_t>> blocksThere;
            std::set<std::int32_t> numbers;
            std::vector<std::int32_t> treatments[kMaxColumns + 1];
            std::int32_t lastBlock = 0;
            for (std::int32_t p = 0; p < randomised.count; ++p) {
                const FieldPlot& x = randomised.plots[p];
                EXPECT_GE(x.block, lastBlock);
                lastBlock = x.block;
                EXPECT_EQ(x.plot / 100, x.block);
                EXPECT_TRUE(numbers.insert(x.plot).second) << "plot " << x.plot << " twice";
                EXPECT_EQ(m.cells[x.treatment - 1][x.column - 1], 1);
                treatments[x.column].push_back(x.treatment);
            }
            for (std::int32_t j = 1; j <= b; ++j) {
                std::vector<std::int32_t> sorted = treatments[j];
                std::sort(sorted.begin(), sorted.end());
                std::vector<std::int32_t> expected;
                for (std::int32_t i = 0; i < v; ++i)
                    if (m.cells[i][j - 1] != 0) expected.push_back(i + 1);
                EXPECT_EQ(sorted, expected) << "column " << j;
            }
            if (shape[2] > 20) {
                randomisedFieldBook(m, v, b, seed + 1, other);
                EXPECT_NE(plotsOf(randomised), plotsOf(other)) << v << " " << b << " seed " << seed;
            }
        }
    }
}

}  // namespace
}  // namespace veldrim
