#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "console/text_lines.hpp"
#include "design/balance_bound.hpp"
#include "support/session.hpp"
#include "support/terminal.hpp"

namespace veldrim {
namespace {

using testing::kBanner;
using testing::Terminal;

// The built program, named by the build.
const char* const kProgram = VELDRIM_PROGRAM;

// Text as a terminal shows it: each line end becomes a carriage return and a line
// feed.
std::string onScreen(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

// The screen without the terminal's echo of each Ctrl-C and the line end that
// the program writes after it; false when an echo is followed by anything else,
// that is when the text written next would stand on the echo's line.
bool withoutEchoedInterrupts(std::string& text) {
    const std::string echo = "^C\r\n";
    for (std::size_t at = text.find("^C"); at != std::string::npos; at = text.find("^C", at)) {
        if (text.compare(at, echo.size(), echo) != 0) return false;
        text.erase(at, echo.size());
    }
    return true;
}

// The run after the dialogue for 3, 3, 6 and any Niter: no sweep, since the
// starting matrix meets the bound.
const std::string kThreeByThreeTail =
    "\ndiss(3,3,6) 0\n"
    "\n 1 1 0   2   1 1\n 0 1 1   2   1\n 1 0 1   2  \n\n 2 2 2       0\n\n"
    " OPTIMAL\n\nPress any key to exit\n";

// A shape whose search goes on sweep after sweep without reaching its bound.
const char* const kLongSearch = "30 40 400 2000000000\n";

std::string describe(const char* name, const Terminal& t) {
    return std::string(name) + "; the screen:\n" + t.screen();
}

struct Step {
    const char* awaited;  // text that must be on the screen before the keys are typed
    const char* keys;
};

TEST(Terminal, DialogueAsAPersonSeesIt) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        const char* exitKey;  // typed at the exit prompt, which waits for it; null: none
        std::string screen;
        int status;
    };
    const Case cases[] = {
        {"one answer at each prompt",
         {{"Number of rows? v=", "3\n"},
          {"Number of columns? b=", "3\n"},
          {"Number of ones? u=", "6\n"},
          {"Maximum number of iterations? Niter=", "5\n"}},
         "\n",
         kBanner + std::string("Number of rows? v=3\nNumber of columns? b=3\n") +
             "Number of ones? u=6\nMaximum number of iterations? Niter=5\n" + kThreeByThreeTail,
         0},
        {"answers typed ahead on one line",
         {{"Number of rows? v=", "3 3 6 5\n"}},
         "x",
         kBanner + std::string("Number of rows? v=3 3 6 5\n") +
             "Number of columns? b=Number of ones? u=Maximum number of iterations? Niter=" +
             kThreeByThreeTail,
         0},
        {"bad answers asked again",
         {{"Number of rows? v=", "abc\n"},
          {"Please answer with a whole number.\nNumber of rows? v=", "80\n"},
          {"v must be from 2 to 75.\nNumber of rows? v=", "3,3,6,5\n"}},
         " ",
         kBanner + std::string("Number of rows? v=abc\nPlease answer with a whole number.\n") +
             "Number of rows? v=80\nv must be from 2 to 75.\nNumber of rows? v=3,3,6,5\n" +
             "Number of columns? b=Number of ones? u=Maximum number of iterations? Niter=" +
             kThreeByThreeTail,
         0},
        {"end of input (Ctrl-D) during the dialogue",
         {{"Number of rows? v=", "3\n"}, {"Number of columns? b=", "\x04"}},
         nullptr,
         kBanner + std::string("Number of rows? v=3\nNumber of columns? b=") +
             "\nveldrim: input ended before all four answers were given\n",
         1},
    };
    for (const auto& c : cases) {
        Terminal t(kProgram);
        ASSERT_TRUE(t.started()) << c.name;
        for (const Step& step : c.steps) {
            ASSERT_TRUE(t.waitFor(onScreen(step.awaited)))
                << describe(c.name, t) << "\nstill awaited: " << step.awaited;
            t.type(step.keys);
        }
        if (c.exitKey != nullptr) {
            ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << describe(c.name, t);
            ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
            EXPECT_TRUE(t.running()) << c.name;
            t.type(c.exitKey);
        }
        const int status = t.waitForExit();
        ASSERT_TRUE(WIFEXITED(status)) << describe(c.name, t);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        EXPECT_EQ(t.screen(), onScreen(c.screen)) << c.name;
    }
}

TEST(Terminal, CtrlCInTheSearchKeepsWhatItFound) {
    Terminal t(kProgram);
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.waitFor("Number of rows? v="));
    t.type(kLongSearch);
    ASSERT_TRUE(t.waitFor("\r\nit=  3,")) << t.screen();
    t.type("\x03");
    ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << t.screen();
    ASSERT_TRUE(t.waitUntilReading()) << t.screen();
    EXPECT_TRUE(t.running());
    t.type("x");
    const int status = t.waitForExit();
    ASSERT_TRUE(WIFEXITED(status)) << t.screen();
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // After the bound line: every progress line, in order, then the report of the
    // best matrix recorded, as after a spent budget.
    BalanceBound bound{};
    computeBound(30, 40, 400, bound);
    std::string screen = t.screen();
    ASSERT_TRUE(withoutEchoedInterrupts(screen)) << "the ^C shares a line; the screen:\n"
                                                 << t.screen();
    // The rows of the screen: the terminal ends each line with CR LF.
    const auto lines = linesOf(screen, "\r\n");
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "diss(30,40,400) " + std::to_string(bound.qStar)) {
        ++at;
    }
    ASSERT_LT(at, lines.size()) << t.screen();
    ++at;
    std::int32_t sweeps = 0;
    int bestQ = -1;
    for (; at < lines.size() && lines[at].rfind("it=", 0) == 0; ++at) {
        int it = 0, updts = 0, nmins = 0, q = 0, qStar = 0;
        ASSERT_EQ(std::sscanf(std::string(lines[at]).c_str(),
                              "it=%d, updts=%d, nmins=%d, Q=%d, bestQ=%d, Q*=%d", &it, &updts,
                              &nmins, &q, &bestQ, &qStar),
                  6)
            << lines[at];
        EXPECT_EQ(it, ++sweeps) << lines[at];
        EXPECT_EQ(qStar, bound.qStar) << lines[at];
    }
    ASSERT_GE(sweeps, 3);
    EXPECT_GT(bestQ, bound.qStar) << "the search ended at its bound, not by the interrupt";
    // The line on the error stream that says so, after the last progress line.
    ASSERT_LT(at, lines.size()) << t.screen();
    EXPECT_EQ(lines[at],
              "veldrim: interrupted: the search stopped after sweep " + std::to_string(sweeps));
    ++at;
    // The report: an empty line, 30 rows of 40 cells, an empty line, the column
    // sums with the total, an empty line and the exit prompt; the key is not echoed.
    ASSERT_EQ(lines.size(), at + 35) << t.screen();
    EXPECT_EQ(lines[at], "");
    for (std::size_t row = 0; row < 30; ++row) {
        EXPECT_EQ(lines[at + 1 + row].size(), 40 * 2 + 4 + 2 + 2 * (29 - row)) << row;
    }
    EXPECT_EQ(lines[at + 31], "");
    const std::string sums(lines[at + 32]);
    ASSERT_EQ(sums.size(), 40 * 2 + 8u) << sums;
    EXPECT_EQ(std::stoi(sums.substr(80)), bestQ) << sums;
    EXPECT_EQ(lines[at + 33], "");
    EXPECT_EQ(lines[at + 34], "Press any key to exit");
    EXPECT_EQ(screen.substr(screen.size() - 2), "\r\n") << "the exit prompt's line end";
}

TEST(Terminal, CtrlCEndsTheProgramOutsideTheSearchAndWhenGivenTwice) {
    enum class When { atTheFirstPrompt, twiceInALongSearch, atTheExitPromptAfterAStop };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"at the first prompt", When::atTheFirstPrompt},
        {"twice in a long search", When::twiceInALongSearch},
        {"at the exit prompt after a stopped search", When::atTheExitPromptAfterAStop},
    };
    for (const auto& c : cases) {
        Terminal t(kProgram);
        ASSERT_TRUE(t.started()) << c.name;
        ASSERT_TRUE(t.waitFor("Number of rows? v=")) << describe(c.name, t);
        if (c.when != When::atTheFirstPrompt) {
            t.type(kLongSearch);
            ASSERT_TRUE(t.waitFor("\r\nit=  3,")) << describe(c.name, t);
            t.type("\x03");
            if (c.when == When::twiceInALongSearch) {
                // Once the first one is handled, so that the two are not merged
                // into one pending signal. The search may end so soon after it that
                // the exit prompt, which catches SIGINT to put the terminal's modes
                // back, is what the second one meets.
                ASSERT_TRUE(t.waitUntilSigintNotCaughtOrShown("Press any key to exit\r\n"))
                    << describe(c.name, t);
            } else {
                ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << describe(c.name, t);
            }
        }
        ASSERT_TRUE(c.when == When::twiceInALongSearch || t.waitUntilReading())
            << describe(c.name, t);
        t.type("\x03");
        const int status = t.waitForExit();
        ASSERT_TRUE(WIFSIGNALED(status)) << describe(c.name, t);
        EXPECT_EQ(WTERMSIG(status), SIGINT) << c.name;
    }
}

// The modes that the key's read changes, and those it must leave alone.
bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The program's end: a normal exit with status 0 where signal is 0, else death by
// that signal.
void expectEndedBy(int status, int signal, const char* name, const Terminal& t) {
    if (signal == 0) {
        ASSERT_TRUE(WIFEXITED(status)) << describe(name, t);
        EXPECT_EQ(WEXITSTATUS(status), 0) << name;
    } else {
        ASSERT_TRUE(WIFSIGNALED(status)) << describe(name, t);
        EXPECT_EQ(WTERMSIG(status), signal) << name;
    }
}

TEST(Terminal, TheExitPromptEndsOnOneKeyAndPutsTheModesBack) {
    struct Case {
        const char* name;
        const char* keys;  // typed at the exit prompt
        // Ctrl-Z first. The program leads its own session here, an orphaned process
        // group that the system does not stop: the read goes on in the key's modes.
        bool ctrlZFirst;
        bool killed;  // SIGTERM from outside in place of a key
        int signal;   // the signal that ends the program, or 0 for status 0
    };
    const Case cases[] = {
        {"x without Enter", "x", false, false, 0},
        {"Enter", "\n", false, false, 0},
        {"Ctrl-D, a key like any other here", "\x04", false, false, 0},
        {"Ctrl-C", "\x03", false, false, SIGINT},
        {"Ctrl-Z, which cannot stop it here, then x", "x", true, false, 0},
        {"terminated from outside", "", false, true, SIGTERM},
    };
    for (const auto& c : cases) {
        Terminal t(kProgram);
        ASSERT_TRUE(t.started()) << c.name;
        ASSERT_TRUE(t.waitFor("Number of rows? v=")) << describe(c.name, t);
        termios before{};
        ASSERT_TRUE(t.modes(before)) << c.name;
        t.type("3 3 6 5\n");
        ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << describe(c.name, t);
        ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
        termios during{};
        ASSERT_TRUE(t.modes(during)) << c.name;
        EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << c.name;
        if (c.ctrlZFirst) {
            t.type("\x1a");
            ASSERT_TRUE(t.waitUntilSigtstpHandled()) << describe(c.name, t);
            ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
            termios again{};
            ASSERT_TRUE(t.modes(again)) << c.name;
            EXPECT_TRUE(sameModes(again, during)) << c.name << ": after Ctrl-Z";
        }
        if (c.killed) kill(t.pid(), SIGTERM);
        t.type(c.keys);
        expectEndedBy(t.waitForExit(), c.signal, c.name, t);
        termios after{};
        ASSERT_TRUE(t.modes(after)) << c.name;
        EXPECT_TRUE(sameModes(after, before)) << c.name;
        // Nothing is echoed after the prompt.
        const std::string& screen = t.screen();
        const std::string end = "Press any key to exit\r\n";
        EXPECT_EQ(screen.substr(screen.size() - std::min(screen.size(), end.size())), end)
            << describe(c.name, t);
    }
}

// A stop raised right after the modes are put back, at the read's end or in the
// handler of a signal that ends the program (veldrim_key_after_restore raises it
// there), leaves them put back: its handler finds the key no longer awaited and
// does not set the key's modes again. Here the stop itself is not taken (the
// program leads a session of its own), so that the handler goes straight on as
// after a continue.
TEST(Terminal, AStopRightAfterTheModesArePutBackLeavesThemPutBack) {
    struct Case {
        const char* name;
        const char* key;  // typed at the prompt, or null for the signal
        int signal;       // sent from outside in place of a key, or by the key; 0 for none
    };
    const Case cases[] = {
        {"x without Enter", "x", 0},
        {"Ctrl-C", "\x03", SIGINT},
        {"terminated from outside", nullptr, SIGTERM},
        {"hung up from outside", nullptr, SIGHUP},
    };
    for (const auto& c : cases) {
        Terminal t(VELDRIM_KEY_AFTER_RESTORE);
        ASSERT_TRUE(t.started()) << c.name;
        ASSERT_TRUE(t.waitFor("ready\r\n")) << describe(c.name, t);
        ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
        termios before{};
        ASSERT_TRUE(t.modes(before)) << c.name;
        t.type("\n");
        ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << describe(c.name, t);
        ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
        termios during{};
        ASSERT_TRUE(t.modes(during)) << c.name;
        ASSERT_EQ(during.c_lflag & (ICANON | ECHO), 0u) << c.name;
        if (c.key != nullptr) {
            t.type(c.key);
        } else {
            kill(t.pid(), c.signal);
        }
        expectEndedBy(t.waitForExit(), c.signal, c.name, t);
        termios after{};
        ASSERT_TRUE(t.modes(after)) << c.name;
        EXPECT_TRUE(sameModes(after, before))
            << c.name << ": canonical input " << ((after.c_lflag & ICANON) != 0 ? "on" : "off")
            << ", echo " << ((after.c_lflag & ECHO) != 0 ? "on" : "off");
    }
}

}  // namespace
}  // namespace veldrim
