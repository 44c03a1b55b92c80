/*
 * Tests how the command line of veldrim-runs is read and how the logins of machines become
 * commands. A line is cut at spaces by words and given to parseCommandLine with a processor count,
 * and the Parsed that comes back is checked for its action, its error and its options, where an
 * empty error means the line was accepted. Two tests compare usageText with files under
 * VELDRIM_SOURCE_DIR, so they need the source tree at run time. The login tests go past the
 * command line and call parseLogins and parseLoginFile directly, then check what parallelForm and
 * loginCommand build from a Login.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "console/text_lines.hpp"
#include "veldrim-runs/logins.hpp"
#include "veldrim-runs/options.hpp"

namespace veldrim::runs {
namespace {

// Splits at single spaces with no notion of quotes, so an argument that itself holds a space can't
// be written in these tables. Logins such as "ssh -p 22 box" are therefore tested through
// parseLogins instead.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    for (const auto word : linesOf(line, " ")) out.emplace_back(word);
    return out;
}

// One row of the refusal table. An empty message marks a row that is expected to end in help
// instead of an error.
struct RefusedCase {
    const char* name;
    const char* line;
    const char* message;  // a part of the message, which names the argument and its range
};

TEST(RunsOptions, RefusesEachBadCommandLineWithWhatWasWrong) {
    // Operands stand in the order V, B, U, NITER. Many rows sit just past a limit: 25*30 is 750,
    // so a U of 751 is one too many; 2147483648 is one above the largest signed 32-bit number, and
    // 4294967296 one above the largest unsigned one.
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
        {"runs negative", "-n -3 25 30 150 5",
         "-n must be a whole number from 1 to 100000, not '-3'"},
        {"runs against seeds", "-n 3 --seeds 1,2 25 30 150 5", "-n 3 does not match the 2 seeds"},
        {"jobs not a number", "--jobs many 25 30 150 5", "--jobs must be a whole number from 1"},
        {"jobs by an abbreviation", "--jo=0 25 30 150 5", "--jobs must be a whole number from 1"},
        {"time zero", "-t 0 25 30 150 5", "-t must be a number of seconds above 0"},
        {"time a word", "--time=soon 25 30 150 5", "not 'soon'"},
        {"option without its value", "25 30 150 5 -o", "option -o needs a value"},
        {"long option without its value", "25 30 150 5 --out", "option --out needs a value"},
        {"empty folder name", "--out= 25 30 150 5", "--out needs a folder name"},
        {"unknown option", "--fast 25 30 150 5", "unknown option --fast"},
        {"unknown short option", "-x 25 30 150 5", "unknown option -x"},
        {"unknown short option in a bundle", "-hx 25 30 150 5", ""},  // -h comes first: help
        {"ambiguous abbreviation", "--ssh box 25 30 150 5",
         "option --ssh is ambiguous: --sshlogin, --sshloginfile"},
        {"value given to a flag", "--all=yes 25 30 150 5", "option --all takes no value"},
        {"an empty login", "-S , 25 30 150 5", "--sshlogin: an empty login"},
        {"a login list ending in a comma", "-S a,b, 25 30 150 5", "--sshlogin: an empty login"},
        {"a count of nothing", "-S 0/box 25 30 150 5", "the count before / must be from 1"},
        {"a host group", "-S @group/box 25 30 150 5", "host groups are not taken"},
        {"a login with a semicolon", "-S box;touch 25 30 150 5", "holds a quote, a shell"},
        {"a login with a command", "-S $(touch) 25 30 150 5", "holds a quote, a shell"},
    };
    for (const auto& c : cases) {
        const Parsed p = parseCommandLine(words(c.line), 8);
        // This has to come before the search below: an empty string is found in any message, so
        // such a row would pass without testing anything.
        if (std::string(c.message).empty()) {
            EXPECT_EQ(p.action, Action::showHelp) << c.name;
            continue;
        }
        // Matching a part lets a row pin only the words that matter to it. A line wrongly accepted
        // fails too, since an empty error contains none of the messages.
        EXPECT_NE(p.error.find(c.message), std::string::npos)
            << c.name << ": '" << c.line << "' gave the message '" << p.error << "'";
    }
}

TEST(RunsOptions, ReadsEveryOptionInEachForm) {
    // Mixes the ways to give a value: attached (-n3), after an equals sign, and as the next word.
    // --sshloginf is long enough to mean --sshloginfile alone, while --ssh would be ambiguous. The
    // final -7 must be read as NITER and not as an option.
    const Parsed p = parseCommandLine(
        words("-n3 --jobs=2 -t 1.5 --all -o here -S : --sshlogin=4/box,alice@far --sshloginf list "
              "25 30 150 -7"),
        8);
    // Stops here on a refusal, because the options checked below mean nothing then.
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
    // -S and --sshlogin add to one list in the order given: one login from the first, two from the
    // comma list of the second. The check must be fatal, as the lines below index the list.
    ASSERT_EQ(o.logins.size(), 3u);
    EXPECT_EQ(o.logins[0].text, ":");
    EXPECT_EQ(o.logins[1].text, "box");
    // The count before the slash is taken off the text and kept in most; a login without a count
    // has 0 there.
    EXPECT_EQ(o.logins[1].most, 4);
    EXPECT_EQ(o.logins[2].text, "alice@far");
    EXPECT_EQ(o.logins[2].most, 0);
    EXPECT_EQ(o.sshLoginFiles, (std::vector<std::string>{"list"}));
}

TEST(RunsOptions, ReadsAsGetoptLongDoesAndAgainAndAgain) {
    const struct {
        const char* name;
        const char* line;
        std::int32_t runs, jobs, niter;
        const char* out;
    } cases[] = {
        {"bundled flag and value", "--all -n4 -j2 7 7 21 -5", 4, 2, -5, ""},
        {"abbreviated long names", "--ru 4 --jo 3 --ou x 7 7 21 9", 4, 3, 9, "x"},
        {"options after the operands", "7 7 21 9 -n 5 -o y", 5, 0, 9, "y"},
        {"a negative value of an option's own", "-o -7 7 7 21 -8", 8, 0, -8, "-7"},
        {"operands after --", "-n 2 -- 7 7 21 -3", 2, 0, -3, ""},
        {"a folder named like an option after --out=", "--out=-n 7 7 21 1", 8, 0, 1, "-n"},
    };
    // Twice over: every call reads its own line afresh, whatever the last one left.
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
            // The 8 is the expected runs of the rows that give no -n. In the row "-o -7 7 7 21 -8"
            // the first -7 belongs to -o, though it looks like an option or a number.
            const Parsed p = parseCommandLine(words(c.line), 8);
            ASSERT_EQ(p.error, "") << c.name;
            EXPECT_EQ(p.options.runs, c.runs) << c.name;
            EXPECT_EQ(p.options.jobs, c.jobs) << c.name;
            EXPECT_EQ(p.options.Niter, c.niter) << c.name;
            EXPECT_EQ(p.options.out, c.out) << c.name;
            // V is 7 in each row, so an option's value mistaken for an operand, or an operand
            // swallowed by an option, shows here as a shifted V.
            EXPECT_EQ(p.options.v, 7) << c.name;
        }
    }
}

TEST(RunsOptions, TakesEveryAnswerTheDataModelTakes) {
    const struct {
        const char* line;
        std::int32_t v, b, u;
    } cases[] = {
        {"2 1 0 5", 2, 1, 0},
        {"75 100 7500 5", 75, 100, 7500},
        {"7 7 0 5", 7, 7, 0},
        {"+7 +7 +21 +5", 7, 7, 21},
    };
    // The rows hold the ends of the accepted ranges: the smallest V and B with no ones, the
    // largest design with all 75*100 = 7500 cells one, and numbers with a leading plus.
    for (const auto& c : cases) {
        const Parsed p = parseCommandLine(words(c.line), 8);
        ASSERT_EQ(p.error, "") << c.line;
        EXPECT_EQ(p.options.v, c.v) << c.line;
        EXPECT_EQ(p.options.b, c.b) << c.line;
        EXPECT_EQ(p.options.u, c.u) << c.line;
    }
}

TEST(RunsOptions, DefaultsComeFromTheProcessorsAndTheSeeds) {
    const Parsed plain = parseCommandLine(words("7 7 21 100"), 15);
    ASSERT_EQ(plain.error, "");
    EXPECT_EQ(plain.options.runs, 15);
    // 0 stands for no --jobs given; it can't be confused with a user's value, since --jobs 0 is
    // refused.
    EXPECT_EQ(plain.options.jobs, 0);
    EXPECT_TRUE(plain.options.logins.empty());
    EXPECT_TRUE(plain.options.seeds.empty());
    EXPECT_FALSE(plain.options.all);
    EXPECT_EQ(plain.options.timeLimit, 0);
    // A second processor count shows that the default follows the argument and is no constant.
    EXPECT_EQ(parseCommandLine(words("7 7 21 100"), 2).options.runs, 2);

    // A seed range includes both ends, so 10-13 gives 13-10+1 = 4 seeds, and their number replaces
    // the 15 as the number of runs.
    const Parsed seeded = parseCommandLine(words("--seeds 10-13 7 7 21 100"), 15);
    ASSERT_EQ(seeded.error, "");
    EXPECT_EQ(seeded.options.runs, 4);
    EXPECT_EQ(seeded.options.seeds, (std::vector<std::uint32_t>{10, 11, 12, 13}));
    // The two ends of the unsigned 32-bit range are both valid seeds.
    EXPECT_EQ(parseCommandLine(words("--seeds 0,4294967295 7 7 21 100"), 15).options.seeds,
              (std::vector<std::uint32_t>{0, 4294967295u}));
}

TEST(RunsOptions, HelpAndVersionWinOverTheRest) {
    EXPECT_EQ(parseCommandLine(words("--help"), 4).action, Action::showHelp);
    // Help wins even after an operand that is out of range and with the other three missing, so
    // operands can't be judged before the options are read.
    EXPECT_EQ(parseCommandLine(words("1 -h"), 4).action, Action::showHelp);
    EXPECT_EQ(parseCommandLine(words("--he"), 4).action, Action::showHelp);
    EXPECT_EQ(parseCommandLine(words("--version"), 4).action, Action::showVersion);
    EXPECT_EQ(parseCommandLine(words("--v"), 4).action, Action::showVersion);
}

// The help as a user reads it, whole: a change of any word shows here.
TEST(RunsOptions, HelpTextIsTheOneWritten) {
    std::ifstream in(VELDRIM_SOURCE_DIR "/tests/data/runs_help.txt", std::ios::binary);
    ASSERT_TRUE(in) << "tests/data/runs_help.txt";
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string expected((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const std::string help = usageText();
    const auto wanted = linesOf(expected);
    const auto shown = linesOf(help);
    // Runs to the longer of the two, so a line missing or added at the end is compared with
    // "(none)" instead of being passed over.
    for (std::size_t i = 0; i < std::max(wanted.size(), shown.size()); ++i) {
        const std::string_view w = i < wanted.size() ? wanted[i] : "(none)";
        const std::string_view s = i < shown.size() ? shown[i] : "(none)";
        // Fatal at the first difference, since one inserted line would make the lines after it
        // differ as well.
        ASSERT_EQ(s, w) << "line " << i + 1 << " of --help";
    }
    // The size is in bytes, so a character outside ASCII counts more than once towards the 88.
    for (const auto line : shown) EXPECT_LE(line.size(), 88u) << line;
}

// Every option in --help is in the manual, and the manual names no other.
TEST(RunsOptions, TheManualNamesTheOptionsOfTheHelp) {
    std::ifstream in(VELDRIM_SOURCE_DIR "/doc/veldrim-runs.1", std::ios::binary);
    ASSERT_TRUE(in) << "doc/veldrim-runs.1";
    const std::string manual((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    // A name ends at the first character that is no small letter. An option with a hyphen inside
    // would be compared only up to that hyphen.
    const std::regex helpName("--([a-z]+)");
    // The manual's source writes each hyphen of an option as a backslash and a hyphen; a name
    // written there with plain hyphens is not found.
    const std::regex manualName(R"(\\-\\-([a-z]+))");
    std::set<std::string> inHelp, inManual;
    // The help needs a name of its own: the regex iterators point into this string and would
    // dangle on a temporary.
    const std::string help = usageText();
    for (std::sregex_iterator m(help.begin(), help.end(), helpName), end; m != end; ++m)
        inHelp.insert((*m)[1]);
    for (std::sregex_iterator m(manual.begin(), manual.end(), manualName), end; m != end; ++m)
        inManual.insert((*m)[1]);
    EXPECT_EQ(inHelp, inManual);
}

TEST(RunsLogins, GivesGnuParallelTheCountOfEachMachine) {
    const struct {
        const char* login;
        std::int32_t jobs;
        const char* form;
    } cases[] = {
        {":", 0, "6/:"},
        {"2/:", 0, "2/:"},
        {":", 3, "3/:"},
        {"2/:", 3, "2/:"},
        {"8/:", 3, "3/:"},
        {"box", 0, "box"},
        {"box", 4, "4/box"},
        {"5/box", 0, "5/box"},
        {"5/box", 2, "2/box"},
        {"ssh -p 22 box", 0, "ssh -p 22 box"},
        {"//usr/bin/ssh box", 0, "//usr/bin/ssh box"},
    };
    // With both a count of its own and a -j, a login gets the smaller: 8/: with 3 gives 3/:, but
    // 2/: stays. With one of them, it gets that one. With neither, this machine gets the 6
    // processors, while another machine is passed on without a count.
    for (const auto& c : cases) {
        std::vector<Login> logins;
        std::string error;
        ASSERT_TRUE(parseLogins(c.login, logins, error)) << c.login << ": " << error;
        // A login with spaces must remain one login, and the slashes of //usr/bin/ssh must not be
        // read as a count.
        ASSERT_EQ(logins.size(), 1u) << c.login;
        EXPECT_EQ(parallelForm(logins[0], c.jobs, 6), c.form) << c.login << " -j " << c.jobs;
    }
}

TEST(RunsLogins, ReachesAMachineWithWordsOfTheLoginAlone) {
    const std::string stop = "sh -c 'kill' veldrim-runs-stop INT 7 5";
    // The command to run stays one argument, spaces and quotes included, and plain ssh is used
    // when no other program is named.
    EXPECT_EQ(loginCommand({"box", 0}, "", stop), (std::vector<std::string>{"ssh", "box", stop}));
    // The ssh command is split at spaces too, so a path with a space falls apart into two words.
    // The login's count of 2 leaves no trace.
    EXPECT_EQ(loginCommand({"alice@box", 2}, "/opt/my ssh -F cfg", stop),
              (std::vector<std::string>{"/opt/my", "ssh", "-F", "cfg", "alice@box", stop}));
    // A login of several words brings its own ssh command, so "other" is ignored, and the double
    // space makes no empty argument.
    EXPECT_EQ(loginCommand({"ssh -p 2222  box", 0}, "other", stop),
              (std::vector<std::string>{"ssh", "-p", "2222", "box", stop}));
    std::vector<Login> logins;
    std::string error;
    // The comment and the blank line yield no login, and a comma separates logins within a line,
    // which makes three.
    ASSERT_TRUE(parseLoginFile("# ours\n\n2/box\nssh -p 2222 far,:\n", logins, error)) << error;
    ASSERT_EQ(logins.size(), 3u);
    EXPECT_EQ(logins[0].text, "box");
    EXPECT_EQ(logins[1].text, "ssh -p 2222 far");
    EXPECT_TRUE(isThisMachine(logins[2]));
    EXPECT_FALSE(parseLoginFile("box\n`reboot`\n", logins, error));
    EXPECT_NE(error.find("line 2: "), std::string::npos) << error;
}

}  // namespace
}  // namespace veldrim::runs
