// A long randomised comparison of the fast sweep with the plain one, run by hand:
//   veldrim_compare [runs] [first seed]
// Each run draws a shape, a budget and a generator seed, searches with both
// sweeps on every instruction set this processor has, and compares the progress
// lines, the best and working matrices and the generator state. Stops at the first
// difference, printing the run that shows it.

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/engine_run.hpp"

int main(int argc, char** argv) {
    using namespace veldrim;
    const long runs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const unsigned long first = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
    std::mt19937 pick(static_cast<std::mt19937::result_type>(first));
    for (long run = 0; run < runs; ++run) {
        // Mostly small shapes, which the plain sweep runs quickly; now and then one
        // with many rows or many columns.
        int v = 2 + static_cast<int>(pick() % 19);
        int b = 1 + static_cast<int>(pick() % 24);
        const int kind = static_cast<int>(pick() % 10);
        if (kind == 0) v = 2 + static_cast<int>(pick() % 74);
        if (kind == 0) b = 1 + static_cast<int>(pick() % 6);
        if (kind == 1) b = 1 + static_cast<int>(pick() % 100);
        if (kind == 1) v = 2 + static_cast<int>(pick() % 5);
        const int u = static_cast<int>(pick() % (v * b + 1));
        const int niter = static_cast<int>(pick() % 40) - 2;
        const auto seed = static_cast<std::uint32_t>(pick());
        const std::string difference = testing::differenceFromPlain(seed, v, b, u, niter);
        if (!difference.empty()) {
            std::printf("DIFFERENT: run %ld, v=%d b=%d u=%d Niter=%d seed=%u, %s\n", run, v, b, u,
                        niter, seed, difference.c_str());
            return 1;
        }
        if ((run + 1) % 100 == 0) std::printf("%ld runs, all the same\n", run + 1);
    }
    std::printf("%ld runs compared, all the same\n", runs);
    return 0;
}
