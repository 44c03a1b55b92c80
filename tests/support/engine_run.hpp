#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "search/plain_sweep.hpp"
#include "search/run_state.hpp"
#include "search/search_loop.hpp"
#include "search/sweep_engine.hpp"
#include "support/capture.hpp"

namespace veldrim::testing {

// What a search leaves behind that anyone could see: its progress lines, the best
// matrix with bestQ, the working matrix with Q, and the generator state.
struct EngineRun {
    std::string lines;
    std::unique_ptr<RunState> state;
    std::uint32_t generator;
};

// Whether the v x columns blocks of two matrices hold the same cells.
inline bool sameBlock(const IncidenceMatrix& a, const IncidenceMatrix& b, std::int32_t v,
                      std::int32_t columns) {
    for (std::int32_t i = 0; i < v; ++i) {
        if (std::memcmp(a.cells[i], b.cells[i], sizeof(std::int32_t) * columns) != 0) return false;
    }
    return true;
}

// Sets up a run for (v, b, u, Niter) as the program does after the dialogue.
inline std::unique_ptr<RunState> prepareRun(std::int32_t v, std::int32_t b, std::int32_t u,
                                            std::int32_t niter) {
    auto s = std::make_unique<RunState>();
    s->v = v;
    s->b = b;
    s->u = u;
    s->Niter = niter;
    computeBound(v, b, u, s->bound);
    s->Q = buildCyclicMatrix(s->work, v, b, u);
    s->bestQ = s->Q;
    copyMatrix(s->work, s->best, v, b);
    return s;
}

// The whole search with the given pass over the candidates.
inline EngineRun runEngine(std::uint32_t seed, std::int32_t v, std::int32_t b, std::int32_t u,
                           std::int32_t niter, CandidateSweep sweep) {
    EngineRun run{{}, prepareRun(v, b, u, niter), 0};
    Capture out;
    seedRandom(seed);
    startSearch(*run.state);
    while (runSweepWith(*run.state, out.stream(), sweep)) {
    }
    run.lines = out.text();
    run.generator = randomState();
    return run;
}

// A fast sweep on one path, with the name the tests and the benchmark show.
struct NamedSweep {
    SweepPath path;
    const char* name;
    CandidateSweep sweep;
};

// Every path of the fast sweep, the generic one first.
inline constexpr NamedSweep kSweepPaths[] = {
    {SweepPath::generic, "generic", [](RunState& s) { sweepOnPath(SweepPath::generic, s); }},
    {SweepPath::avx2, "avx2", [](RunState& s) { sweepOnPath(SweepPath::avx2, s); }},
};

// Whether this build holds the path and this processor runs it.
inline bool runsHere(SweepPath path) {
    return sweepPathBuilt(path) && processorRunsSweepPath(path);
}

// The fast sweep on every path this build holds and this processor runs: the
// generic path everywhere, the wide vector path where the processor has it.
inline std::vector<NamedSweep> fastSweepPaths() {
    std::vector<NamedSweep> paths;
    for (const NamedSweep& path : kSweepPaths) {
        if (runsHere(path.path)) paths.push_back(path);
    }
    return paths;
}

// What differs between two searches of the same shape (v x columns) that should be
// the same, first difference first: the progress lines, the generator state, Q,
// bestQ, the best matrix, the working matrix. Empty when nothing differs.
inline std::string differenceBetween(const EngineRun& a, const EngineRun& b, std::int32_t v,
                                     std::int32_t columns) {
    if (a.lines != b.lines) return "progress lines:\n" + a.lines + "against\n" + b.lines;
    if (a.generator != b.generator) return "generator state";
    if (a.state->Q != b.state->Q) return "Q";
    if (a.state->bestQ != b.state->bestQ) return "bestQ";
    if (!sameBlock(a.state->best, b.state->best, v, columns)) return "best matrix";
    if (!sameBlock(a.state->work, b.state->work, v, columns)) return "working matrix";
    return "";
}

// Runs the search for (v, b, u, Niter) from the seed with the plain sweep and
// with the fast sweep on every path this processor runs; returns the first
// difference, named with its path, or an empty text when every path gives what
// the plain sweep gives.
inline std::string differenceFromPlain(std::uint32_t seed, std::int32_t v, std::int32_t b,
                                       std::int32_t u, std::int32_t niter) {
    const EngineRun plain = runEngine(seed, v, b, u, niter, sweepPlain);
    for (const NamedSweep& path : fastSweepPaths()) {
        const EngineRun fast = runEngine(seed, v, b, u, niter, path.sweep);
        const std::string difference = differenceBetween(fast, plain, v, b);
        if (!difference.empty()) return std::string(path.name) + " path: " + difference;
    }
    return "";
}

}  // namespace veldrim::testing
