#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fast_sweep/candidate_sweep.hpp"
#include "fast_sweep/sweep_paths.hpp"
#include "search/plain_sweep.hpp"
#include "search/search_loop.hpp"
#include "support/capture.hpp"
#include "support/first_difference.hpp"

namespace veldrim::testing {

// A search as the tests hold it: the loop's own storage and, beside it, the fast
// sweep's cache, which a plain sweep leaves alone.
struct TestSearch : Search {
    SweepCache cache;
};

// A pass over the candidates chosen by the tests, keeping its tables (if any) in
// the cache given.
using SweepFor = CandidateSweep (*)(SweepCache& cache);

// What a search leaves behind that anyone could see: its progress lines, the best
// matrix with bestQ, the working matrix with Q, and the generator state.
struct EngineRun {
    std::string lines;
    std::unique_ptr<TestSearch> search;
    std::uint32_t generator;
};

// A search for (v, b, u, Niter) from the seed, set up as the program sets it up
// after the dialogue, on the heap.
inline std::unique_ptr<TestSearch> prepareRun(std::int32_t v, std::int32_t b, std::int32_t u,
                                              std::int32_t niter, std::uint32_t seed) {
    auto s = std::make_unique<TestSearch>();
    prepareSearch(*s, v, b, u, niter, seed);
    return s;
}

// The plain sweep as a pass of the search loop; it keeps nothing.
inline CandidateSweep plainSweep(SweepCache&) {
    return {[](RunState& s, void*) { sweepPlain(s); }, nullptr, nullptr};
}

// The whole search with the given pass over the candidates.
inline EngineRun runEngine(std::uint32_t seed, std::int32_t v, std::int32_t b, std::int32_t u,
                           std::int32_t niter, SweepFor sweepFor) {
    EngineRun run{{}, prepareRun(v, b, u, niter, seed), 0};
    Capture out;
    const CandidateSweep sweep = sweepFor(run.search->cache);
    startSearch(*run.search, sweep);
    while (runSweep(*run.search, out.stream(), sweep)) {
    }
    run.lines = out.text();
    run.generator = run.search->run.random;
    return run;
}

// A fast sweep on one path, with the name the tests and the benchmark show.
struct NamedSweep {
    SweepPath path;
    const char* name;
    SweepFor sweep;
};

// The fast sweep on the path listed K-th, as a pass of the search loop.
template <std::size_t K>
CandidateSweep sweepOnListedPath(SweepCache& cache) {
    return fastCandidateSweepOn(kSweepPathList[K].path, cache);
}

template <std::size_t... K>
constexpr auto namedSweeps(std::index_sequence<K...>) {
    return std::array<NamedSweep, sizeof...(K)>{
        NamedSweep{kSweepPathList[K].path, kSweepPathList[K].name, sweepOnListedPath<K>}...};
}

// Every path of the fast sweep, built or not, in the order of kSweepPathList.
inline constexpr auto kSweepPaths =
    namedSweeps(std::make_index_sequence<static_cast<std::size_t>(kSweepPathCount)>{});

// The fast sweep on every path this build holds and this processor runs: the
// generic path everywhere, the wide vector path where the processor has it.
inline std::vector<NamedSweep> fastSweepPaths() {
    std::vector<NamedSweep> paths;
    for (const NamedSweep& path : kSweepPaths) {
        if (processorRunsSweepPath(path.path)) paths.push_back(path);
    }
    return paths;
}

// Where two searches of the same shape (v x columns) that should be the same
// part, first difference first: the first differing progress line (the sweep's
// number and both lines), the generator state, Q, bestQ, the first differing row
// of the best matrix, then of the working matrix. Empty when nothing differs.
inline std::string differenceBetween(const EngineRun& a, const EngineRun& b, std::int32_t v,
                                     std::int32_t columns) {
    const std::string line = firstDifferentLine(a.lines, b.lines, "sweep");
    if (!line.empty()) return "progress line of " + line;
    const RunState& x = a.search->run;
    const RunState& y = b.search->run;
    if (a.generator != b.generator) {
        return "generator state " + std::to_string(a.generator) + " against " +
               std::to_string(b.generator);
    }
    if (x.Q != y.Q) return "Q " + std::to_string(x.Q) + " against " + std::to_string(y.Q);
    if (x.bestQ != y.bestQ) {
        return "bestQ " + std::to_string(x.bestQ) + " against " + std::to_string(y.bestQ);
    }
    const std::string best = firstDifferentRow(x.best, y.best, v, columns);
    if (!best.empty()) return "best matrix " + best;
    const std::string work = firstDifferentRow(x.work, y.work, v, columns);
    if (!work.empty()) return "working matrix " + work;
    return "";
}

// Runs the search for (v, b, u, Niter) from the seed with the plain sweep and
// with the given sweep; returns the first difference (the given sweep's side
// first), or an empty text when the two runs are the same.
inline std::string differenceFromPlainWith(std::uint32_t seed, std::int32_t v, std::int32_t b,
                                           std::int32_t u, std::int32_t niter, SweepFor sweep) {
    const EngineRun plain = runEngine(seed, v, b, u, niter, plainSweep);
    const EngineRun other = runEngine(seed, v, b, u, niter, sweep);
    return differenceBetween(other, plain, v, b);
}

// Runs the search for (v, b, u, Niter) from the seed with the plain sweep and
// with the fast sweep on every path this processor runs; returns the first
// difference, named with its path (the fast side first), or an empty text when
// every path gives what the plain sweep gives.
inline std::string differenceFromPlain(std::uint32_t seed, std::int32_t v, std::int32_t b,
                                       std::int32_t u, std::int32_t niter) {
    const EngineRun plain = runEngine(seed, v, b, u, niter, plainSweep);
    for (const NamedSweep& path : fastSweepPaths()) {
        const EngineRun fast = runEngine(seed, v, b, u, niter, path.sweep);
        const std::string difference = differenceBetween(fast, plain, v, b);
        if (!difference.empty()) {
            return std::string(path.name) + " path against the plain sweep: " + difference;
        }
    }
    return "";
}

}  // namespace veldrim::testing
