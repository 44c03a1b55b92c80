/*
 * Compares the printed report with exact texts, from small hand-written matrices up to the full 75
 * by 100 matrix of ones. Those largest values leave no blanks between neighbouring numbers, so the
 * column widths are tested at their limits.
 */
#include "console/report.hpp"

#include <gtest/gtest.h>

#include "support/capture.hpp"

namespace veldrim {
namespace {

// Each string is one row and must have at least b digits. The matrix is static, so cells outside v
// by b may keep values from an earlier call.
std::string reportOf(std::initializer_list<const char*> rows, int b) {
    static IncidenceMatrix m;
    int v = 0;
    for (const char* row : rows) {
        for (int j = 0; j < b; ++j) m.cells[v][j] = row[j] - '0';
        ++v;
    }
    testing::Capture out;
    printReport(out.stream(), m, v, b);
    return out.text();
}

// A row shows its cells, its sum and the number of ones it shares with each later row, so the last
// row ends in blanks. The final line has the column sums and a total: three pairs sharing 10 ones
// give 3 * (10 * 9 / 2) = 135.
TEST(Report, ExactTexts) {
    EXPECT_EQ(reportOf({"110", "011", "101"}, 3),
              "\n 1 1 0   2   1 1\n 0 1 1   2   1\n 1 0 1   2  \n\n 2 2 2       0\n\n");
    EXPECT_EQ(reportOf({"1111111111", "1111111111", "1111111111"}, 10),
              "\n 1 1 1 1 1 1 1 1 1 1  10  1010\n 1 1 1 1 1 1 1 1 1 1  10  10\n"
              " 1 1 1 1 1 1 1 1 1 1  10  \n\n 3 3 3 3 3 3 3 3 3 3     135\n\n");
    EXPECT_EQ(reportOf({"10110"}, 5), "\n 1 0 1 1 0   3  \n\n 1 0 1 1 0       0\n\n");
}

TEST(Report, LargestTotalFillsItsField) {
    static IncidenceMatrix m;
    buildCyclicMatrix(m, 75, 100, 7500);
    testing::Capture out;
    printReport(out.stream(), m, 75, 100);
    const std::string text = out.text();
    std::string row(200, ' ');
    for (int j = 0; j < 100; ++j) row[2 * j + 1] = '1';
    // The first row: 100 cells, " 100  " and 74 concurrences of 100, each touching.
    std::string first = "\n" + row + " 100  ";
    for (int l = 1; l < 75; ++l) first += "100";
    first += "\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    std::string sums;
    for (int j = 0; j < 100; ++j) sums += "75";
    // The tail is cut by length: 8 digits of the total plus two newlines make 10. The total is
    // 2775 row pairs times 100 * 99 / 2 = 4950.
    EXPECT_EQ(text.substr(text.size() - sums.size() - 10), sums + "13736250\n\n");
}

}  // namespace
}  // namespace veldrim
