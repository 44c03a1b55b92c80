/*
 * Checks the path from what one job leaves behind to the row a batch reports for it. Marks parsed
 * from the error text and an entry parsed from GNU parallel's job log are two of the facts from
 * which a search is classified; the resulting rows are then ranked and written as a TSV, a table
 * and a command that repeats the run. The seed's clock, the status line and the decision to stop a
 * running search are checked on their own. Most tests walk a table of cases and print the case's
 * name or input on failure, so a new rule usually needs only a new entry.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <string>

#include "veldrim-runs/batch.hpp"
#include "veldrim-runs/job_record.hpp"
#include "veldrim-runs/search_output.hpp"
#include "veldrim-runs/seed_clock.hpp"
#include "veldrim-runs/status_line.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {
namespace {

// The start mark carries the batch, the seed and then the login, which runs to the end of the
// line: from "start 77 5 ssh -p 22 box" the login keeps its spaces. Text ahead of the mark is
// passed over, as a remote shell may print its own greeting first.
TEST(RunsJobMarks, ReadsTheJobsMarkAndTheProgramsLines) {
    const JobMarks m = parseJobMarks(
        "motd of a remote shell\nveldrim-runs: start 77 5 ssh -p 22 box\n"
        "veldrim: interrupted: the search stopped after sweep 4\n",
        "77", 5);
    EXPECT_TRUE(m.started);
    EXPECT_EQ(m.login, "ssh -p 22 box");
    EXPECT_TRUE(m.interrupted);
    EXPECT_EQ(m.forged, "");
    EXPECT_FALSE(m.outputError);
    EXPECT_FALSE(parseJobMarks("", "77", 5).started);
    // An output error with no cause after it still counts as an error, so an empty cause and an
    // absent one are different results.
    const struct {
        const char* err;
        const char* cause;
    } unwritten[] = {
        {"veldrim: error writing standard output: No space left on device\n",
         "No space left on device"},
        {"veldrim: error writing standard output\n", ""},
    };
    for (const auto& u : unwritten) {
        const auto error =
            parseJobMarks(std::string("veldrim-runs: start 77 5 :\n") + u.err, "77", 5).outputError;
        // Must stop the test here on failure, as the next line reads the value through `error`.
        ASSERT_TRUE(error) << u.err;
        EXPECT_EQ(*error, u.cause);
    }
}

// What a program, a remote shell or another batch may write where the job's
// mark goes: each is told, and none is taken for the job's own.
TEST(RunsJobMarks, TellsMarksThatTheJobDidNotWrite) {
    // In the first two cases the job's own mark comes first, so `started` stays true although a
    // foreign mark follows. In the others no valid mark exists, and the doubtful one must not
    // count as a start.
    const struct {
        const char* name;
        const char* err;
        bool started;
        const char* forged;  // a part of what is said
    } cases[] = {
        {"a second start mark with a command in it",
         "veldrim-runs: start 77 5 :\nveldrim-runs: start touch PWNED; 999999999 1.0\n", true,
         "that the job did not write"},
        {"an end mark", "veldrim-runs: start 77 5 :\nveldrim-runs: end 0 `touch X`\n", true,
         "'veldrim-runs: end 0 `touch X`' that the job did not write"},
        {"a mark of another batch", "veldrim-runs: start 78 5 :\n", false, "another batch or seed"},
        {"a mark of another seed", "veldrim-runs: start 77 6 :\n", false, "another batch or seed"},
        {"a seed that is no number", "veldrim-runs: start 77 $(touch) :\n", false,
         "another batch or seed"},
        {"a mark cut short", "veldrim-runs: start 77\n", false, "without its batch"},
    };
    for (const auto& c : cases) {
        const JobMarks m = parseJobMarks(c.err, "77", 5);
        EXPECT_EQ(m.started, c.started) << c.name;
        // Looks for a part of the message only, so the text around it can change without touching
        // the cases; the whole message is printed on failure.
        EXPECT_NE(m.forged.find(c.forged), std::string::npos) << c.name << ": " << m.forged;
    }
}

// Fields are split at tabs, in the order of the header quoted below: the seventh, 130, is the exit
// value and the eighth, 0, the signal. The run time comes padded with spaces, which the parser
// must accept, and the command may break off inside a quote because its further lines follow in
// the log.
TEST(RunsJobLog, ReadsGnuParallelsRecordOfEachJob) {
    const auto entry =
        parseJobLogLine("12\t4/box\t1799066169.344\t     2.503\t0\t46\t130\t0\tsh -c 'trap : INT");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->seq, 12);
    EXPECT_EQ(entry->host, "4/box");
    EXPECT_DOUBLE_EQ(entry->seconds, 2.503);
    EXPECT_EQ(entry->exitValue, 130);
    EXPECT_EQ(entry->signal, 0);
    // An exit value of -1 must not make the line invalid, since the signal beside it is what tells
    // how the job ended.
    EXPECT_EQ(parseJobLogLine("3\t:\t1.5\t0.25\t0\t0\t-1\t9\tx")->signal, 9);
    // The header, and the further lines of a command that holds line ends.
    for (const char* line : {"Seq\tHost\tStarttime\tJobRuntime\tSend\tReceive\tExitval\tSignal\t"
                             "Command",
                             "echo \"veldrim-runs: start $1 $2\" >&2", "1\t:\t1.5\t0.25\t0\t0\t0",
                             "x1\t:\t1.5\t0.25\t0\t0\t0\t0\tcmd"}) {
        // Each line fails for its own reason: words where numbers belong, no tabs at all, seven
        // fields with neither signal nor command, and a sequence number that is not wholly digits.
        EXPECT_FALSE(parseJobLogLine(line)) << line;
    }
    // Only the "Removed" warnings name a lost login. The full stop that ends the sentence is taken
    // off, and so is a number before a slash: "2/down." gives "down".
    EXPECT_EQ(unreachableLogins("parallel: Warning: Could not figure out number of cpus on a.\n"
                                "parallel: Warning: Removed bob@far-away.\n"
                                "parallel: Warning: Removed 2/down.\n"),
              (std::vector<std::string>{"bob@far-away", "down"}));
}

// The seed counts seconds from 1970 over the full unsigned 32-bit range, so the last two seeds
// would turn negative in a signed 32-bit time. The dates also cover the leap day of 2000 and the
// end of February 2100, a year without one.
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

// The facts of a job that GNU parallel recorded with the given status.
JobFacts ended(int status, const SearchOutput& out, StopReason stop = StopReason::none,
               bool interrupted = false, int signal = 0) {
    // Default facts describe a job that never started, so each field set here adds one piece of
    // evidence that it ran.
    JobFacts f;
    f.marks.started = true;
    f.marks.login = ":";
    f.marks.interrupted = interrupted;
    // The host "3/:" and the 2.5 seconds are read back further down, where the host must come out
    // as "local".
    f.log = JobLogEntry{1, "3/:", 2.5, status, signal};
    f.outputMade = true;
    f.out = out;
    f.stop = stop;
    return f;
}

TEST(RunsSummary, ClassifiesEveryWayASearchEnds) {
    // `whole` and `cut` share Q* 0, 50 sweeps and best Q 3, so different endings for the two come
    // from how complete the output is, not from its figures.
    const SearchOutput whole{0, 50, 3, 3, false, true};
    const SearchOutput met{0, 50, 0, 0, true, true};
    const SearchOutput cut{0, 50, 3, std::nullopt, false, false};
    const auto none = StopReason::none;
    const auto limit = StopReason::timeLimit;
    // Status 1 alone would read as "failed, status 1"; the output error must win over it.
    JobFacts unwritten = ended(1, cut);
    unwritten.marks.outputError = "No space left on device";
    // Here the batch had also stopped the search at its time limit. The output error outranks that
    // too, even with an empty cause.
    JobFacts unwrittenAtReport = ended(1, whole, limit, true);
    unwrittenAtReport.marks.outputError = "";
    // Once the log entry is gone, the status 0 passed in no longer counts. The start mark and the
    // output remain, which makes this a killed job rather than one not started.
    JobFacts noRecord = ended(0, cut);
    noRecord.log.reset();
    JobFacts neverStarted;
    JobFacts startedOnAFullDisk = neverStarted;  // no mark written, but GNU parallel's record
    startedOnAFullDisk.log = JobLogEntry{1, ":", 0.01, 1, 0};
    JobFacts outputOnly = neverStarted;  // killed before its mark, after parallel made its file
    outputOnly.outputMade = true;
    // Status 0 and a complete output are not enough when the error text holds a mark the job did
    // not write.
    JobFacts forged = ended(0, whole);
    forged.marks.forged = "a line 'veldrim-runs: end 0' that the job did not write";
    // The signal that stopped the batch decides the wording: SIGTERM is named in the ending, while
    // SIGINT gives plain "interrupted".
    JobFacts byTerm = ended(0, whole, StopReason::signal, true);
    byTerm.stopSignal = SIGTERM;
    JobFacts byInt = byTerm;
    byInt.stopSignal = SIGINT;
    // Statuses above 128 stand for 128 plus a signal: 139 is SIGSEGV (11) and 130 is SIGINT (2).
    // Status 130 is forgiven only if the batch itself sent the stop and the output is complete;
    // with a cut report, or with no stop sent, it remains a failure.
    const struct {
        const char* name;
        JobFacts facts;
        const char* ending;
        bool failed;
    } cases[] = {
        {"met the bound", ended(0, met), "bound", false},
        {"met the bound as the stop came", ended(0, met, StopReason::bound), "bound", false},
        {"budget spent", ended(0, whole), "sweeps spent", false},
        {"time limit", ended(0, whole, limit, true), "time limit", false},
        {"stopped", ended(0, whole, StopReason::bound, true), "stopped, another met the bound",
         false},
        {"ctrl-c", byInt, "interrupted", false},
        {"sigterm", byTerm, "interrupted by SIGTERM", false},
        {"interrupted from outside", ended(0, whole, none, true), "interrupted", false},
        {"status of its own", ended(1, whole), "failed, status 1", true},
        {"report cut short", ended(0, cut), "failed, status 0", true},
        {"segfault", ended(139, cut), "signal SIGSEGV", true},
        {"the job killed by a signal", ended(0, cut, none, false, SIGKILL), "signal SIGKILL", true},
        {"job ended with no record", noRecord, "killed", true},
        {"stop at the exit prompt", ended(130, met, StopReason::bound), "bound", false},
        {"stop in the report", ended(130, cut, StopReason::bound), "signal SIGINT", true},
        {"ctrl-c from outside at the exit prompt", ended(130, met), "signal SIGINT", true},
        {"never started", neverStarted, "not started", false},
        {"started on a full disk", startedOnAFullDisk, "failed, status 1", true},
        {"output made, then killed", outputOnly, "killed", true},
        {"output not written", unwritten, "output not written", true},
        {"output not written at its report", unwrittenAtReport, "output not written", true},
        {"marks not its job's", forged, "failed, marks not its job's", true},
    };
    for (const auto& c : cases) {
        const SearchRow row = classifySearch(5, c.facts);
        // The ending's text leaves out the cause of an output error; the TSV adds it, as a later
        // test shows.
        EXPECT_EQ(endingText(row), c.ending) << c.name;
        EXPECT_EQ(searchFailed(row.ending), c.failed) << c.name;
        // Holds even where the output was complete, as with "status of its own". Ranking relies on
        // it to keep failed searches below those with a report.
        if (searchFailed(row.ending)) {
            EXPECT_FALSE(row.hasReport) << c.name;
        }
    }
    // The number and slash before a host are dropped, so "4/box" gives "box", while ":", GNU
    // parallel's name for the local machine, gives "local".
    JobFacts remote = ended(0, whole);
    remote.log->host = "4/box";
    const SearchRow remoteRow = classifySearch(5, remote);
    EXPECT_EQ(remoteRow.host, "box");
    ASSERT_TRUE(remoteRow.seconds);
    EXPECT_DOUBLE_EQ(*remoteRow.seconds, 2.5);
    EXPECT_EQ(classifySearch(5, ended(0, whole)).host, "local");
    // A job killed by a signal still has the seconds GNU parallel counted.
    const SearchRow killed = classifySearch(5, ended(0, cut, none, false, SIGKILL));
    ASSERT_TRUE(killed.seconds);
    EXPECT_DOUBLE_EQ(*killed.seconds, 2.5);
    // The seconds come from the log entry alone, so without one they stay empty instead of reading
    // as zero.
    EXPECT_FALSE(classifySearch(5, noRecord).seconds);
}

// The ending follows `hasReport`, so a row without a report looks like a killed search and one
// with a report like a spent budget.
SearchRow row(std::uint32_t seed, std::optional<std::int32_t> bestQ,
              std::optional<std::int32_t> reached, std::int32_t sweeps, bool hasReport) {
    SearchRow r;
    r.seed = seed;
    r.bestQ = bestQ;
    r.reached = reached;
    r.sweeps = sweeps;
    r.hasReport = hasReport;
    r.ending = hasReport ? Ending::budget : Ending::killed;
    return r;
}

TEST(RunsSummary, RanksByBestQThenTheSweepThatReachedItThenSeed) {
    // Under a time limit the slowest search runs the fewest sweeps: seed 9 reached
    // 5 first (sweep 20) though it ran the most.
    const auto ranked =
        rankRows({unreachableRow("down"), row(9, 5, 20, 1000, true), row(1, 2, 1, 9, false),
                  row(8, 5, 90, 90, true), row(3, 5, 90, 95, true), row(2, 7, 1, 1, true),
                  row(4, 5, std::nullopt, 10, true), row(0, {}, {}, 0, false)});
    std::vector<std::uint32_t> seeds;
    for (const auto& r : ranked) seeds.push_back(r.seed);
    // Seeds 9, 3, 8 and 4 share best Q 5: sweep 20 comes before 90, the tie at 90 goes to the
    // lower seed, and a row with no known sweep comes last. Seed 2 follows with Q 7. Rows without
    // a report are ordered by seed alone, so the best Q of 2 does not lift seed 1 above seed 0.
    EXPECT_EQ(seeds, (std::vector<std::uint32_t>{9, 3, 8, 4, 2, 0, 1, 0}));
    // The unreachable row also carries seed 0, so the list of seeds cannot show which of the two
    // zeros is last.
    EXPECT_EQ(ranked.back().ending, Ending::unreachable);
}

TEST(RunsSummary, WritesTheTsvWithItsHeaderAndTheRepeatCommand) {
    // The 1234 sweeps differ from the budget of 1000 used below on purpose, so the repeat command
    // shows which of the two it took.
    SearchRow r = row(42, 6, 1200, 1234, true);
    r.qStar = 0;
    r.host = "local";
    r.seconds = 2.5;
    EXPECT_EQ(summaryTsv({r}),
              "seed\thost\tended\tsweeps\tbestQ\treached\tQ*\tseconds\n42\tlocal\tsweeps "
              "spent\t1234\t6\t1200\t0\t2.500\n");
    // Seed 42 becomes the faked clock time 00:00:42, and TZ=UTC0 makes that time read as UTC. A
    // search that spent its budget is repeated with the budget, here 1000. The program's path is
    // quoted because it holds a space.
    EXPECT_EQ(repeatCommand(r, 25, 30, 150, 1000, "/opt/v b/veldrim", "/lib/libfaketime.so.1"),
              "printf '25 30 150 1000\\n\\n' | LD_PRELOAD=/lib/libfaketime.so.1 "
              "FAKETIME='1970-01-01 00:00:42' TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 "
              "'/opt/v b/veldrim'");
    // A search stopped by time is repeated with the sweeps it made as its budget, 1234 instead of
    // 1000, so that the repeat ends at the same sweep without depending on speed.
    r.ending = Ending::timeLimit;
    EXPECT_EQ(repeatCommand(r, 25, 30, 150, 1000, "veldrim", "/lib/libfaketime.so.1"),
              "printf '25 30 150 1234\\n\\n' | LD_PRELOAD=/lib/libfaketime.so.1 "
              "FAKETIME='1970-01-01 00:00:42' TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 veldrim");
    // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote
    // added, and the text opened again.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    const std::string table = summaryTable({r});
    EXPECT_EQ(table,
              "      seed host           ended                              sweeps  bestQ    "
              "reached    Q*  seconds\n"
              "        42 local          time limit                           1234      6     "
              "  1200     0    2.500\n");
    // Figures read before the output broke off are still written, and the unknown sweep stays an
    // empty field, not a zero.
    JobFacts unwritten = ended(1, SearchOutput{0, 50, 3, std::nullopt, false, false});
    unwritten.marks.outputError = "No space left on device";
    const SearchRow lost = classifySearch(43, unwritten);
    EXPECT_FALSE(lost.hasReport);
    EXPECT_EQ(summaryTsv({lost}),
              "seed\thost\tended\tsweeps\tbestQ\treached\tQ*\tseconds\n43\tlocal\toutput not "
              "written: No space left on device\t50\t3\t\t0\t2.500\n");
    // The seed is left empty here although the row holds 0, since no search belongs to the row.
    // The default row below does write its seed and sweeps as 0.
    EXPECT_EQ(summaryTsv({unreachableRow("down")}),
              "seed\thost\tended\tsweeps\tbestQ\treached\tQ*\tseconds\n\tdown\tunreachable\t\t\t"
              "\t\t\n");
    EXPECT_EQ(summaryTsv({SearchRow{}}),
              "seed\thost\tended\tsweeps\tbestQ\treached\tQ*\tseconds\n0\t\tnot started\t0\t\t\t"
              "\t\n");
}

// The full line has 73 characters. Dropping the program's name leaves 59, the seed 48, Q* 41 and
// the counts 14; below that the text is simply cut. The widths test both sides of each step, and
// width 0 means no limit.
TEST(RunsStatusLine, DropsTheLeastUsefulFieldsFirstOnANarrowTerminal) {
    BatchProgress p;
    p.done = 3;
    p.running = 8;
    p.left = 4;
    p.seconds = 41.6;
    // With no best Q known yet, that whole part is left out. The 41.6 seconds are rounded to 42.
    EXPECT_EQ(statusLine(p), "veldrim-runs: 3 done, 8 running, 4 left; 42 s");
    p.bestQ = 6;
    p.qStar = 0;
    p.bestSeed = 12345;
    const struct {
        std::size_t width;
        const char* line;
    } cases[] = {
        {0, "veldrim-runs: 3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s"},
        {200, "veldrim-runs: 3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s"},
        {73, "veldrim-runs: 3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s"},
        {72, "3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s"},
        {59, "3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s"},
        {58, "3 done, 8 running, 4 left; best Q 6 (Q* 0); 42 s"},
        {48, "3 done, 8 running, 4 left; best Q 6 (Q* 0); 42 s"},
        {47, "3 done, 8 running, 4 left; best Q 6; 42 s"},
        {41, "3 done, 8 running, 4 left; best Q 6; 42 s"},
        {40, "best Q 6; 42 s"},
        {14, "best Q 6; 42 s"},
        {10, "best Q 6; "},
    };
    for (const auto& c : cases) EXPECT_EQ(statusLine(p, c.width), c.line) << c.width;
}

// The decision of each poll, for one search: what is due, and when nothing is.
TEST(RunsBatch, StopsARunningSearchOnceAndOnlyWhenItIsDue) {
    const auto none = StopReason::none;
    const auto limit = StopReason::timeLimit;
    const auto bound = StopReason::bound;
    const auto signal = StopReason::signal;
    // The last value is the seconds run so far, which the cases compare with their limits. Each
    // state below changes one field of this one.
    const SearchState running{true, false, true, none, 5};
    SearchState justStarted = running;
    justStarted.showsProgress = false;
    SearchState ended = running;
    ended.ended = true;
    SearchState stopped = running;
    stopped.sent = limit;
    SearchState notStarted = running;
    notStarted.started = false;
    // A limit of 0 means none, and a limit counts as reached at exactly 5 seconds. When the bound
    // and the limit are both due, the bound is the reason sent. The last four cases show that even
    // a signal sends nothing before the first progress line, after the end, after an earlier stop
    // or before the start.
    const struct {
        const char* name;
        SearchState search;
        StopReason batch;
        double limit;
        StopReason expected;
    } cases[] = {
        {"nothing due", running, none, 0, none},
        {"under its limit", running, none, 5.5, none},
        {"at its limit", running, none, 5, limit},
        {"past its limit", running, none, 1, limit},
        {"the bound met elsewhere", running, bound, 0, bound},
        {"the bound before the limit", running, bound, 1, bound},
        {"a signal", running, signal, 60, signal},
        {"no progress line yet", justStarted, signal, 1, none},
        {"already ended", ended, signal, 1, none},
        {"already stopped", stopped, signal, 1, none},
        {"not started", notStarted, signal, 1, none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stopToSend(c.search, c.batch, c.limit), c.expected) << c.name;
}

}  // namespace
}  // namespace veldrim::runs
