#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include <signal.h>

#include "support/session.hpp"
#include "support/sink.hpp"

namespace veldrim {
namespace {

using testing::runSessionOn;
using testing::Sink;

using Handler = void (*)(int);

Handler currentHandler() {
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    return now.sa_handler;
}

void setHandler(Handler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// Puts SIGINT to a known disposition for the test, whatever the test process
// inherited, and back afterwards.
class SigintDisposition {
  public:
    explicit SigintDisposition(Handler handler) : before_(currentHandler()) { setHandler(handler); }
    ~SigintDisposition() { setHandler(before_); }

  private:
    Handler before_;
};

// What the SIGINT disposition was at points of a run, seen from its output stream.
struct Observed {
    Handler atFirstPrompt = nullptr;
    Handler atFirstProgressLine = nullptr;
    Handler afterTheInterrupt = nullptr;
    bool interrupted = false;
};

// What a run wrote.
struct Written {
    std::string out;
    std::string err;
};

// Runs the session for the input, raising SIGINT once, right after the progress
// line of sweep number raiseAfter is written, when raiseAfter is at least 1 and the
// signal is not at its default (where it would end the test).
Written runObserved(const std::string& input, std::uint32_t seed, Interrupts interrupts,
                    int raiseAfter, Observed& seen) {
    bool prompted = false;
    bool swept = false;
    int lines = 0;
    std::size_t counted = 0;
    Sink out(static_cast<std::size_t>(-1), Sink::Buffering::none, [&](const std::string& text) {
        if (!prompted && text.find("v=") != std::string::npos) {
            prompted = true;
            seen.atFirstPrompt = currentHandler();
        }
        if (text.back() != '\n') return;
        for (std::size_t at = text.find("it=", counted); at != std::string::npos;
             at = text.find("it=", at + 1)) {
            ++lines;
        }
        counted = text.size();
        if (lines >= 1 && !swept) {
            swept = true;
            seen.atFirstProgressLine = currentHandler();
        }
        if (!seen.interrupted && raiseAfter >= 1 && lines >= raiseAfter &&
            currentHandler() != SIG_DFL) {
            std::raise(SIGINT);
            seen.interrupted = true;
            seen.afterTheInterrupt = currentHandler();
        }
    });
    testing::Feed in(input);
    testing::Capture err;
    const int status = runSession(in.stream(), out.stream(), err.stream(), seed, interrupts);
    EXPECT_EQ(status, 0);
    return {out.text(), err.text()};
}

TEST(Interrupt, DuringTheSearchItEndsTheSearchAsASpentBudgetWould) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed seen;
    const Written run = runObserved("11 11 55 1000\n\n", 3, Interrupts::stopSearch, 1, seen);
    // The handler is there only during the search, and a second interrupt would
    // find the default action.
    EXPECT_EQ(seen.atFirstPrompt, SIG_DFL);
    EXPECT_NE(seen.atFirstProgressLine, SIG_DFL);
    EXPECT_NE(seen.atFirstProgressLine, SIG_IGN);
    ASSERT_TRUE(seen.interrupted);
    EXPECT_EQ(seen.afterTheInterrupt, SIG_DFL);
    EXPECT_EQ(currentHandler(), SIG_DFL);
    // The sweep under way ends and the run goes on exactly as with a budget of one,
    // with one line on the error stream that says so.
    EXPECT_EQ(run.out, runSessionOn("11 11 55 1\n\n", 3).out);
    EXPECT_EQ(run.err, "veldrim: interrupted: the search stopped after sweep 1\n");
}

TEST(Interrupt, TheLineNamesTheLastSweepAndOnlyWhenTheInterruptEndedTheSearch) {
    // 11 x 11 with 55 ones and seed 3 runs 17 sweeps and ends at its bound.
    const std::string full = runSessionOn("11 11 55 1000\n\n", 3).out;
    ASSERT_NE(full.find("\nit= 17,"), std::string::npos);
    ASSERT_EQ(full.find("\nit= 18,"), std::string::npos);
    ASSERT_NE(full.find(" OPTIMAL\n"), std::string::npos);
    struct Case {
        const char* name;
        const char* input;
        int raiseAfter;
        const char* sameOutputAs;  // the uninterrupted run that writes the same bytes
        const char* err;
    };
    const Case cases[] = {
        {"after the third sweep", "11 11 55 1000\n\n", 3, "11 11 55 3\n\n",
         "veldrim: interrupted: the search stopped after sweep 3\n"},
        {"after the sweep before the last", "11 11 55 1000\n\n", 16, "11 11 55 16\n\n",
         "veldrim: interrupted: the search stopped after sweep 16\n"},
        {"in the last sweep of the budget", "11 11 55 4\n\n", 4, "11 11 55 4\n\n", ""},
        {"in the sweep that reaches the bound", "11 11 55 1000\n\n", 17, "11 11 55 1000\n\n", ""},
    };
    for (const auto& c : cases) {
        const SigintDisposition defaultAction(SIG_DFL);
        Observed seen;
        const Written run = runObserved(c.input, 3, Interrupts::stopSearch, c.raiseAfter, seen);
        ASSERT_TRUE(seen.interrupted) << c.name;
        EXPECT_EQ(run.out, runSessionOn(c.sameOutputAs, 3).out) << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
    }
}

TEST(Interrupt, ARunAfterAnInterruptedOneInTheSameProcessIsNotInterrupted) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed first;
    const Written stopped = runObserved("11 11 55 1000\n\n", 3, Interrupts::stopSearch, 1, first);
    ASSERT_TRUE(first.interrupted);
    ASSERT_EQ(stopped.out, runSessionOn("11 11 55 1\n\n", 3).out);
    // The interrupt of the first run must not carry over: every sweep of the budget
    // runs, exactly as in a process that was never interrupted.
    Observed second;
    const Written run = runObserved("11 11 55 4\n\n", 3, Interrupts::stopSearch, 0, second);
    EXPECT_EQ(run.out, runSessionOn("11 11 55 4\n\n", 3).out);
    EXPECT_EQ(run.err, "");
}

TEST(Interrupt, TheHandlerGoesWhenTheSearchEndsWithoutAnInterrupt) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed seen;
    const Written run = runObserved("11 11 55 4\n\n", 3, Interrupts::stopSearch, 0, seen);
    EXPECT_NE(seen.atFirstProgressLine, SIG_DFL);
    EXPECT_EQ(currentHandler(), SIG_DFL);
    EXPECT_EQ(run.out, runSessionOn("11 11 55 4\n\n", 3).out);
    EXPECT_EQ(run.err, "");
}

TEST(Interrupt, LeftAloneOrIgnoredTheSignalKeepsItsDisposition) {
    struct Case {
        const char* name;
        Handler before;
        Interrupts interrupts;
    };
    const Case cases[] = {
        {"left alone", SIG_DFL, Interrupts::leftAlone},
        {"left alone while ignored", SIG_IGN, Interrupts::leftAlone},
        {"ignored, as in a background job", SIG_IGN, Interrupts::stopSearch},
    };
    for (const auto& c : cases) {
        const SigintDisposition disposition(c.before);
        Observed seen;
        // An interrupt raised while ignored changes nothing: all four sweeps run.
        const Written run = runObserved("11 11 55 4\n\n", 3, c.interrupts, 1, seen);
        EXPECT_EQ(seen.atFirstProgressLine, c.before) << c.name;
        EXPECT_EQ(currentHandler(), c.before) << c.name;
        EXPECT_EQ(run.out, runSessionOn("11 11 55 4\n\n", 3).out) << c.name;
        EXPECT_EQ(run.err, "") << c.name;
    }
}

}  // namespace
}  // namespace veldrim
