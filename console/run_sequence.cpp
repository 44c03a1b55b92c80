#include "console/run_sequence.hpp"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "console/dialogue.hpp"
#include "console/exact_output.hpp"
#include "console/interrupt.hpp"
#include "console/report.hpp"
#include "console/terminal.hpp"
#include "design/report_layout.hpp"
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
// if so, writes a one-line message to err. Its cause is this flush's when this
// flush failed, else earlierCause, the errno value kept where the earlier failure
// was met (a failed flush drops the buffer, so that the failure is not met again
// here); 0 leaves the cause out.
bool writeFailed(std::FILE* out, std::FILE* err, int earlierCause) {
    errno = 0;
    const bool flushFailed = std::fflush(out) != 0;
    const int cause = errno;
    if (!flushFailed && std::ferror(out) == 0) return false;
    writeStreamError(err, "writing standard output", flushFailed ? cause : earlierCause);
    return true;
}

// Flushes out; when that fails and no earlier failure's cause is kept in cause,
// keeps this one's.
void flushKeepingCause(std::FILE* out, int& cause) {
    errno = 0;
    if (std::fflush(out) != 0 && cause == 0) cause = errno;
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
    std::fprintf(out, "%s%s%s", layout::kBannerStart, kWebAddress, layout::kBannerEnd);

    Answers answers{};
    StreamCauses causes{};
    const AnswersEnd asked = askAnswers(in, out, answers, causes);
    if (asked != AnswersEnd::allGiven) {
        // The last text written is a prompt, whose line the answer would have ended:
        // the message starts on a line of its own wherever the two streams may meet
        // (a terminal, or one file or pipe for both), and at once elsewhere.
        flushKeepingCause(out, causes.write);
        if (mayShareALine(out, err)) std::fputc('\n', err);
        if (asked == AnswersEnd::endOfInput) {
            std::fputs("veldrim: input ended before all four answers were given\n", err);
        } else {
            writeStreamError(err, "reading standard input", causes.read);
        }
        writeFailed(out, err, causes.write);
        return 1;
    }

    // The search lives in static storage: hundreds of kilobytes would take most of
    // a small stack (a thread's, or a program's on systems that give it 64 KB).
    static Search s;
    prepareSearch(s, answers.v, answers.b, answers.u, answers.Niter);
    const RunState& r = s.run;
    std::fprintf(out, layout::kBoundLineFormat, r.v, r.b, r.u, r.bound.qStar);
    // Nobody would see what a search finds once the output has failed.
    if (writeFailed(out, err, causes.write)) return 1;

    SearchStop stop = SearchStop::none;
    if (interrupts == Interrupts::stopSearch) {
        const InterruptStopsSearch during(err);
        s.run.stopRequested = &during.requested();
        stop = runSearch(s, out);
    } else {
        stop = runSearch(s, out);
    }
    // The write that failed was the last the search made, and nothing since has
    // changed errno: the search checks the stream before each sweep.
    if (stop == SearchStop::outputFailed && causes.write == 0) causes.write = errno;
    if (stop == SearchStop::stopRequested) {
        // The progress lines come first wherever the two streams meet.
        std::fflush(out);
        writeInterruptedLine(err, s.run);
    }

    // A write that fails inside the report (the buffer filled) leaves its cause in
    // errno; the writes after it that succeed into the buffer leave errno alone.
    errno = 0;
    printReport(out, r.best, r.v, r.b);
    if (r.bestQ == r.bound.qStar) std::fprintf(out, "%s\n\n", layout::kOptimal);
    std::fprintf(out, "%s\n", layout::kExitPrompt);
    if (std::ferror(out) != 0 && causes.write == 0) causes.write = errno;
    // The exit prompt was not seen, so no key is waited for.
    if (writeFailed(out, err, causes.write)) return 1;
    readAnyKey(in);
    return 0;
}

int runProgram() {
    useExactOutput();
    const auto seed = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::time(nullptr)));
    return runSession(stdin, stdout, stderr, seed, Interrupts::stopSearch);
}

}  // namespace veldrim
