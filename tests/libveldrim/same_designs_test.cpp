// The library gives the program's designs: a library search with seed S gives
// the best matrix, Q, sweeps, minima, the sweep of the last record and the
// ending of the program run with its clock at second S, read from the program's
// own transcript. Through the C interface (the fast sweep on the path this
// processor takes) and through the library's search on every path this build
// holds and this processor runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/text_lines.hpp"
#include "libveldrim/library_search.hpp"
#include "libveldrim/veldrim.h"
#include "support/engine_run.hpp"
#include "support/session.hpp"
#include "support/transcript_cases.hpp"

namespace veldrim {
namespace {

// What the program's transcript says of its search.
struct ProgramSearch {
    std::vector<std::int32_t> cells;  // the reported matrix, v x b, row after row
    std::int32_t q;                   // the report's Q
    std::int32_t sweeps;              // progress lines
    std::int32_t minima;              // nmins of the last line, 0 without one
    std::int32_t bestSweep;           // the first line with the final bestQ, when it fell
    std::int32_t ending;
    std::string fault;  // what could not be read, empty when all was
};

// Reads the program's run of (v, b, u, niter) from seed: after the bound line
// the progress lines, a blank line and v row lines of "%2d" cells, a blank line,
// the column sums with Q at their end, and " OPTIMAL" when the bound was met.
ProgramSearch programSearch(std::int32_t v, std::int32_t b, std::int32_t u, std::int32_t niter,
                            std::uint32_t seed) {
    const std::string answers = std::to_string(v) + " " + std::to_string(b) + " " +
                                std::to_string(u) + " " + std::to_string(niter) + "\n\n";
    const std::string out = testing::runSessionOn(answers, seed).out;
    std::vector<std::string> lines;
    for (const std::string_view line : linesOf(out)) lines.emplace_back(line);
    ProgramSearch p{{}, 0, 0, 0, 0, VELDRIM_BUDGET_SPENT, {}};
    std::size_t k = 0;
    while (k < lines.size() && lines[k].rfind("diss(", 0) != 0) ++k;
    if (k == lines.size()) return p.fault = "no bound line", p;
    IncidenceMatrix start;
    std::int32_t lastBest = buildCyclicMatrix(start, v, b, u);
    for (++k; k < lines.size() && lines[k].rfind("it=", 0) == 0; ++k) {
        std::int32_t it, updts, nmins, q, bestQ, qStar;
        if (std::sscanf(lines[k].c_str(), "it=%d, updts=%d, nmins=%d, Q=%d, bestQ=%d, Q*=%d", &it,
                        &updts, &nmins, &q, &bestQ, &qStar) != 6) {
            return p.fault = "progress line " + lines[k], p;
        }
        ++p.sweeps;
        p.minima = nmins;
        if (bestQ < lastBest) p.bestSweep = it;
        lastBest = bestQ;
    }
    if (k + 1 + static_cast<std::size_t>(v) + 2 > lines.size()) return p.fault = "cut short", p;
    for (std::int32_t i = 0; i < v; ++i) {
        const std::string& row = lines[k + 1 + static_cast<std::size_t>(i)];
        for (std::int32_t j = 0; j < b; ++j) {
            p.cells.push_back(std::stoi(row.substr(static_cast<std::size_t>(2 * j), 2)));
        }
    }
    const std::string& sums = lines[k + 1 + static_cast<std::size_t>(v) + 1];
    p.q = std::stoi(sums.substr(static_cast<std::size_t>(2 * b)));
    for (; k < lines.size(); ++k) {
        if (lines[k] == " OPTIMAL") p.ending = VELDRIM_BOUND_MET;
    }
    return p;
}

// Where the library's outcome and matrix part from the program's search, or
// empty when they agree.
std::string differenceFrom(const ProgramSearch& p, const veldrim_outcome& o,
                           const std::vector<std::int32_t>& cells, std::int32_t b) {
    if (!p.fault.empty()) return "the transcript: " + p.fault;
    const auto pair = [](const char* name, std::int32_t library, std::int32_t program) {
        return std::string(name) + " " + std::to_string(library) + " against the program's " +
               std::to_string(program);
    };
    if (o.q != p.q) return pair("Q", o.q, p.q);
    if (o.sweeps != p.sweeps) return pair("sweeps", o.sweeps, p.sweeps);
    if (o.minima != p.minima) return pair("minima", o.minima, p.minima);
    if (o.best_sweep != p.bestSweep) return pair("best sweep", o.best_sweep, p.bestSweep);
    if (o.ending != p.ending) return pair("ending", o.ending, p.ending);
    if (o.optimal != (o.q == o.q_star ? 1 : 0)) return pair("optimal", o.optimal, o.q == o.q_star);
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (cells[k] != p.cells[k]) {
            return "the best matrix's row " + std::to_string(k / static_cast<std::size_t>(b)) +
                   ", column " + std::to_string(k % static_cast<std::size_t>(b));
        }
    }
    return "";
}

struct Shape {
    std::int32_t v, b, u, niter;
    std::uint32_t seed;
};

std::string shapeName(const Shape& s) {
    return std::to_string(s.v) + " " + std::to_string(s.b) + " " + std::to_string(s.u) + " " +
           std::to_string(s.niter) + ", seed " + std::to_string(s.seed);
}

// The transcript table's cases, and random shapes over the data model's whole
// range with short budgets, from a fixed seed.
std::vector<Shape> shapes() {
    std::vector<Shape> list;
    for (const auto& c : testing::kTranscriptCases) {
        Shape s{0, 0, 0, 0, c.seed};
        if (std::sscanf(c.answers, "%d %d %d %d", &s.v, &s.b, &s.u, &s.niter) == 4) {
            list.push_back(s);
        }
    }
#if defined(VELDRIM_EMULATED)
    const std::int32_t randomShapes = 40;
#else
    const std::int32_t randomShapes = 300;
#endif
    std::mt19937 draw(20270104u);
    for (std::int32_t k = 0; k < randomShapes; ++k) {
        Shape s;
        s.v = std::uniform_int_distribution<std::int32_t>(kMinRows, kMaxRows)(draw);
        s.b = std::uniform_int_distribution<std::int32_t>(kMinColumns, kMaxColumns)(draw);
        s.u = std::uniform_int_distribution<std::int32_t>(0, s.v * s.b)(draw);
        s.niter = std::uniform_int_distribution<std::int32_t>(-1, 12)(draw);
        s.seed = static_cast<std::uint32_t>(draw());
        list.push_back(s);
    }
    return list;
}

TEST(SameDesigns, TheCInterfaceGivesTheProgramsSearch) {
    for (const Shape& s : shapes()) {
        std::vector<std::int32_t> cells(static_cast<std::size_t>(s.v * s.b), -1);
        veldrim_outcome o{};
        veldrim_error error{};
        ASSERT_EQ(veldrim_search(s.v, s.b, s.u, s.niter, s.seed, nullptr, nullptr, cells.data(), &o,
                                 &error),
                  VELDRIM_OK)
            << shapeName(s) << ": " << error.message;
        EXPECT_EQ(o.seed, s.seed);
        EXPECT_EQ(differenceFrom(programSearch(s.v, s.b, s.u, s.niter, s.seed), o, cells, s.b), "")
            << shapeName(s);
    }
}

// Bit 31 of the seed never reaches a result of the generator: the program run with
// its clock at S + 2^31 gives the search of S, and so does the library.
TEST(SameDesigns, SeedsTwoToThe31ApartAreOneSearch) {
    for (const Shape& s : shapes()) {
        if (s.niter < 1) continue;
        const std::uint32_t other = s.seed ^ 0x80000000u;
        std::vector<std::int32_t> cells(static_cast<std::size_t>(s.v * s.b), -1);
        veldrim_outcome o{};
        ASSERT_EQ(veldrim_search(s.v, s.b, s.u, s.niter, other, nullptr, nullptr, cells.data(), &o,
                                 nullptr),
                  VELDRIM_OK);
        EXPECT_EQ(o.seed, other);
        o.seed = s.seed;
        EXPECT_EQ(differenceFrom(programSearch(s.v, s.b, s.u, s.niter, s.seed), o, cells, s.b), "")
            << shapeName(s) << " against seed " << other;
    }
}

TEST(SameDesigns, EveryPathOfTheLibrarysSearchGivesTheProgramsSearch) {
    auto storage = std::make_unique<LibraryStorage>();
    for (const Shape& s : shapes()) {
        const ProgramSearch program = programSearch(s.v, s.b, s.u, s.niter, s.seed);
        for (const auto& path : testing::fastSweepPaths()) {
            std::vector<std::int32_t> cells(static_cast<std::size_t>(s.v * s.b), -1);
            veldrim_outcome o{};
            runLibrarySearch(storage->search, s.v, s.b, s.u, s.niter, s.seed,
                             path.sweep(storage->cache), SearchHooks{nullptr, nullptr, nullptr},
                             cells.data(), o);
            EXPECT_EQ(differenceFrom(program, o, cells, s.b), "")
                << shapeName(s) << ", path " << path.name;
        }
    }
}

}  // namespace
}  // namespace veldrim
