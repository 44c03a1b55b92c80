#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/report.hpp"
#include "support/engine_run.hpp"
#include "support/session.hpp"
#include "support/transcript_cases.hpp"

namespace veldrim {
namespace {

using testing::runSessionOn;

// FNV-1a, 64 bits: a digest of a whole transcript, so that long runs can be
// listed in a table.
std::uint64_t digest(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

using testing::kTranscriptCases;
using Case = testing::TranscriptCase;

// The case as a failure names it: its answers and its seed.
std::string caseName(const Case& c) {
    return testing::shownAnswers(c.answers) + ", seed " + std::to_string(c.seed);
}

// The search part of the case's transcript as the given sweep makes it: its
// progress lines, then the report of the best matrix, the optimality line when
// due and the exit prompt.
std::string searchPart(const Case& c, testing::SweepFor sweep) {
    std::int32_t v = 0, b = 0, u = 0, niter = 0;
    if (std::sscanf(c.answers, "%d %d %d %d", &v, &b, &u, &niter) != 4) return "";
    const auto run = testing::runEngine(c.seed, v, b, u, niter, sweep);
    const RunState& r = run.search->run;
    testing::Capture report;
    printReport(report.stream(), r.best, v, b);
    return run.lines + report.text() + (r.bestQ == r.bound.qStar ? " OPTIMAL\n\n" : "") +
           "Press any key to exit\n";
}

// The first line where the transcript, after its bound line, parts from the
// search part; the lines are numbered from the first progress line, so that line
// N of the progress lines is sweep N.
std::string searchPartsAt(const std::string& whole, const std::string& search) {
    const std::size_t bound = whole.find("\ndiss(");
    const std::size_t after = bound == std::string::npos ? bound : whole.find('\n', bound + 1);
    if (after == std::string::npos) return "the transcript has no bound line";
    return testing::firstDifferentLine(whole.substr(after + 1), search);
}

// Where a transcript that fails its digest parts from the plain sweep's search,
// for the shapes the plain sweep runs in a moment; the digest alone says only
// that something differs.
std::string whereItParts(const Case& c, const std::string& whole) {
    std::int32_t v = 0, b = 0;
    if (std::sscanf(c.answers, "%d %d", &v, &b) != 2) return "";
    if (v * v * b * b > 2'000'000) return "(too large a shape to run the plain sweep beside it)";
    const std::string parts = searchPartsAt(whole, searchPart(c, testing::plainSweep));
    return parts.empty() ? "the search is the plain sweep's" : "against the plain sweep, " + parts;
}

TEST(Transcript, SeededWholeRunsGiveTheSameBytesEverywhere) {
    for (const auto& c : kTranscriptCases) {
        const auto run = runSessionOn(c.answers, c.seed);
        EXPECT_EQ(run.status, 0) << caseName(c);
        if (run.out.size() != c.size || digest(run.out) != c.digest) {
            ADD_FAILURE() << caseName(c) << ": " << run.out.size() << " bytes of digest 0x"
                          << std::hex << digest(run.out) << " against " << std::dec << c.size
                          << " bytes of digest 0x" << std::hex << c.digest << std::dec << "; "
                          << whereItParts(c, run.out);
        }
    }
}

// Every sweep path of this build that this processor runs (the generic one
// everywhere, the AVX2 one on x86-64 processors that have it) gives the search
// part of each transcript. A difference is shown as the first line where the two
// part, numbered from the transcript's first progress line.
TEST(Transcript, EverySweepPathGivesTheSameSearch) {
    for (const auto& c : kTranscriptCases) {
        const std::string whole = runSessionOn(c.answers, c.seed).out;
        for (const auto& path : testing::fastSweepPaths()) {
            EXPECT_EQ(searchPartsAt(whole, searchPart(c, path.sweep)), "")
                << caseName(c) << ", path " << path.name << ": the whole run against the search";
        }
    }
}

}  // namespace
}  // namespace veldrim
