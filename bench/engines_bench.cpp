// Side-by-side timing of the plain and the fast sweep on the same seeded runs.
// Each benchmark iteration runs a whole seeded search (the same seed every time,
// so both engines do exactly the same work) and reports its time per sweep; at the
// end a table gives the ratio of the two engines for each shape.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/plain_sweep.hpp"
#include "search/sweep_engine.hpp"
#include "support/engine_run.hpp"

namespace veldrim {
namespace {

struct Shape {
    std::int32_t v, b, u, sweeps;
    double target;  // the speed-up that the fast sweep must reach here
};

const Shape kShapes[] = {
    {75, 100, 3750, 1, 10000},
    {30, 40, 400, 20, 2000},
    {10, 15, 45, 2000, 100},
};

std::string shapeName(const Shape& s) {
    return std::to_string(s.v) + "x" + std::to_string(s.b) + "x" + std::to_string(s.u) + "/" +
           std::to_string(s.sweeps) + "sweeps";
}

// Runs the seeded search for the shape once per iteration, the set-up untimed.
void runSearchBench(benchmark::State& state, Shape shape, CandidateSweep sweep) {
    std::FILE* sink = std::fopen("/dev/null", "w");
    std::int64_t sweepsRun = 0;
    std::int32_t finalQ = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = testing::prepareRun(shape.v, shape.b, shape.u, shape.sweeps);
        seedRandom(1);
        startSearch(*s);
        state.ResumeTiming();
        while (runSweepWith(*s, sink, sweep)) ++sweepsRun;
        finalQ = s->Q;
    }
    std::fclose(sink);
    state.counters["sweeps"] = static_cast<double>(sweepsRun) / state.iterations();
    state.counters["finalQ"] = finalQ;
}

// Keeps each run's time per sweep for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) {
            const double sweeps = run.counters.at("sweeps");
            const double secondsPerIteration =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // Keyed by the registered name, without the suffixes the library adds.
            const std::string& name = run.run_name.function_name;
            perSweep[name] = secondsPerIteration / sweeps;
            finalQ[name] = run.counters.at("finalQ");
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perSweep;
    std::map<std::string, double> finalQ;
};

}  // namespace
}  // namespace veldrim

int main(int argc, char** argv) {
    using namespace veldrim;
    for (const auto& shape : kShapes) {
        // The plain engine's full-size sweep takes minutes: one iteration is plenty.
        benchmark::RegisterBenchmark(("plain/" + shapeName(shape)).c_str(), runSearchBench, shape,
                                     sweepPlain)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("fast/" + shapeName(shape)).c_str(), runSearchBench, shape,
                                     sweepFast)
            ->Unit(benchmark::kMillisecond);
    }
    const Shape longRun{75, 100, 3750, 200, 0};
    benchmark::RegisterBenchmark(("fast/" + shapeName(longRun)).c_str(), runSearchBench, longRun,
                                 sweepFast)
        ->Unit(benchmark::kMillisecond);
    // The path for any processor, beside the one this processor takes.
    const CandidateSweep generic = [](RunState& s) { sweepOnPath(SweepPath::generic, s); };
    if (sweepPathInUse() != SweepPath::generic) {
        benchmark::RegisterBenchmark(("generic/" + shapeName(longRun)).c_str(), runSearchBench,
                                     longRun, generic)
            ->Unit(benchmark::kMillisecond);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\n| shape (v, b, u) | sweeps | plain ms/sweep | fast ms/sweep | ratio | target | same Q "
        "|\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const auto& shape : kShapes) {
        const std::string name = shapeName(shape);
        const auto plain = reporter.perSweep.find("plain/" + name);
        const auto fast = reporter.perSweep.find("fast/" + name);
        if (plain == reporter.perSweep.end() || fast == reporter.perSweep.end()) continue;
        const double ratio = plain->second / fast->second;
        std::printf(
            "| %d, %d, %d | %d | %.3f | %.5f | %.0f | %.0f | %s |\n", shape.v, shape.b, shape.u,
            shape.sweeps, plain->second * 1e3, fast->second * 1e3, ratio, shape.target,
            reporter.finalQ["plain/" + name] == reporter.finalQ["fast/" + name] ? "yes" : "NO");
    }
    const auto longFast = reporter.perSweep.find("fast/" + shapeName(longRun));
    if (longFast != reporter.perSweep.end()) {
        std::printf("\nfast alone, 75, 100, 3750 over 200 sweeps: %.3f ms/sweep\n",
                    longFast->second * 1e3);
    }
    const auto longGeneric = reporter.perSweep.find("generic/" + shapeName(longRun));
    if (longGeneric != reporter.perSweep.end()) {
        std::printf("generic path, 75, 100, 3750 over 200 sweeps: %.3f ms/sweep\n",
                    longGeneric->second * 1e3);
    }
    benchmark::Shutdown();
    return 0;
}
