/*
 * Runs whole sessions in process on fixed answers and seeds and compares the output text with
 * transcripts written out by hand. Each test feeds the four answers and a last newline to the
 * session, builds the expected text from a shared beginning that ends at the bound line, and
 * compares the whole output, its start or its end. The comparison yields an empty string on a
 * match and otherwise tells where the two part, so a failure names a line instead of dumping both
 * texts. Spaces count, including the two that end the last row of a report.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/first_difference.hpp"
#include "support/session.hpp"

namespace veldrim {
namespace {

using testing::firstDifferentLine;
using testing::kBanner;
using testing::kPrompts;
using testing::runSessionOn;

// The transcript's start as long as the expected text, against that text.
std::string startPartsAt(const std::string& transcript, const std::string& expected) {
    // A transcript shorter than the expected text is taken whole, since substr stops at the end,
    // and so shows up as a difference.
    return firstDifferentLine(transcript.substr(0, expected.size()), expected);
}

// The transcript's end as long as the expected text, against that text.
std::string endPartsAt(const std::string& transcript, const std::string& expected) {
    // The sizes are unsigned: without this test the subtraction below would wrap round and substr
    // would throw.
    if (transcript.size() < expected.size()) return "the transcript is shorter than its end";
    return firstDifferentLine(transcript.substr(transcript.size() - expected.size()), expected);
}

// The answers are not echoed into the output, so the newline before diss ends the line on which
// the last prompt stands.
std::string head(int v, int b, int u, int qStar) {
    return kBanner + std::string(kPrompts) + "\ndiss(" + std::to_string(v) + "," +
           std::to_string(b) + "," + std::to_string(u) + ") " + std::to_string(qStar) + "\n";
}

// Seven columns of 3 ones give 7 * 3 = 21 shared ones for the 21 pairs of rows, one a pair. A pair
// sharing n ones adds n(n-1)/2 to Q, so the bound is 0, and reaching it ends the run after 1 of
// the 50 sweeps allowed.
TEST(WholeRun, SeedOneReachesTheBoundInOneSweep) {
    // The empty line at the end of the input answers the exit prompt.
    const auto run = runSessionOn("7\n7\n21\n50\n\n", 1);
    const std::string expected = head(7, 7, 21, 0) +
                                 "it=  1, updts=  4, nmins= 1, Q=  0, bestQ=  0, Q*=  0\n"
                                 "\n"
                                 " 0 1 1 0 0 1 0   3   1 1 1 1 1 1\n"
                                 " 1 1 0 1 0 0 0   3   1 1 1 1 1\n"
                                 " 1 0 1 0 1 0 0   3   1 1 1 1\n"
                                 " 0 0 0 1 1 1 0   3   1 1 1\n"
                                 " 0 1 0 0 1 0 1   3   1 1\n"
                                 " 1 0 0 0 0 1 1   3   1\n"
                                 " 0 0 1 1 0 0 1   3  \n"
                                 "\n"
                                 " 3 3 3 3 3 3 3       0\n\n"
                                 " OPTIMAL\n\n"
                                 "Press any key to exit\n";
    EXPECT_EQ(firstDifferentLine(run.out, expected), "") << "answers 7 7 21 50, seed 1";
    EXPECT_EQ(run.status, 0);
}

// Sweep 1 brings Q down to 59 but bestQ stays at 110, because no minimum is counted yet. Sweep 2
// changes nothing, which makes 59 a minimum and records it; the search then starts again from
// another matrix, so Q is up at 61 after sweep 3.
TEST(WholeRun, SeedThreeRecordsAMinimumAndRestarts) {
    const auto run = runSessionOn("11\n11\n55\n4\n\n", 3);
    const std::string lines =
        "it=  1, updts= 20, nmins= 0, Q= 59, bestQ=110, Q*= 55\n"
        "it=  2, updts=  0, nmins= 1, Q= 59, bestQ= 59, Q*= 55\n"
        "it=  3, updts= 23, nmins= 1, Q= 61, bestQ= 59, Q*= 55\n"
        "it=  4, updts=  1, nmins= 1, Q= 60, bestQ= 59, Q*= 55\n";
    // The empty line after sweep 4 is part of the match, so a fifth progress line would fail here.
    const std::string start = head(11, 11, 55, 55) + lines + "\n";
    ASSERT_EQ(startPartsAt(run.out, start), "") << "answers 11 11 55 4, seed 3";
    // The report is of the recorded minimum (Q 59), not of the working matrix (60).
    const std::string end = "      59\n\nPress any key to exit\n";
    EXPECT_EQ(endPartsAt(run.out, end), "") << "answers 11 11 55 4, seed 3";
    // 59 is above the bound of 55, so the optimality line must be absent.
    EXPECT_EQ(run.out.find("OPTIMAL"), std::string::npos);
}

TEST(WholeRun, AMinimumThatOnlyTiesKeepsTheEarlierBestMatrix) {
    // Sweep 2 records a minimum of Q 3; sweep 4 ends at another matrix of Q 3, which
    // is not recorded: the report shows the matrix of sweep 2.
    const auto run = runSessionOn("10 15 45 4\n\n", 1);
    // Three pairs of rows share two ones, each adding 1, which gives the total of 3 after the
    // column sums.
    const std::string expected = head(10, 15, 45, 0) +
                                 "it=  1, updts= 16, nmins= 0, Q=  3, bestQ= 25, Q*=  0\n"
                                 "it=  2, updts=  0, nmins= 1, Q=  3, bestQ=  3, Q*=  0\n"
                                 "it=  3, updts= 13, nmins= 1, Q=  3, bestQ=  3, Q*=  0\n"
                                 "it=  4, updts=  0, nmins= 2, Q=  3, bestQ=  3, Q*=  0\n"
                                 "\n"
                                 " 0 0 0 1 0 1 0 0 0 0 1 1 1 0 0   5   2 1 1 1 1 1 1 1 1\n"
                                 " 1 1 0 1 0 0 0 0 0 0 0 0 1 1 0   5   1 1 1 1 1 1 1 1\n"
                                 " 0 0 0 0 0 0 0 1 0 1 1 0 0 1 1   5   2 1 1 1 1 1 1\n"
                                 " 0 0 0 1 0 0 1 0 1 1 0 0 0 0 1   5   1 1 1 1 1 1\n"
                                 " 1 0 1 0 1 1 0 0 0 1 0 0 0 0 0   5   2 1 1 1 1\n"
                                 " 1 0 0 0 1 0 1 0 0 0 1 0 0 0 0   4   0 0 1 1\n"
                                 " 0 1 1 0 0 0 0 0 0 0 0 1 0 0 1   4   1 1 1\n"
                                 " 0 0 1 0 0 0 0 1 1 0 0 0 1 0 0   4   1 1\n"
                                 " 0 0 0 0 1 0 0 0 1 0 0 1 0 1 0   4   0\n"
                                 " 0 1 0 0 0 1 1 1 0 0 0 0 0 0 0   4  \n"
                                 "\n"
                                 " 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3       3\n\n"
                                 "Press any key to exit\n";
    EXPECT_EQ(firstDifferentLine(run.out, expected), "") << "answers 10 15 45 4, seed 1";
    // The same report as when the budget ends right after sweep 2.
    const auto shorter = runSessionOn("10 15 45 2\n\n", 1);
    // The match begins at the newline that ends the last progress line, so the piece cut from here
    // holds the report and the exit prompt but no sweep counts, which differ between the two runs.
    const std::size_t report = expected.find("\n\n 0 0 0 1");
    ASSERT_NE(report, std::string::npos);
    EXPECT_EQ(endPartsAt(shorter.out, expected.substr(report)), "") << "answers 10 15 45 2, seed 1";
}

// Three full columns of 3 ones share 9 ones among 10 pairs of rows, so the bound is 0. The matrix
// shown has one pair sharing 2 and one sharing 0, hence Q 1, and no sweep finds a change that
// improves it: nmins rises with it.
TEST(WholeRun, StartingLocalMinimumRestartsEverySweepWhateverTheSeed) {
    const std::string expected =
        head(5, 3, 9, 0) +
        "it=  1, updts=  0, nmins= 1, Q=  1, bestQ=  1, Q*=  0\n"
        "it=  2, updts=  0, nmins= 2, Q=  1, bestQ=  1, Q*=  0\n"
        "it=  3, updts=  0, nmins= 3, Q=  1, bestQ=  1, Q*=  0\n"
        "\n 1 0 1   2   1 1 2 0\n 1 1 0   2   1 1 1\n 0 1 1   2   1 1\n 1 0 1   2   0\n"
        " 0 1 0   1  \n\n 3 3 3       1\n\nPress any key to exit\n";
    for (std::uint32_t seed : {1u, 3u, 2026u, 4294967295u}) {
        EXPECT_EQ(firstDifferentLine(runSessionOn("5\n3\n9\n3\n\n", seed).out, expected), "")
            << "answers 5 3 9 3, seed " << seed;
    }
}

TEST(WholeRun, NoSweepWithoutBudgetOrAtTheBound) {
    // Niter 0 or negative: the report of the cyclic starting matrix, total 7.
    const std::string start = "\n 1 1 1 0 0 0 0   3   2 1 0 0 1 2\n";
    for (const char* input : {"7 7 21 0\n\n", "7 7 21 -5\n\n"}) {
        const auto run = runSessionOn(input, 1);
        const std::string prefix = head(7, 7, 21, 0) + start;
        EXPECT_EQ(startPartsAt(run.out, prefix), "") << testing::shownAnswers(input) << ", seed 1";
        EXPECT_EQ(run.out.find("it="), std::string::npos);
        // The exit prompt follows the total directly, so this also shows that no optimality line
        // is printed. The total is 7 because the 7 pairs of cyclically neighbouring rows share 2
        // ones each.
        EXPECT_NE(run.out.find(" 3 3 3 3 3 3 3       7\n\nPress any key to exit\n"),
                  std::string::npos);
    }
    // Two rows always meet the bound: no sweep, whatever the budget.
    const auto two = runSessionOn("2 5 6 100\n\n", 1);
    // Six ones in five columns leave one column with 2, so the only pair of rows shares a single
    // one and adds 0.
    EXPECT_EQ(firstDifferentLine(
                  two.out, head(2, 5, 6, 0) +
                               "\n 1 0 1 0 1   3   1\n 1 1 0 1 0   3  \n\n 2 1 1 1 1       0\n\n"
                               " OPTIMAL\n\nPress any key to exit\n"),
              "")
        << "answers 2 5 6 100, seed 1";
}

TEST(WholeRun, LargestShapeWithoutSweepsReportsTheStartingMatrix) {
    const auto run = runSessionOn("75\n100\n3750\n0\n\n", 1);
    // The bound, worked out: 50 columns of 37 ones and 50 of 38 give 50 * 666 + 50 * 703 = 68450
    // shared ones for 2775 pairs of rows. Spread evenly, 925 pairs share 24 and 1850 share 25, so
    // 925 * 276 + 1850 * 300 = 810300.
    const std::string prefix = head(75, 100, 3750, 810300);
    EXPECT_EQ(startPartsAt(run.out, prefix), "") << "answers 75 100 3750 0, seed 1";
    EXPECT_NE(run.out.find(" 1089600\n\nPress any key to exit\n"), std::string::npos);
    EXPECT_EQ(run.out.find("OPTIMAL"), std::string::npos);
}

}  // namespace
}  // namespace veldrim
