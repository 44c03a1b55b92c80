// The rows that the fast sweep's bounds judged, and those of them it then checked
// column by column, over one seeded search. This program is built from the
// search's sources compiled to count (VELDRIM_COUNT_ROW_CHECKS), apart from the
// benchmark, whose timed code must not count; the benchmark runs it once per shape
// and path and reads its one line.
//
// Usage: veldrim_row_counts PATH V B U SWEEPS
// Prints "judged checked sweeps" for the search of (V, B, U) seeded with 1 over at
// most SWEEPS sweeps on the named path, as the benchmark's own searches run.
// Exits with 2 on arguments it cannot use, and with 3 when the path does not run
// on this processor.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fast_sweep/row_bounds.hpp"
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
    auto search = testing::prepareRun(v, b, u, sweeps);
    seedRandom(1);
    startSearch(*search);
    // The counts start at 0, and only sweeps add to them.
    std::int64_t ran = 0;
    while (runSweepWith(*search, sink, path->sweep)) ++ran;
    std::fclose(sink);
    std::printf("%lld %lld %lld\n", static_cast<long long>(rowCheckCounts.judged),
                static_cast<long long>(rowCheckCounts.checked), static_cast<long long>(ran));
    return 0;
}
