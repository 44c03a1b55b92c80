// The command veldrim-report as a user meets it: its command line, its exit
// statuses and where its lines go, and the sentence that says what a design is,
// on seeded runs of the whole program given on standard input.
#include "veldrim-report/report_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// What one call of the command leaves behind: its exit status and the whole text of both streams,
// kept apart so that a test can tell which stream a message went to.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in-process as main would be called: the program's name first, the arguments
// after it, a null pointer last. args is taken by value because argv points into its strings,
// which must be writable and live until the call returns.
Outcome commandOn(std::vector<std::string> args, const std::string& input) {
    // The name goes in before any pointer is taken: inserting at the front moves the strings, and
    // pointers into them taken earlier would be left dangling.
    args.insert(args.begin(), "veldrim-report");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    // Ends argv as the language does for main. The count passed below is args.size(), not
    // argv.size(), so this null is not counted as an argument.
    argv.push_back(nullptr);
    Feed in(input);
    Capture out;
    Capture err;
    const int status = runReportCommand(static_cast<int>(args.size()), argv.data(), in.stream(),
                                        out.stream(), err.stream());
    return {status, out.text(), err.text()};
}

// The output of a whole run for one line of answers. The seed is fixed at 3, and the figures the
// tests expect (a total Q of 1 for "5 3 9 40", say) hold for that seed only; changing it means
// working them out again.
std::string runOf(const std::string& answers) { return runSessionOn(answers + "\n\n", 3).out; }

// compare stops at the end of a shorter text, so a text shorter than start gives false and does
// not throw. An empty start matches any text, which is why callers that expect silence test for
// emptiness themselves.
bool startsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// One command line and what it must give. Both texts are prefixes, so a case can stop before the
// part of a message it does not fix, such as the reason after "cannot be opened: ".
struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    const char* out;  // standard output starts so ("" for nothing at all)
    const char* err;  // standard error starts so ("" for nothing at all)
};

TEST(ReportCommand, CommandLine) {
    // Every case runs with empty standard input. Help and version give 0, all others 2 with
    // nothing on standard output. The two seed cases sit on either side of what a seed may be:
    // "12x" starts as a number but does not end as one, and 4294967296 is one more than the
    // largest seed, 4294967295. The files named must not exist in the folder the tests run in.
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
        {"-- ends the options",
         {"--", "--blocks"},
         2,
         "",
         "veldrim-report: --blocks: cannot be opened: "},
        {"two forms bundled",
         {"-bj"},
         2,
         "",
         "veldrim-report: --blocks, --csv and --json each write"},
        {"an unknown short option in a bundle",
         {"-bx"},
         2,
         "",
         "veldrim-report: unknown option '-x'\nTry 'veldrim-report --help' for more.\n"},
        {"an ambiguous abbreviation",
         {"--pn", "x.png"},
         2,
         "",
         "veldrim-report: option '--pn' is ambiguous"},
        {"a long option without its value",
         {"--csv"},
         2,
         "",
         "veldrim-report: option '--csv' needs a value"},
        {"a value given to an option without one", {"--blocks=3"}, 2, "", "veldrim-report: "},
        {"--randomise without a field book",
         {"--randomise", "7"},
         2,
         "",
         "veldrim-report: --randomise goes with --csv fieldbook, --blocks or --json"},
        {"--randomise with the incidence",
         {"-r", "7", "--csv", "incidence"},
         2,
         "",
         "veldrim-report: --randomise goes with"},
        {"a seed that is not a number",
         {"-b", "--randomise", "12x"},
         2,
         "",
         "veldrim-report: --randomise takes a seed from 0 to 4294967295, not '12x'"},
        {"a seed past 32 bits",
         {"-b", "--randomise", "4294967296"},
         2,
         "",
         "veldrim-report: --randomise takes a seed"},
    };
    for (const CommandCase& c : cases) {
        const Outcome o = commandOn(c.args, "");
        EXPECT_EQ(o.status, c.status) << c.name;
        // An empty expectation means that nothing at all may be written. It needs its own branch,
        // since startsWith with an empty start would accept any output.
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
    // Compared whole, where the table above checks only the start of the line, so a wrong version
    // or anything after it fails here.
    EXPECT_EQ(o.out, "veldrim-report " + std::string(kVersion) + "\n");
}

// The exit status and where the verdict goes, for a report that holds, one that
// does not, and an input that is no run's output, in the summary and in a form.
TEST(ReportCommand, StatusAndVerdict) {
    const std::string run = runOf("5 3 9 40");
    std::string changed = run;
    // The last line ending in seven blanks and a 1 is the line of sums, whose last figure is the
    // total Q. Its digit, seven characters on, goes from 1 to 3 while the cells stay as they were.
    // With Q* = 0 the total is above the bound before and after, so only the printed total is at
    // odds with the cells.
    changed[changed.rfind("       1\n") + 7] = '3';
    // The cases of status 1 leave out and err empty because the loop builds their message itself;
    // for the others both are prefixes. The run cut to 60 bytes ends before its diss line but
    // still shows enough of the banner to count as a run, unlike "hello".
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
         "veldrim-report: standard input: not the output of a run: neither the program's banner "
         "nor a diss line\n"},
        {"a run that ended before its search",
         {},
         runOf("5 3 9 40").substr(0, 60),
         2,
         "",
         "veldrim-report: standard input: no report: no diss line, so the run ended before its "
         "search\n"},
    };
    for (Case& c : cases) {
        const Outcome o = commandOn(c.args, c.input);
        EXPECT_EQ(o.status, c.status) << c.name << ": " << o.err;
        // A verdict against the report is the summary's own result, so it goes to standard output;
        // when a form was asked for, it goes to standard error and standard output stays empty, so
        // that no form is made of a bad report.
        if (c.status == 1) {
            const bool summary = c.args.empty();
            const std::string& where = summary ? o.out : o.err;
            // On standard error the line carries the command's name, on standard output it does
            // not. The text stops before the line number, and the next check picks up after it.
            const std::string expected = std::string(summary ? "" : "veldrim-report: ") +
                                         "standard input: the report does not hold: line ";
            EXPECT_TRUE(startsWith(where, expected)) << c.name << ": " << where;
            EXPECT_NE(where.find(": the total Q is printed 3; the cells give 1\n"),
                      std::string::npos)
                << c.name << ": " << where;
            EXPECT_EQ(summary ? o.err : o.out, "") << c.name;
            continue;
        }
        // An empty out leaves standard output unchecked here, while an empty err on the next check
        // demands silence. The form written as blocks is checked by its count of lines further
        // down.
        EXPECT_TRUE(startsWith(o.out, c.out)) << c.name << ": " << o.out;
        EXPECT_TRUE(c.err.empty() ? o.err.empty() : startsWith(o.err, c.err))
            << c.name << ": " << o.err;
        // Two arguments with status 0 pick out the case "-b -" alone: the summary has no
        // arguments, and the picture case, also with two, ends with 2.
        if (c.status == 0 && c.args.size() == 2) {
            // Five rows in three blocks: three lines of rows.
            EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 3) << o.out;
        }
    }
}

// The command line as GNU getopt_long reads it: bundled short options, a value
// joined to its letter, abbreviations and "=": each gives what its long,
// separate form gives.
TEST(ReportCommand, OptionsInEveryGnuForm) {
    const std::string run = runOf("7 7 21 50");
    // In "-br42" the letter b takes no value, so r is read as a second option and the rest, 42, is
    // its value. "--rand" is enough to name --randomise. The last case also moves "-", standard
    // input, from the end to the front, which must make no difference.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> same;
    } cases[] = {
        {{"-cfieldbook"}, {"--csv", "fieldbook"}},
        {{"--csv=incidence"}, {"--csv", "incidence"}},
        {{"--bl"}, {"--blocks"}},
        {{"--js"}, {"--json"}},
        {{"-br42"}, {"--blocks", "--randomise", "42"}},
        {{"--js", "--rand=42", "-"}, {"-", "--json", "--randomise", "42"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        const Outcome got = commandOn(args, run);
        const Outcome want = commandOn(c.same, run);
        EXPECT_EQ(got.status, 0) << c.args[0] << ": " << got.err;
        EXPECT_EQ(got.out, want.out) << c.args[0];
        // Two empty outputs would be equal too, so the comparison above proves something only when
        // there is output.
        EXPECT_FALSE(got.out.empty()) << c.args[0];
    }
    // The same command line read twice in one process reads alike.
    EXPECT_EQ(commandOn({"--bl"}, run).out, commandOn({"--bl"}, run).out);
}

// A report whose lines are damaged does not hold: status 1, in the summary and
// in a form.
TEST(ReportCommand, ADamagedReportDoesNotHold) {
    std::string run = runOf("5 3 9 40");
    // The first empty line after the first "it=" closes the progress lines; two characters on, the
    // line of row 1 begins.
    const std::size_t rows = run.find("\n\n", run.find("it=")) + 2;
    const std::size_t second = run.find('\n', rows) + 1;
    // Takes out the line of row 2 with its line end, so the line of row 3 stands in its place. Of
    // 5 rows, row 3 has 2 later ones and row 2 has 3, hence the message expected below: 2
    // concurrences printed where 3 are due.
    run.erase(second, run.find('\n', second) + 1 - second);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--csv", "fieldbook"}}) {
        const Outcome o = commandOn(args, run);
        EXPECT_EQ(o.status, 1) << o.out << o.err;
        // The verdict is on standard output for the summary and on standard error for the form, as
        // in StatusAndVerdict.
        const std::string& verdict = args.empty() ? o.out : o.err;
        EXPECT_NE(verdict.find("the report does not hold: line "), std::string::npos) << verdict;
        EXPECT_NE(verdict.find("row 2 has 2 concurrences printed where its 3 later rows give 3"),
                  std::string::npos)
            << verdict;
    }
}

// The randomised field book of a seed: the same bytes on every platform (this
// suite runs under wine too), another plan for another seed, the seed recorded
// in every form, and the same design read back.
TEST(ReportCommand, RandomisedFieldBook) {
    const std::string run = runOf("7 7 21 50");
    const Outcome book = commandOn({"--csv", "fieldbook", "--randomise", "42"}, run);
    ASSERT_EQ(book.status, 0) << book.err;
    // Seven blocks of three plots, each plot numbered as 100 times its block plus its place in it:
    // block 2 has 201 to 203. The column field names the design's column a block came from, so
    // block 2 is column 6, and each of the 7 columns comes up once. Lines end in CRLF, and the
    // seed stands in every record.
    EXPECT_EQ(book.out,
              "block,plot,treatment,column,seed\r\n1,101,4,1,42\r\n1,102,7,1,42\r\n1,103,6,1,42\r\n"
              "2,201,2,6,42\r\n2,202,5,6,42\r\n2,203,6,6,42\r\n3,301,3,7,42\r\n3,302,1,7,42\r\n"
              "3,303,6,7,42\r\n4,401,7,2,42\r\n4,402,1,2,42\r\n4,403,2,2,42\r\n5,501,5,3,42\r\n"
              "5,502,4,3,42\r\n5,503,1,3,42\r\n6,601,5,5,42\r\n6,602,7,5,42\r\n6,603,3,5,42\r\n"
              "7,701,4,4,42\r\n7,702,2,4,42\r\n7,703,3,4,42\r\n");
    EXPECT_NE(commandOn({"--csv", "fieldbook", "--randomise", "43"}, run).out, book.out);
    EXPECT_EQ(commandOn({"--csv", "fieldbook", "--randomise", "42"}, run).out, book.out);

    // The blocks, read back as sets of treatments, are the design's columns.
    const Outcome blocks = commandOn({"--blocks", "--randomise", "42"}, run);
    const Outcome plain = commandOn({"--blocks"}, run);
    // rfind with position 0 looks at the start of the text only. The heading must be there, since
    // setsOf skips it and the last comparison of the two texts cuts it off.
    ASSERT_EQ(blocks.out.rfind("# randomised from seed 42: ", 0), 0U) << blocks.out;
    // Turns a text of blocks, one to a line, into sorted lists that compare equal whatever the
    // order of the blocks or of the treatments in them. A treatment listed twice stays twice, so a
    // repeated one would show.
    const auto setsOf = [](const std::string& text) {
        std::vector<std::vector<int>> sets;
        std::size_t at = text[0] == '#' ? text.find('\n') + 1 : 0;
        // Goes line by line and relies on each line ending in LF: without one, find gives npos and
        // end + 1 wraps round to 0.
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            std::vector<int> set;
            for (std::size_t p = at; p < end;) {
                std::size_t used = 0;
                // stoi skips the blanks before a number and counts them in used, so p lands just
                // after the number. In "4 7 6" the first step takes 1 character, the next two take
                // 2 each.
                set.push_back(std::stoi(text.substr(p, end - p), &used));
                p += used;
            }
            std::sort(set.begin(), set.end());
            sets.push_back(set);
            at = end + 1;
        }
        // Sorting within each block removed the order of plots; this removes the order of blocks.
        std::sort(sets.begin(), sets.end());
        return sets;
    };
    EXPECT_EQ(setsOf(blocks.out), setsOf(plain.out));
    // The heading is cut off first, as it alone would make the texts differ. What is left must
    // still differ, or the seed would have changed nothing.
    EXPECT_NE(blocks.out.substr(blocks.out.find('\n') + 1), plain.out);

    const Outcome json = commandOn({"--json", "--randomise", "42"}, run);
    // The first entry agrees with the first record of the CSV book above: block 1, plot 101,
    // treatment 4, column 1.
    EXPECT_NE(
        json.out.find("\"fieldBookSeed\": 42,\n  \"fieldBook\": [\n    {\"block\": 1, \"plot\": "
                      "101, \"treatment\": 4, \"column\": 1},"),
        std::string::npos)
        << json.out;
}

// A folder as veldrim-runs leaves it, and the same runs named one by one: one
// line per run, best first; the files that are no run's output passed over with
// one note; status 1 while a run does not hold, 0 once every run holds.
TEST(ReportCommand, ABatchAtOnce) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / "veldrim-report-batch-test";
    // A test that stops at a failed ASSERT does not reach its own clean-up, and files left from it
    // would be read as part of this batch.
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::string damaged = runOf("13 13 52 100");
    // The total Q of this run is 0 and is made to read 4, while the cells still give 0. Its row in
    // the table below shows 0, the figure of the cells and not the printed one.
    damaged[damaged.rfind("       0\n") + 7] = '4';
    // Three outputs of runs, one of them damaged, among four files that are none: two are empty,
    // one holds a message and one a table.
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"seed-1.txt", runOf("5 3 9 40")},
        {"seed-1.err", ""},
        {"seed-2.txt", runOf("7 7 21 50")},
        {"seed-2.err", "veldrim-runs: start 1\n"},
        {"seed-3.txt", damaged},
        {"summary.tsv", "seed\thost\tend\n2\tlocal\tbound\n"},
        {"parallel.log", ""},
    };
    // The stream is a temporary, so each file is flushed and closed before the command opens it.
    // Binary mode keeps the LF line ends as they are on every platform.
    for (const auto& f : files) std::ofstream(folder / f.name, std::ios::binary) << f.text;
    const std::string dir = folder.string();
    const Outcome o = commandOn({dir}, "");
    EXPECT_EQ(o.status, 1) << o.err;
    // The separator is a wide character on Windows, hence the cast before it can go into a plain
    // string.
    const auto sep = std::string(1, static_cast<char>(fs::path::preferred_separator));
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < o.out.size(); at = o.out.find('\n', at) + 1) {
        lines.push_back(o.out.substr(at, o.out.find('\n', at) - at));
    }
    ASSERT_EQ(lines.size(), 4U) << o.out;
    EXPECT_EQ(lines[0].rfind("run ", 0), 0U) << lines[0];
    // Best first: this run's Q is at its bound, the next one's is 1 above.
    EXPECT_NE(lines[1].find("seed-2.txt   7    7    21        0        0  holds; a BIBD, (v, b, "
                            "r, k, lambda) = (7, 7, 3, 3, 1)"),
              std::string::npos)
        << o.out;
    EXPECT_NE(lines[2].find("seed-1.txt   5    3     9        1        0  holds; misses the "
                            "bound by 1"),
              std::string::npos)
        << o.out;
    // Q is at the bound here too, yet a run that does not hold comes after every run that does.
    EXPECT_NE(lines[3].find("seed-3.txt  13   13    52        0        0  does not hold: line "),
              std::string::npos)
        << o.out;
    // The files passed over are listed in order of name, though a folder may be read in any order.
    // They do not count towards the status, which is 1 here because of seed-3 alone.
    EXPECT_EQ(o.err, "veldrim-report: passed over, not the output of a run: " + dir + sep +
                         "parallel.log, " + dir + sep + "seed-1.err, " + dir + sep +
                         "seed-2.err, " + dir + sep + "summary.tsv\n");
    // The runs that hold, named one by one: status 0, the same order.
    const Outcome held =
        commandOn({(folder / "seed-1.txt").string(), (folder / "seed-2.txt").string()}, "");
    EXPECT_EQ(held.status, 0) << held.err;
    // The files were named with seed-1 first, so the order of the output comes from ranking them
    // and not from the command line.
    EXPECT_LT(held.out.find("seed-2.txt"), held.out.find("seed-1.txt")) << held.out;
    // A form is made of one run, not of a folder.
    EXPECT_EQ(commandOn({"--blocks", dir}, "").status, 2);
    fs::remove_all(folder);
}

#if !defined(_WIN32)
// gnuplot missing, and a gnuplot that fails: each said as such, its messages
// passed on under the command's name, and no file left behind. A stand-in for
// gnuplot, a shell script first on the path, fails as told.
TEST(ReportCommand, PictureWithoutAWorkingGnuplot) {
    namespace fs = std::filesystem;
    const fs::path tools = fs::temp_directory_path() / "veldrim-report-fake-gnuplot";
    fs::remove_all(tools);
    fs::create_directories(tools / "broken");
    // Left empty: with this folder as the whole path, no gnuplot can be found.
    fs::create_directories(tools / "none");
    std::ofstream(tools / "broken" / "gnuplot") << "#!/bin/sh\ncat >/dev/null\n"
                                                   "echo 'line 3: no such terminal' >&2\nexit 1\n";
    fs::permissions(tools / "broken" / "gnuplot", fs::perms::owner_all);
    const std::string run = runOf("5 3 9 40");
    const std::string png = (tools / "design.png").string();
    const char* path = std::getenv("PATH");
    // Copied at once, because the pointer from getenv need not stay good after setenv changes the
    // variable.
    const std::string saved = path != nullptr ? path : "";
    // gnuplotSays is null where no gnuplot ever starts and so has nothing to say.
    const struct {
        const char* dir;
        const char* says;
        const char* gnuplotSays;
    } cases[] = {
        {"none", ": gnuplot is not installed (Debian: gnuplot-nox)\n", nullptr},
        {"broken", ": gnuplot did not draw the picture\n",
         "veldrim-report: gnuplot: line 3: no such terminal\n"},
    };
    for (const auto& c : cases) {
        // The path is this one folder and nothing else, so a gnuplot installed on the machine
        // cannot be picked up.
        setenv("PATH", (tools / c.dir).string().c_str(), 1);
        const Outcome o = commandOn({"--png", png, "--png-table", png + ".txt"}, run);
        // Put back before any check, so that neither the later tests nor the next case run with
        // the narrowed path.
        setenv("PATH", saved.c_str(), 1);
        EXPECT_EQ(o.status, 2) << c.dir;
        EXPECT_NE(o.err.find("veldrim-report: " + png + ".txt" + c.says), std::string::npos)
            << c.dir << ": " << o.err;
        // False when there is no message to look for or when it is found. The test for null comes
        // first, so find is never given a null pointer.
        EXPECT_EQ(c.gnuplotSays != nullptr && o.err.find(c.gnuplotSays) == std::string::npos, false)
            << c.dir << ": " << o.err;
        // Both files are asked for, so both must be absent after a failure, the table as well as
        // the picture.
        EXPECT_FALSE(fs::exists(png)) << c.dir;
        EXPECT_FALSE(fs::exists(png + ".txt")) << c.dir;
    }
    fs::remove_all(tools);
}
#endif

// The sentence that says what the design is, and the lines above it.
TEST(ReportCommand, WhatTheDesignIs) {
    // The figures of a case must agree with one another. For "4 6 14 50" the rows hold 2 times 3
    // and 2 times 4 ones, the columns 4 times 2 and 2 times 3, 14 both ways. A column of 2 gives 1
    // pair of rows and a column of 3 gives 3, so 4 + 6 = 10 concurrences, which is 2 pairs at 1
    // and 4 pairs at 2. The last two cases are the extremes: no ones at all, and a single column
    // with the singular wording.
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
          "Q             1, the bound Q* = 0\n",
          "It misses the bound by 1: at the bound, which a matrix of these answers need not "
          "reach, every\nconcurrence would be 0 or 1 (9 pairs at 1)."}},
        {"25 50 200 30",
         {"concurrences  0 to 2: 0 in 15 pairs, 1 in 270 pairs, 2 in 15 pairs\n",
          "It misses the bound by 15: at the bound, which a matrix of these answers need not "
          "reach, every\nconcurrence would be 1. It is not a balanced incomplete block design.\n"}},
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
        // Stops at the first run that does not give a summary, as looking for its lines would only
        // repeat the failure.
        ASSERT_EQ(o.status, 0) << c.answers << ": " << o.err;
        for (const char* line : c.says) {
            EXPECT_NE(o.out.find(line), std::string::npos) << c.answers << ": " << line << "\n"
                                                           << o.out;
        }
        // At most 100 characters a line.
        std::size_t at = 0;
        while (at < o.out.size()) {
            // end is the place of the LF, so the length checked leaves the line end out. The
            // summary's last line must end in LF as well, or the length would be taken up to npos.
            const std::size_t end = o.out.find('\n', at);
            EXPECT_LE(end - at, 100U) << c.answers << ": " << o.out.substr(at, end - at);
            at = end + 1;
        }
    }
}

}  // namespace
}  // namespace veldrim::report
