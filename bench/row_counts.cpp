// The rows that the fast sweep's bounds judged, and those of them it then checked
// column by column, over one seeded search; the blocks its sweeps descended row by
// row and those of them that held no move, restart sweeps apart from ordinary
// ones; and the time of the table update alone over the moves of the search's
// first sweep. This program is built from the search's sources compiled to count
// (VELDRIM_COUNT_ROW_CHECKS), apart from the benchmark, whose timed code must not
// count; the benchmark runs it once per shape and path and reads its one line.
//
// Usage: veldrim_row_counts PATH V B U SWEEPS
// Prints "judged checked sweeps restarts restartDescended restartWithoutMove
// ordinaryDescended ordinaryWithoutMove firstMoves updateNanos" for the search of
// (V, B, U) seeded with 1 over at most SWEEPS sweeps on the named path, as the
// benchmark's own searches run. The first sweep starts from the starting matrix,
// as every restart sweep does; its moves are applied once more to the starting
// tables by the path's table update alone, 51 times, each time from a fresh copy,
// and updateNanos is the median time of one such replay of all firstMoves moves.
// Exits with 2 on arguments it cannot use, and with 3 when the path does not run
// on this processor.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fast_sweep/row_bounds.hpp"
#include "fast_sweep/sweep_engine.hpp"
#include "fast_sweep/table_update.hpp"
#include "support/engine_run.hpp"

namespace {

bool toCount(const char* text, std::int32_t& value) {
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || n < 1 || n > 2147483647L) return false;
    value = static_cast<std::int32_t>(n);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veldrim;
    std::int32_t v = 0, b = 0, u = 0, sweeps = 0;
    if (argc != 6 || !toCount(argv[2], v) || !toCount(argv[3], b) || !toCount(argv[4], u) ||
        !toCount(argv[5], sweeps)) {
        std::fprintf(stderr, "usage: veldrim_row_counts PATH V B U SWEEPS\n");
        return 2;
    }
    const testing::NamedSweep* path = nullptr;
    for (const testing::NamedSweep& p : testing::kSweepPaths) {
        if (std::strcmp(p.name, argv[1]) == 0) path = &p;
    }
    if (path == nullptr) {
        std::fprintf(stderr, "veldrim_row_counts: no path named %s\n", argv[1]);
        return 2;
    }
    if (!processorRunsSweepPath(path->path)) {
        std::fprintf(stderr, "veldrim_row_counts: the %s path does not run here\n", path->name);
        return 3;
    }
    std::FILE* sink = std::fopen("/dev/null", "w");
    if (sink == nullptr) return 2;
    auto search = testing::prepareRun(v, b, u, sweeps, 1);
    const CandidateSweep sweep = path->sweep(search->cache);
    startSearch(*search, sweep);
    // The counts start at 0, and only sweeps add to them. A sweep after one that
    // moved nothing starts from the starting matrix (a restart), as the first does.
    std::int64_t ran = 0;
    std::int64_t restarts = 0;
    DescentCounts restart{};
    DescentCounts ordinary{};
    bool fromStart = true;
    moveLog.recording = true;
    for (;;) {
        const DescentCounts before = descentCounts;
        if (!runSweep(*search, sink, sweep)) break;
        moveLog.recording = false;
        DescentCounts& kind = fromStart ? restart : ordinary;
        kind.descended += descentCounts.descended - before.descended;
        kind.withoutMove += descentCounts.withoutMove - before.withoutMove;
        restarts += fromStart ? 1 : 0;
        fromStart = search->run.updts == 0;
        ++ran;
    }
    std::fclose(sink);
    // The first sweep's moves replayed on the starting tables by the table update
    // alone (the cache keeps those tables from the first sweep on).
    std::int64_t updateNanos = 0;
    if (search->cache.startKept && moveLog.count > 0) {
        auto tables = std::make_unique<SweepTables>();
        std::vector<std::int64_t> replays;
        for (std::int32_t k = 0; k < 51; ++k) {
            copySweepTables(search->cache.startTables, *tables, v, b);
            const auto started = std::chrono::steady_clock::now();
            for (std::int32_t m = 0; m < moveLog.count; ++m) {
                const MoveLog::Move& move = moveLog.moves[m];
#define VELDRIM_REPLAY_MOVE(name, bytes, features, attribute)                                  \
    if (path->path == SweepPath::name) {                                                       \
        moveInSweepTables(OnPath<SweepPath::name>{}, *tables, v, b, move.i1, move.i2, move.j1, \
                          move.j2);                                                            \
    }
                VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_REPLAY_MOVE)
#undef VELDRIM_REPLAY_MOVE
            }
            replays.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now() - started)
                                  .count());
        }
        std::sort(replays.begin(), replays.end());
        updateNanos = replays[replays.size() / 2];
    }
    std::printf("%lld %lld %lld %lld %lld %lld %lld %lld %lld %lld\n",
                static_cast<long long>(rowCheckCounts.judged),
                static_cast<long long>(rowCheckCounts.checked), static_cast<long long>(ran),
                static_cast<long long>(restarts), static_cast<long long>(restart.descended),
                static_cast<long long>(restart.withoutMove),
                static_cast<long long>(ordinary.descended),
                static_cast<long long>(ordinary.withoutMove), static_cast<long long>(moveLog.count),
                static_cast<long long>(updateNanos));
    return 0;
}
