#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "search/run_state.hpp"
#include "search/search_loop.hpp"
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

}  // namespace veldrim::testing
