#include "console/run_sequence.hpp"

#include <ctime>

#include "console/dialogue.hpp"
#include "console/report.hpp"
#include "search/progress_line.hpp"
#include "search/run_state.hpp"
#include "search/search_loop.hpp"

namespace veldrim {

int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed) {
    seedRandom(seed);
    std::fprintf(out, "\nGENERATION OF VELDRIMs. %s \n\n", kWebAddress);

    Answers answers{};
    if (!askAnswers(in, out, answers)) {
        std::fflush(out);
        std::fputs("\nInput ended before all four answers were given.\n", err);
        return 1;
    }

    RunState s{};
    s.v = answers.v;
    s.b = answers.b;
    s.u = answers.u;
    s.Niter = answers.Niter;
    computeBound(s.v, s.b, s.u, s.bound);
    s.Q = buildCyclicMatrix(s.work, s.v, s.b, s.u);
    s.bestQ = s.Q;
    copyMatrix(s.work, s.best, s.v, s.b);
    std::fprintf(out, "\ndiss(%d,%d,%d) %d\n", s.v, s.b, s.u, s.bound.qStar);
    std::fflush(out);
    s.lastFlushNanos = steadyNanos();

    runSearch(s, out);

    printReport(out, s.best, s.v, s.b);
    if (s.bestQ == s.bound.qStar) std::fputs(" OPTIMAL\n\n", out);
    std::fputs("Press any key to exit\n", out);
    std::fflush(out);
    std::getc(in);
    return 0;
}

int runProgram() {
    const auto seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
    return runSession(stdin, stdout, stderr, seed);
}

}  // namespace veldrim
