// The command veldrim-report as a user meets it: its command line, its exit
// statuses and where its lines go, and the sentence that says what a design is,
// on seeded runs of the whole program given on standard input.
#include "veldrim-report/report_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "design/version.hpp"
#include "support/capture.hpp"
#include "support/session.hpp"

namespace veldrim::report {
namespace {

using veldrim::testing::Capture;
using veldrim::testing::Feed;
using veldrim::testing::runSessionOn;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome commandOn(std::vector<std::string> args, const std::string& input) {
    args.insert(args.begin(), "veldrim-report");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Feed in(input);
    Capture out;
    Capture err;
    const int status = runReportCommand(static_cast<int>(args.size()), argv.data(), in.stream(),
                                        out.stream(), err.stream());
    return {status, out.text(), err.text()};
}

std::string runOf(const std::string& answers) { return runSessionOn(answers + "\n\n", 3).out; }

bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;  // standard output starts so ("" for nothing at all)
    const char* err;  // standard error starts so ("" for nothing at all)
};

TEST(ReportCommand, CommandLine) {
    const CommandCase cases[] = {
        {"help", {"--help"}, 0, "Usage: veldrim-report [options] [FILE...]\n", ""},
        {"short help", {"-h"}, 0, "Usage: veldrim-report [options] [FILE...]\n", ""},
        {"version", {"--version"}, 0, "veldrim-report ", ""},
        {"an unknown option",
         {"--frob"},
         2,
         "",
         "veldrim-report: unknown option '--frob'\nTry 'veldrim-report --help' for more.\n"},
        {"an unknown CSV form",
         {"--csv", "table"},
         2,
         "",
         "veldrim-report: --csv takes fieldbook, incidence or concurrence, not 'table'\n"},
        {"an option without its value", {"-p"}, 2, "", "veldrim-report: option '-p' needs a value"},
        {"two forms",
         {"--blocks", "--json"},
         2,
         "",
         "veldrim-report: --blocks, --csv and --json each write standard output"},
        {"a table without its picture",
         {"--png-table", "t.txt"},
         2,
         "",
         "veldrim-report: --png-table goes with --png"},
        {"a form of two files",
         {"--csv=fieldbook", "a.txt", "b.txt"},
         2,
         "",
         "veldrim-report: a form or a picture is made of one FILE, and 2 are given"},
        {"a file that is not there",
         {"no-such-run.txt"},
         2,
         "",
         "veldrim-report: no-such-run.txt: cannot be opened: "},
    };
    for (const CommandCase& c : cases) {
        const Outcome o = commandOn(c.args, "");
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_TRUE(std::string(c.out).empty() ? o.out.empty() : startsWith(o.out, c.out))
            << c.name << ": " << o.out;
        EXPECT_TRUE(std::string(c.err).empty() ? o.err.empty() : startsWith(o.err, c.err))
            << c.name << ": " << o.err;
    }
}

// --version prints the project's one version, exactly.
TEST(ReportCommand, Version) {
    const Outcome o = commandOn({"--version"}, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "veldrim-report " + std::string(kVersion) + "\n");
}

// The exit status and where the verdict goes, for a report that holds, one that
// does not, and an input that is no run's output, in the summary and in a form.
TEST(ReportCommand, StatusAndVerdict) {
    const std::string run = runOf("5 3 9 40");
    std::string changed = run;
    changed[changed.rfind("       1\n") + 7] = '3';
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"holds", {}, run, 0, "standard input: the report holds: every figure of lines", ""},
        {"holds, as blocks", {"-b", "-"}, run, 0, "", ""},
        {"does not hold", {}, changed, 1, "", ""},
        {"does not hold, in a form", {"--csv", "incidence"}, changed, 1, "", ""},
        {"a picture that cannot be written",
         {"--png", "no-such-folder/design.png"},
         run,
         2,
         "standard input: the report holds",
         "veldrim-report: no-such-folder/design.png: cannot be written: "},
        {"no run at all",
         {},
         "hello\n",
         2,
         "",
         "veldrim-report: standard input: no report: no diss line, so the run ended before its "
         "search\n"},
    };
    for (Case& c : cases) {
        const Outcome o = commandOn(c.args, c.input);
        EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
        if (c.status == 1) {
            const bool summary = c.args.empty();
            const std::string& where = summary ? o.out : o.err;
            const std::string expected = std::string(summary ? "" : "veldrim-report: ") +
                                         "standard input: the report does not hold: line ";
            EXPECT_TRUE(startsWith(where, expected)) << c.name << ": " << where;
            EXPECT_NE(where.find(": the total Q is printed 3; the cells give 1\n"),
                      std::string::npos)
                << c.name << ": " << where;
            EXPECT_EQ(summary ? o.err : o.out, "") << c.name;
            continue;
        }
        EXPECT_TRUE(startsWith(o.out, c.out)) << c.name << ": " << o.out;
        EXPECT_TRUE(c.err.empty() ? o.err.empty() : startsWith(o.err, c.err))
            << c.name << ": " << o.err;
        if (c.status == 0 && c.args.size() == 2) {
            // Five rows in three blocks: three lines of rows.
            EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 3) << o.out;
        }
    }
}

// The sentence that says what the design is, and the lines above it.
TEST(ReportCommand, WhatTheDesignIs) {
    const struct {
        const char* answers;
        std::vector<const char*> says;  // lines of the summary, each found whole
    } cases[] = {
        {"7 7 21 50",
         {"replications  3 in every row\n", "block sizes   3 in every column\n",
          "concurrences  1 in all 21 pairs of rows\n", "Q             0, the bound Q* = 0\n",
          "It is a balanced incomplete block design, (v, b, r, k, lambda) = (7, 7, 3, 3, 1)"}},
        {"4 6 14 50",
         {"replications  3 to 4: 3 in 2 rows, 4 in 2 rows\n",
          "block sizes   2 to 3: 2 in 4 columns, 3 in 2 columns\n",
          "concurrences  1 to 2: 1 in 2 pairs, 2 in 4 pairs\n",
          "It meets the bound but is not a balanced incomplete block design: its replications "
          "differ; its block\nsizes differ; its concurrences differ.\n"}},
        {"5 3 9 40",
         {"concurrences  0 to 2: 0 in 2 pairs, 1 in 7 pairs, 2 in 1 pair\n",
          "Q             1, the bound Q* = 0\n", "It misses the bound by 1:"}},
        {"6 4 0 5",
         {"replications  0 in every row\n",
          "It meets the bound but is not a balanced incomplete block design: its blocks hold "
          "fewer than two\nrows.\n"}},
        {"2 1 2 3",
         {"design        v = 2 rows, b = 1 column, u = 2 ones\n",
          "block sizes   2 in the one column\n", "concurrences  1 in the one pair of rows\n",
          "every block holds every row."}},
    };
    for (const auto& c : cases) {
        const Outcome o = commandOn({}, runOf(c.answers));
        ASSERT_EQ(o.status, 0) << c.answers << ": " << o.err;
        for (const char* line : c.says) {
            EXPECT_NE(o.out.find(line), std::string::npos) << c.answers << ": " << line << "\n"
                                                           << o.out;
        }
        // At most 100 characters a line.
        std::size_t at = 0;
        while (at < o.out.size()) {
            const std::size_t end = o.out.find('\n', at);
            EXPECT_LE(end - at, 100U) << c.answers << ": " << o.out.substr(at, end - at);
            at = end + 1;
        }
    }
}

}  // namespace
}  // namespace veldrim::report
