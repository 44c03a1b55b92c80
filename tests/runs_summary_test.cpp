#include <gtest/gtest.h>

#include <string>

#include "veldrim-runs/search_output.hpp"
#include "veldrim-runs/seed_clock.hpp"
#include "veldrim-runs/status_line.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {
namespace {

// A whole output of 3 rows and 3 columns that meets the bound after two sweeps.
const std::string kOptimalOutput =
    "\nGENERATION OF VELDRIMs. x \n\nNumber of rows? v=Number of columns? b=Number of ones? "
    "u=Maximum number of iterations? Niter=\ndiss(3,3,6) 0\n"
    "it=  1, updts=  2, nmins= 0, Q=  3, bestQ=  4, Q*=  0\n"
    "it=  2, updts=  1, nmins= 1, Q=  0, bestQ=  0, Q*=  0\n"
    "\n 1 1 0   2   1 1\n 0 1 1   2   1\n 1 0 1   2  \n\n 2 2 2       0\n\n OPTIMAL\n\n"
    "Press any key to exit\n";

TEST(RunsSearchOutput, ReadsTheBoundTheLastSweepAndTheReport) {
    const SearchOutput out = parseSearchOutput(kOptimalOutput, kOptimalOutput, 3);
    EXPECT_EQ(out.qStar, 0);
    EXPECT_EQ(out.sweeps, 2);
    EXPECT_EQ(out.lastBestQ, 0);
    EXPECT_EQ(out.reportQ, 0);
    EXPECT_TRUE(out.optimal);
    EXPECT_TRUE(out.complete);
}

TEST(RunsSearchOutput, TellsOutputsCutShortAndTotalsThatTouchTheSums) {
    // Cut inside the report: no exit prompt, so no report that counts.
    const std::string cut = kOptimalOutput.substr(0, kOptimalOutput.find(" 0 1 1"));
    const SearchOutput partial = parseSearchOutput(cut, cut, 3);
    EXPECT_FALSE(partial.complete);
    EXPECT_FALSE(partial.reportQ);
    EXPECT_EQ(partial.lastBestQ, 0);
    // A total of eight digits touches the last column sum; no bound met.
    const std::string wide = "diss(75,1,75) 0\n\n 1  1  \n\n7512345678\n\nPress any key to exit\n";
    const SearchOutput big = parseSearchOutput(wide, wide, 1);
    EXPECT_EQ(big.reportQ, 12345678);
    EXPECT_FALSE(big.optimal);
    EXPECT_TRUE(big.complete);
    EXPECT_EQ(big.sweeps, 0);
    EXPECT_EQ(lastProgressBestQ("it=  7, updts=  1, nmins= 1, Q= 9, bestQ= 12, Q*=  0\nit=  8, "),
              12);
}

TEST(RunsSearchOutput, ReadsTheJobsMarks) {
    const JobRecord r = parseJobRecord(
        "veldrim-runs: start ssh -p 22 box 4321 100.25\nveldrim: interrupted: the search stopped "
        "after "
        "sweep 4\nveldrim-runs: end 0 103.75\n");
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.host, "ssh -p 22 box");
    EXPECT_EQ(r.group, 4321);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.status, 0);
    EXPECT_DOUBLE_EQ(r.endTime - r.startTime, 3.5);
    EXPECT_TRUE(r.interrupted);
    EXPECT_FALSE(parseJobRecord("").started);
    EXPECT_FALSE(r.outputError);
    const struct {
        const char* err;
        const char* cause;
    } unwritten[] = {
        {"veldrim: error writing standard output: No space left on device\n",
         "No space left on device"},
        {"veldrim: error writing standard output\n", ""},
    };
    for (const auto& u : unwritten) {
        const auto error = parseJobRecord(std::string("veldrim-runs: start : 9 1.5\n") + u.err +
                                          "veldrim-runs: end 1 2.5\n")
                               .outputError;
        ASSERT_TRUE(error) << u.err;
        EXPECT_EQ(*error, u.cause);
    }
    EXPECT_EQ(unreachableLogins("parallel: Warning: Could not figure out number of cpus on a.\n"
                                "parallel: Warning: Removed bob@far-away.\n"
                                "parallel: Warning: Removed down.\n"),
              (std::vector<std::string>{"bob@far-away", "down"}));
}

TEST(RunsSeedClock, GivesTheSecondOfEachSeedInUtc) {
    const struct {
        std::uint32_t seed;
        const char* clock;
    } cases[] = {
        {0, "1970-01-01 00:00:00"},           {3, "1970-01-01 00:00:03"},
        {951782400, "2000-02-29 00:00:00"},   {1798902051, "2027-01-02 15:00:51"},
        {4294967295u, "2106-02-07 06:28:15"}, {4107542399u, "2100-02-28 23:59:59"},
    };
    for (const auto& c : cases) EXPECT_EQ(clockOfSeed(c.seed), c.clock) << c.seed;
}

struct EndingCase {
    const char* name;
    JobRecord job;
    SearchOutput out;
    StopReason stop;
    const char* ending;
    bool failed;
};

TEST(RunsSummary, ClassifiesEveryWayASearchEnds) {
    const SearchOutput whole{0, 50, 3, 3, false, true};
    const SearchOutput met{0, 50, 0, 0, true, true};
    const SearchOutput cut{0, 50, 3, std::nullopt, false, false};
    const JobRecord normal{true, ":", 7, 10, true, 0, 12, false, {}};
    const JobRecord stoppedJob{true, ":", 7, 10, true, 0, 12, true, {}};
    const JobRecord status1{true, ":", 7, 10, true, 1, 12, false, {}};
    const JobRecord segfault{true, ":", 7, 10, true, 139, 12, false, {}};
    const JobRecord noEnd{true, ":", 7, 10, false, 0, 0, false, {}};
    const JobRecord sigint{true, ":", 7, 10, true, 130, 12, false, {}};
    JobRecord unwritten = status1;
    unwritten.outputError = "No space left on device";
    const auto none = StopReason::none;
    const EndingCase cases[] = {
        {"met the bound", normal, met, none, "bound", false},
        {"met the bound as the stop came", normal, met, StopReason::bound, "bound", false},
        {"budget spent", normal, whole, none, "sweeps spent", false},
        {"time limit", stoppedJob, whole, StopReason::timeLimit, "time limit", false},
        {"stopped", stoppedJob, whole, StopReason::bound, "stopped, another met the bound", false},
        {"ctrl-c", stoppedJob, whole, StopReason::ctrlC, "interrupted", false},
        {"interrupted from outside", stoppedJob, whole, none, "interrupted", false},
        {"status of its own", status1, whole, none, "failed, status 1", true},
        {"report cut short", normal, cut, none, "failed, status 0", true},
        {"segfault", segfault, cut, none, "signal SIGSEGV", true},
        {"job killed around it", noEnd, cut, none, "killed", true},
        {"stop at the exit prompt", sigint, met, StopReason::bound, "bound", false},
        {"stop in the report", sigint, cut, StopReason::bound, "signal SIGINT", true},
        {"ctrl-c from outside at the exit prompt", sigint, met, none, "signal SIGINT", true},
        {"never started", {}, {}, none, "not started", false},
        {"output not written", unwritten, cut, none, "output not written", true},
        {"output not written at its report", unwritten, whole, StopReason::timeLimit,
         "output not written", true},
    };
    for (const auto& c : cases) {
        const SearchRow row = classifySearch(5, c.job, c.out, c.stop);
        EXPECT_EQ(endingText(row), c.ending) << c.name;
        EXPECT_EQ(searchFailed(row.ending), c.failed) << c.name;
    }
    const SearchRow remote =
        classifySearch(5, {true, "box", 7, 1, true, 0, 2.5, false, {}}, whole, none);
    EXPECT_EQ(remote.host, "box");
    EXPECT_DOUBLE_EQ(remote.seconds, 1.5);
    EXPECT_EQ(classifySearch(5, normal, whole, none).host, "local");
}

SearchRow row(std::uint32_t seed, std::optional<std::int32_t> bestQ, std::int32_t sweeps,
              bool hasReport) {
    SearchRow r;
    r.seed = seed;
    r.bestQ = bestQ;
    r.sweeps = sweeps;
    r.hasReport = hasReport;
    r.ending = hasReport ? Ending::budget : Ending::killed;
    return r;
}

TEST(RunsSummary, RanksByBestQThenSweepsThenSeedWithUnreportedLast) {
    const auto ranked = rankRows({unreachableRow("down"), row(9, 5, 100, true), row(1, 2, 9, false),
                                  row(8, 5, 90, true), row(3, 5, 90, true), row(2, 7, 1, true),
                                  row(0, {}, 0, false)});
    std::vector<std::uint32_t> seeds;
    for (const auto& r : ranked) seeds.push_back(r.seed);
    EXPECT_EQ(seeds, (std::vector<std::uint32_t>{3, 8, 9, 2, 0, 1, 0}));
    EXPECT_EQ(ranked.back().ending, Ending::unreachable);
}

TEST(RunsSummary, WritesTheTsvWithItsHeaderAndTheRepeatCommand) {
    SearchRow r = row(42, 6, 1234, true);
    r.qStar = 0;
    r.host = "local";
    r.seconds = 2.5;
    EXPECT_EQ(summaryTsv({r}),
              "seed\thost\tended\tsweeps\tbestQ\tQ*\tseconds\n42\tlocal\tsweeps "
              "spent\t1234\t6\t0\t2.500\n");
    EXPECT_EQ(repeatCommand(r, 25, 30, 150, 1000, "/opt/v b/veldrim", "/lib/libfaketime.so.1"),
              "printf '25 30 150 1000\\n\\n' | LD_PRELOAD=/lib/libfaketime.so.1 "
              "FAKETIME='1970-01-01 00:00:42' TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 "
              "'/opt/v b/veldrim'");
    r.ending = Ending::timeLimit;
    EXPECT_EQ(repeatCommand(r, 25, 30, 150, 1000, "veldrim", "/lib/libfaketime.so.1"),
              "printf '25 30 150 1234\\n\\n' | LD_PRELOAD=/lib/libfaketime.so.1 "
              "FAKETIME='1970-01-01 00:00:42' TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 veldrim");
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    const std::string table = summaryTable({r});
    EXPECT_NE(table.find("        42  local               time limit"), std::string::npos) << table;
    JobRecord unwritten{true, ":", 7, 10, true, 1, 12, false, {}};
    unwritten.outputError = "No space left on device";
    const SearchOutput cut{0, 50, 3, std::nullopt, false, false};
    const SearchRow lost = classifySearch(43, unwritten, cut, StopReason::none);
    EXPECT_FALSE(lost.hasReport);
    EXPECT_EQ(summaryTsv({lost}),
              "seed\thost\tended\tsweeps\tbestQ\tQ*\tseconds\n43\tlocal\toutput not written: No "
              "space left on device\t50\t3\t0\t2.000\n");
    EXPECT_EQ(summaryTsv({unreachableRow("down")}),
              "seed\thost\tended\tsweeps\tbestQ\tQ*\tseconds\n\tdown\tunreachable\t\t\t\t\n");
}

TEST(RunsStatusLine, ShowsCountsTheBestAndTheTime) {
    BatchProgress p;
    p.done = 3;
    p.running = 8;
    p.left = 4;
    p.seconds = 41.6;
    EXPECT_EQ(statusLine(p), "veldrim-runs: 3 done, 8 running, 4 left; 42 s");
    p.bestQ = 6;
    p.qStar = 0;
    p.bestSeed = 12345;
    EXPECT_EQ(statusLine(p),
              "veldrim-runs: 3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s");
}

}  // namespace
}  // namespace veldrim::runs
