#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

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
        bool waitsForAKey;  // ends at the exit prompt, which waits for a line
        std::string screen;
        int status;
    };
    const Case cases[] = {
        {"one answer at each prompt",
         {{"Number of rows? v=", "3\n"},
          {"Number of columns? b=", "3\n"},
          {"Number of ones? u=", "6\n"},
          {"Maximum number of iterations? Niter=", "5\n"}},
         true,
         kBanner + std::string("Number of rows? v=3\nNumber of columns? b=3\n") +
             "Number of ones? u=6\nMaximum number of iterations? Niter=5\n" + kThreeByThreeTail +
             "\n",
         0},
        {"answers typed ahead on one line",
         {{"Number of rows? v=", "3 3 6 5\n"}},
         true,
         kBanner + std::string("Number of rows? v=3 3 6 5\n") +
             "Number of columns? b=Number of ones? u=Maximum number of iterations? Niter=" +
             kThreeByThreeTail + "\n",
         0},
        {"bad answers asked again",
         {{"Number of rows? v=", "abc\n"},
          {"Please answer with a whole number.\nNumber of rows? v=", "80\n"},
          {"v must be from 2 to 75.\nNumber of rows? v=", "3,3,6,5\n"}},
         true,
         kBanner + std::string("Number of rows? v=abc\nPlease answer with a whole number.\n") +
             "Number of rows? v=80\nv must be from 2 to 75.\nNumber of rows? v=3,3,6,5\n" +
             "Number of columns? b=Number of ones? u=Maximum number of iterations? Niter=" +
             kThreeByThreeTail + "\n",
         0},
        {"end of input (Ctrl-D) during the dialogue",
         {{"Number of rows? v=", "3\n"}, {"Number of columns? b=", "\x04"}},
         false,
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
        if (c.waitsForAKey) {
            ASSERT_TRUE(t.waitFor("Press any key to exit\r\n")) << describe(c.name, t);
            ASSERT_TRUE(t.waitUntilReading()) << describe(c.name, t);
            EXPECT_TRUE(t.running()) << c.name;
            t.type("\n");
        }
        const int status = t.waitForExit();
        ASSERT_TRUE(WIFEXITED(status)) << describe(c.name, t);
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        EXPECT_EQ(t.screen(), onScreen(c.screen)) << c.name;
    }
}

std::vector<std::string> linesOf(const std::string& screen) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = screen.find("\r\n"); end != std::string::npos;
         end = screen.find("\r\n", from)) {
        lines.push_back(screen.substr(from, end - from));
        from = end + 2;
    }
    lines.push_back(screen.substr(from));
    return lines;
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
    t.type("\n");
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
    const auto lines = linesOf(screen);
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
        ASSERT_EQ(std::sscanf(lines[at].c_str(), "it=%d, updts=%d, nmins=%d, Q=%d, bestQ=%d, Q*=%d",
                              &it, &updts, &nmins, &q, &bestQ, &qStar),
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
    // sums with the total, an empty line, the exit prompt and the echoed Enter.
    ASSERT_EQ(lines.size(), at + 37) << t.screen();
    EXPECT_EQ(lines[at], "");
    for (std::size_t row = 0; row < 30; ++row) {
        EXPECT_EQ(lines[at + 1 + row].size(), 40 * 2 + 4 + 2 + 2 * (29 - row)) << row;
    }
    EXPECT_EQ(lines[at + 31], "");
    const std::string& sums = lines[at + 32];
    ASSERT_EQ(sums.size(), 40 * 2 + 8u) << sums;
    EXPECT_EQ(std::stoi(sums.substr(80)), bestQ) << sums;
    EXPECT_EQ(lines[at + 33], "");
    EXPECT_EQ(lines[at + 34], "Press any key to exit");
    EXPECT_EQ(lines[at + 35], "");
    EXPECT_EQ(lines[at + 36], "");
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
                // into one pending signal.
                ASSERT_TRUE(t.waitUntilSigintNotCaught()) << describe(c.name, t);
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

}  // namespace
}  // namespace veldrim
