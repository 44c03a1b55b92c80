#include "console/run_sequence.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "console/dialogue.hpp"
#include "console/exact_output.hpp"
#include "console/interrupt.hpp"
#include "console/report.hpp"
#include "search/search_loop.hpp"

namespace veldrim {

namespace {

// Flushes out and tells whether anything written to it has failed, now or earlier;
// if so, writes a one-line message to err. The cause is named only when this flush
// itself failed: a failed flush drops the buffer, so an earlier failure leaves no
// cause behind. Callers flush where fresh text is pending, so that the cause is known.
bool writeFailed(std::FILE* out, std::FILE* err) {
    errno = 0;
    const bool flushFailed = std::fflush(out) != 0;
    const int cause = errno;
    if (!flushFailed && std::ferror(out) == 0) return false;
    if (flushFailed && cause != 0) {
        std::fprintf(err, "veldrim: error writing standard output: %s\n", std::strerror(cause));
    } else {
        std::fputs("veldrim: error writing standard output\n", err);
    }
    return true;
}

}  // namespace

int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed) {
    return runSession(in, out, err, seed, Interrupts::leftAlone);
}

int runSession(std::FILE* in, std::FILE* out, std::FILE* err, std::uint32_t seed,
               Interrupts interrupts) {
    seedRandom(seed);
    std::fprintf(out, "\nGENERATION OF VELDRIMs. %s \n\n", kWebAddress);

    Answers answers{};
    if (!askAnswers(in, out, answers)) {
        std::fflush(out);
        std::fputs("\nInput ended before all four answers were given.\n", err);
        writeFailed(out, err);
        return 1;
    }

    // The search lives in static storage: hundreds of kilobytes would take most of
    // a small stack (a thread's, or a program's on systems that give it 64 KB).
    static Search s;
    prepareSearch(s, answers.v, answers.b, answers.u, answers.Niter);
    const RunState& r = s.run;
    std::fprintf(out, "\ndiss(%d,%d,%d) %d\n", r.v, r.b, r.u, r.bound.qStar);
    // Nobody would see what a search finds once the output has failed.
    if (writeFailed(out, err)) return 1;

    if (interrupts == Interrupts::stopSearch) {
        const InterruptStopsSearch during;
        s.run.stopRequested = &during.requested();
        runSearch(s, out);
    } else {
        runSearch(s, out);
    }

    printReport(out, r.best, r.v, r.b);
    if (r.bestQ == r.bound.qStar) std::fputs(" OPTIMAL\n\n", out);
    std::fputs("Press any key to exit\n", out);
    // The exit prompt was not seen, so no key is waited for.
    if (writeFailed(out, err)) return 1;
    std::getc(in);
    return 0;
}

int runProgram() {
    useExactOutput();
    const auto seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
    return runSession(stdin, stdout, stderr, seed, Interrupts::stopSearch);
}

}  // namespace veldrim
