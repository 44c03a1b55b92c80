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

// The line of a failed read or write: "veldrim: error " and what failed, with its
// cause where one is known (cause != 0).
void writeStreamError(std::FILE* err, const char* what, int cause) {
    if (cause != 0) {
        std::fprintf(err, "veldrim: error %s: %s\n", what, std::strerror(cause));
    } else {
        std::fprintf(err, "veldrim: error %s\n", what);
    }
}

// Flushes out and tells whether anything written to it has failed, now or earlier;
// if so, writes a one-line message to err. The cause is named only when this flush
// itself failed: a failed flush drops the buffer, so an earlier failure leaves no
// cause behind. Callers flush where fresh text is pending, so that the cause is known.
bool writeFailed(std::FILE* out, std::FILE* err) {
    errno = 0;
    const bool flushFailed = std::fflush(out) != 0;
    const int cause = errno;
    if (!flushFailed && std::ferror(out) == 0) return false;
    writeStreamError(err, "writing standard output", flushFailed ? cause : 0);
    return true;
}

// The line that tells that an interrupt stopped the search, and after which sweep.
// The search stopped before sweep number it, its budget not spent.
void writeInterruptedLine(std::FILE* err, const RunState& s) {
    const std::int32_t lastSweep = s.it - 1;
    if (lastSweep < 1) {
        std::fputs("veldrim: interrupted: the search stopped before its first sweep\n", err);
    } else {
        std::fprintf(err, "veldrim: interrupted: the search stopped after sweep %d\n", lastSweep);
    }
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
    int readErrorCause = 0;
    const AnswersEnd asked = askAnswers(in, out, answers, readErrorCause);
    if (asked != AnswersEnd::allGiven) {
        // The last text written is a prompt, whose line the answer would have ended:
        // the message starts on a line of its own wherever the two streams meet (a
        // terminal, or one file for both).
        std::fflush(out);
        if (asked == AnswersEnd::endOfInput) {
            std::fputs("\nveldrim: input ended before all four answers were given\n", err);
        } else {
            std::fputc('\n', err);
            writeStreamError(err, "reading standard input", readErrorCause);
        }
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

    SearchStop stop = SearchStop::none;
    if (interrupts == Interrupts::stopSearch) {
        const InterruptStopsSearch during(err);
        s.run.stopRequested = &during.requested();
        stop = runSearch(s, out);
    } else {
        stop = runSearch(s, out);
    }
    if (stop == SearchStop::stopRequested) {
        // The progress lines come first wherever the two streams meet.
        std::fflush(out);
        writeInterruptedLine(err, s.run);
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
