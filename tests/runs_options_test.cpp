#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "veldrim-runs/options.hpp"

namespace veldrim::runs {
namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < line.size()) {
        const auto space = line.find(' ', start);
        out.push_back(line.substr(start, space == std::string::npos ? space : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    return out;
}

struct RefusedCase {
    const char* name;
    const char* line;
    const char* message;  // a part of the message, which names the argument and its range
};

TEST(RunsOptions, RefusesEachBadCommandLineWithWhatWasWrong) {
    const RefusedCase cases[] = {
        {"v below its range", "1 30 150 5",
         "V (rows) must be a whole number from 2 to 75, not '1'"},
        {"v above its range", "76 30 150 5", "from 2 to 75, not '76'"},
        {"b below its range", "25 0 150 5", "B (columns) must be a whole number from 1 to 100"},
        {"b above its range", "25 101 150 5", "from 1 to 100, not '101'"},
        {"u above v times b", "25 30 751 5",
         "U (ones, at most V*B) must be a whole number from 0 to 750"},
        {"u negative", "25 30 -1 5", "from 0 to 750, not '-1'"},
        {"letters where a number goes", "25 thirty 150 5", "not 'thirty'"},
        {"a number with a tail", "25 30 150 5x", "NITER must be a whole number"},
        {"niter beyond 32 bits", "25 30 150 2147483648", "NITER must be"},
        {"no arguments", "", "missing argument V"},
        {"three arguments", "25 30 150", "missing argument NITER"},
        {"five arguments", "25 30 150 5 6", "unexpected argument '6'"},
        {"seeds with a repeat", "--seeds 4,5,4 25 30 150 5", "the seed 4 is named twice"},
        {"seeds with a word", "--seeds 4,x 25 30 150 5", "'x' is no seed"},
        {"seeds with an empty item", "--seeds 4,,5 25 30 150 5", "'' is no seed"},
        {"seeds range backwards", "--seeds 9-3 25 30 150 5", "no range FIRST-LAST"},
        {"seed beyond 32 bits", "--seeds 4294967296 25 30 150 5", "is no seed"},
        {"runs zero", "-n 0 25 30 150 5", "-n must be a whole number from 1 to 100000, not '0'"},
        {"runs against seeds", "-n 3 --seeds 1,2 25 30 150 5", "-n 3 does not match the 2 seeds"},
        {"jobs not a number", "--jobs many 25 30 150 5", "--jobs must be a whole number from 1"},
        {"time zero", "-t 0 25 30 150 5", "-t must be a number of seconds above 0"},
        {"time a word", "--time=soon 25 30 150 5", "not 'soon'"},
        {"option without its value", "25 30 150 5 -o", "option -o needs a value"},
        {"unknown option", "--fast 25 30 150 5", "unknown option --fast"},
        {"value given to a flag", "--all=yes 25 30 150 5", "option --all takes no value"},
    };
    for (const auto& c : cases) {
        const Parsed p = parseCommandLine(words(c.line), 8);
        EXPECT_NE(p.error.find(c.message), std::string::npos)
            << c.name << ": '" << c.line << "' gave the message '" << p.error << "'";
    }
}

TEST(RunsOptions, ReadsEveryOptionInEachForm) {
    const Parsed p = parseCommandLine(
        words("-n3 --jobs=2 -t 1.5 --all -o here -S : --sshlogin box --sshloginfile list 25 30 "
              "150 -7"),
        8);
    ASSERT_EQ(p.error, "");
    const Options& o = p.options;
    EXPECT_EQ(o.v, 25);
    EXPECT_EQ(o.b, 30);
    EXPECT_EQ(o.u, 150);
    EXPECT_EQ(o.Niter, -7);
    EXPECT_EQ(o.runs, 3);
    EXPECT_EQ(o.jobs, 2);
    EXPECT_DOUBLE_EQ(o.timeLimit, 1.5);
    EXPECT_TRUE(o.all);
    EXPECT_EQ(o.out, "here");
    EXPECT_EQ(o.sshLogins, (std::vector<std::string>{":", "box"}));
    EXPECT_EQ(o.sshLoginFiles, (std::vector<std::string>{"list"}));
}

TEST(RunsOptions, DefaultsComeFromTheProcessorsAndTheSeeds) {
    const Parsed plain = parseCommandLine(words("7 7 21 100"), 15);
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.runs, 15);
    EXPECT_EQ(plain.options.jobs, 15);
    EXPECT_TRUE(plain.options.seeds.empty());
    EXPECT_FALSE(plain.options.all);
    EXPECT_EQ(plain.options.timeLimit, 0);

    const Parsed seeded = parseCommandLine(words("--seeds 10-13 7 7 21 100"), 15);
    ASSERT_EQ(seeded.error, "");
    EXPECT_EQ(seeded.options.runs, 4);
    EXPECT_EQ(seeded.options.seeds, (std::vector<std::uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(parseCommandLine(words("--seeds 0,4294967295 7 7 21 100"), 15).options.seeds,
              (std::vector<std::uint32_t>{0, 4294967295u}));
}

TEST(RunsOptions, HelpAndVersionWinOverTheRest) {
    EXPECT_EQ(parseCommandLine(words("--help"), 4).action, Action::showHelp);
    EXPECT_EQ(parseCommandLine(words("1 -h"), 4).action, Action::showHelp);
    EXPECT_EQ(parseCommandLine(words("--version"), 4).action, Action::showVersion);
    EXPECT_NE(usageText().find("Usage: veldrim-runs [options] V B U NITER"), std::string::npos);
}

}  // namespace
}  // namespace veldrim::runs
