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

// Runs the session for the input, raising SIGINT once, right after the first
// progress line is written, when `interrupt` is set and the signal is not at its
// default (where it would end the test).
std::string runObserved(const std::string& input, std::uint32_t seed, Interrupts interrupts,
                        bool interrupt, Observed& seen) {
    bool prompted = false;
    bool swept = false;
    Sink out(static_cast<std::size_t>(-1), Sink::Buffering::none, [&](const std::string& text) {
        if (!prompted && text.find("v=") != std::string::npos) {
            prompted = true;
            seen.atFirstPrompt = currentHandler();
        }
        if (!swept && text.find("it=") != std::string::npos && text.back() == '\n') {
            swept = true;
            seen.atFirstProgressLine = currentHandler();
            if (interrupt && seen.atFirstProgressLine != SIG_DFL) {
                std::raise(SIGINT);
                seen.interrupted = true;
                seen.afterTheInterrupt = currentHandler();
            }
        }
    });
    testing::Feed in(input);
    testing::Capture err;
    const int status = runSession(in.stream(), out.stream(), err.stream(), seed, interrupts);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(err.text(), "");
    return out.text();
}

TEST(Interrupt, DuringTheSearchItEndsTheSearchAsASpentBudgetWould) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed seen;
    const std::string out = runObserved("11 11 55 1000\n\n", 3, Interrupts::stopSearch, true, seen);
    // The handler is there only during the search, and a second interrupt would
    // find the default action.
    EXPECT_EQ(seen.atFirstPrompt, SIG_DFL);
    EXPECT_NE(seen.atFirstProgressLine, SIG_DFL);
    EXPECT_NE(seen.atFirstProgressLine, SIG_IGN);
    ASSERT_TRUE(seen.interrupted);
    EXPECT_EQ(seen.afterTheInterrupt, SIG_DFL);
    EXPECT_EQ(currentHandler(), SIG_DFL);
    // The sweep under way ends and the run goes on exactly as with a budget of one.
    EXPECT_EQ(out, runSessionOn("11 11 55 1\n\n", 3).out);
}

TEST(Interrupt, ARunAfterAnInterruptedOneInTheSameProcessIsNotInterrupted) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed first;
    const std::string stopped =
        runObserved("11 11 55 1000\n\n", 3, Interrupts::stopSearch, true, first);
    ASSERT_TRUE(first.interrupted);
    ASSERT_EQ(stopped, runSessionOn("11 11 55 1\n\n", 3).out);
    // The interrupt of the first run must not carry over: every sweep of the budget
    // runs, exactly as in a process that was never interrupted.
    Observed second;
    const std::string out = runObserved("11 11 55 4\n\n", 3, Interrupts::stopSearch, false, second);
    EXPECT_EQ(out, runSessionOn("11 11 55 4\n\n", 3).out);
}

TEST(Interrupt, TheHandlerGoesWhenTheSearchEndsWithoutAnInterrupt) {
    const SigintDisposition defaultAction(SIG_DFL);
    Observed seen;
    const std::string out = runObserved("11 11 55 4\n\n", 3, Interrupts::stopSearch, false, seen);
    EXPECT_NE(seen.atFirstProgressLine, SIG_DFL);
    EXPECT_EQ(currentHandler(), SIG_DFL);
    EXPECT_EQ(out, runSessionOn("11 11 55 4\n\n", 3).out);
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
        const std::string out = runObserved("11 11 55 4\n\n", 3, c.interrupts, true, seen);
        EXPECT_EQ(seen.atFirstProgressLine, c.before) << c.name;
        EXPECT_EQ(currentHandler(), c.before) << c.name;
        EXPECT_EQ(out, runSessionOn("11 11 55 4\n\n", 3).out) << c.name;
    }
}

}  // namespace
}  // namespace veldrim
