// veldrim-runs' reading of a search's output and standard error, tried on what
// the program itself writes: whole runs made in-process with a seed, one that
// meets the bound, ones that spend their budget, and ones that an interrupt
// stops, as the batch's stop does. Each reading is compared with a plain one
// that goes through every line.
#include <gtest/gtest.h>

#include <signal.h>

#include <csignal>
#include <string>

#include "console/run_sequence.hpp"
#include "console/text_lines.hpp"
#include "design/incidence_matrix.hpp"
#include "support/capture.hpp"
#include "support/sink.hpp"
#include "veldrim-runs/job_record.hpp"
#include "veldrim-runs/search_output.hpp"

namespace veldrim::runs {
namespace {

struct Written {
    std::string out;
    std::string err;
};

// The whole run of the answers with the seed; with interruptAfter at 1 or more,
// SIGINT is raised once right after the progress line of that sweep, as the
// batch's stop comes.
Written runOf(const std::string& answers, std::uint32_t seed, int interruptAfter) {
    int lines = 0;
    std::size_t counted = 0;
    bool raised = false;
    testing::Sink out(static_cast<std::size_t>(-1), testing::Sink::Buffering::none,
                      [&](const std::string& text) {
                          if (text.back() != '\n') return;
                          for (auto at = text.find("it=", counted); at != std::string::npos;
                               at = text.find("it=", at + 1))
                              ++lines;
                          counted = text.size();
                          if (!raised && interruptAfter > 0 && lines >= interruptAfter) {
                              raised = true;
                              std::raise(SIGINT);
                          }
                      });
    testing::Feed in(answers + "\n\n");
    testing::Capture err;
    const int status =
        runSession(in.stream(), out.stream(), err.stream(), seed, Interrupts::stopSearch);
    EXPECT_EQ(status, 0) << answers;
    return {out.text(), err.text()};
}

// What a reader that goes through every line finds.
struct Plain {
    std::int32_t sweeps = 0;
    std::optional<std::int32_t> lastBestQ;
    std::int32_t reached = 0;
    bool optimal = false;
};

std::optional<std::int32_t> valueAfter(std::string_view line, std::string_view name) {
    const auto at = line.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    return std::stoi(std::string(line.substr(at + name.size())));
}

Plain plainReading(const std::string& out, std::int32_t startQ) {
    Plain p;
    std::int32_t best = startQ;
    for (const auto line : linesOf(out)) {
        if (line == " OPTIMAL") p.optimal = true;
        if (line.rfind("it=", 0) != 0) continue;
        p.sweeps = *valueAfter(line, "it=");
        const auto q = valueAfter(line, "bestQ=");
        if (*q < best) {
            best = *q;
            p.reached = p.sweeps;
        }
        p.lastBestQ = q;
    }
    return p;
}

TEST(RunsReading, ReadsTheProgramsOwnOutputsAsAPlainReadingDoes) {
    const struct {
        const char* answers;
        std::uint32_t seed;
        int interruptAfter;
        bool optimal;
    } cases[] = {
        {"7 7 21 50", 1, 0, true},            // the bound at the first sweep
        {"31 31 186 1000000", 3, 0, true},    // the bound after some 1900 sweeps
        {"5 3 9 3", 4, 0, false},             // a local minimum: bestQ is the start's
        {"25 50 200 300", 7, 0, false},       // the budget spent above the bound
        {"25 50 200 1000000", 7, 40, false},  // stopped as the batch stops a search
        {"11 11 55 1000", 3, 5, false},
        {"75 100 3750 2", 1, 0, false},  // the largest design
        {"75 100 7500 5", 1, 0, true},   // the widest report: a total of 8 digits
    };
    for (const auto& c : cases) {
        const std::string answers = c.answers;
        std::int32_t v = 0, b = 0, u = 0;
        ASSERT_EQ(std::sscanf(c.answers, "%d %d %d", &v, &b, &u), 3);
        static IncidenceMatrix start;
        const std::int32_t startQ = buildCyclicMatrix(start, v, b, u);
        const Written run = runOf(answers, c.seed, c.interruptAfter);
        const Plain plain = plainReading(run.out, startQ);
        const std::string head = run.out.substr(0, kOutputHeadBytes);
        const std::string tail =
            run.out.substr(run.out.size() - std::min(run.out.size(), kOutputTailBytes));
        const SearchOutput read = parseSearchOutput(head, tail, b);
        const std::string name = answers + " seed " + std::to_string(c.seed);
        EXPECT_TRUE(read.complete) << name;
        EXPECT_EQ(read.optimal, c.optimal) << name;
        EXPECT_EQ(read.optimal, plain.optimal) << name;
        EXPECT_EQ(read.sweeps, plain.sweeps) << name;
        EXPECT_EQ(read.lastBestQ, plain.lastBestQ) << name;
        // The report is of the best matrix: its total is the last bestQ (the start's
        // when no sweep ran).
        EXPECT_EQ(read.reportQ, plain.lastBestQ.value_or(startQ)) << name;
        EXPECT_TRUE(read.qStar) << name;
        EXPECT_EQ(lastProgressBestQ(tail), plain.lastBestQ) << name;
        const ReadOutput reader = [&run](std::uint64_t offset, std::size_t length) {
            return offset >= run.out.size() ? std::string() : run.out.substr(offset, length);
        };
        EXPECT_EQ(sweepReaching(reader, run.out.size(), *read.reportQ, startQ), plain.reached)
            << name;
        // As the program's standard error reaches the batch, behind the job's mark.
        const JobMarks marks = parseJobMarks(
            "veldrim-runs: start 9 " + std::to_string(c.seed) + " :\n" + run.err, "9", c.seed);
        EXPECT_EQ(marks.interrupted, c.interruptAfter > 0) << name << ": " << run.err;
        EXPECT_EQ(marks.forged, "") << name;
        if (c.interruptAfter > 0) {
            EXPECT_GE(read.sweeps, c.interruptAfter) << name;
        }
    }
}

// Cut anywhere, an output is never taken for a whole one: a search killed while
// it wrote has no report that counts.
TEST(RunsReading, AnOutputCutShortIsNeverWhole) {
    const Written run = runOf("7 7 21 50", 1, 0);
    for (std::size_t size = 0; size < run.out.size(); ++size) {
        const std::string cut = run.out.substr(0, size);
        EXPECT_FALSE(parseSearchOutput(cut, cut, 7).complete) << "cut after " << size << " bytes";
    }
}

// The longest report line is the one the reader's limits are derived from: the
// largest design with every cell 1, whose concurrences are all 100.
TEST(RunsReading, TheWidestReportHasLinesOfKLongestReportLine) {
    const Written run = runOf("75 100 7500 0", 1, 0);
    std::size_t longest = 0;
    for (const auto line : linesOf(run.out)) longest = std::max(longest, line.size());
    EXPECT_EQ(longest, kLongestReportLine);
    // A design with a sweep finds the last sweep too, the report being only the tail.
    const Written swept = runOf("75 100 3750 2", 1, 0);
    const std::string tail =
        swept.out.substr(swept.out.size() - std::min(swept.out.size(), kOutputTailBytes));
    EXPECT_EQ(parseSearchOutput(swept.out.substr(0, kOutputHeadBytes), tail, 100).sweeps, 2);
}

// bisection against the plain reading over a long search, from every offset's
// view: outputs of many megabytes are read in a few pieces.
TEST(RunsReading, FindsTheSweepThatReachedBestQInAFewPieces) {
    const Written run = runOf("25 50 200 3000", 11, 0);
    static IncidenceMatrix start;
    const std::int32_t startQ = buildCyclicMatrix(start, 25, 50, 200);
    const Plain plain = plainReading(run.out, startQ);
    int pieces = 0;
    const ReadOutput reader = [&](std::uint64_t offset, std::size_t length) {
        ++pieces;
        return offset >= run.out.size() ? std::string() : run.out.substr(offset, length);
    };
    EXPECT_EQ(sweepReaching(reader, run.out.size(), *plain.lastBestQ, startQ), plain.reached);
    EXPECT_LT(pieces, 200) << "bytes: " << run.out.size();
    EXPECT_GT(plain.reached, 1);
    // Each bestQ on the way down, not only the last.
    std::int32_t previous = startQ;
    for (const auto line : linesOf(run.out)) {
        if (line.rfind("it=", 0) != 0) continue;
        const auto q = *valueAfter(line, "bestQ=");
        if (q < previous) {
            EXPECT_EQ(sweepReaching(reader, run.out.size(), q, startQ), *valueAfter(line, "it="))
                << "bestQ " << q;
            previous = q;
        }
    }
    EXPECT_EQ(sweepReaching(reader, run.out.size(), -1, startQ), std::nullopt);
}

}  // namespace
}  // namespace veldrim::runs
