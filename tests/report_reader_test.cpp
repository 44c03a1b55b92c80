// The report's reader and check on real runs of the whole program (made
// in-process with a fixed seed), on those runs damaged one figure or one line at a
// time, and on inputs that are no run's whole output.
#include "veldrim-report/report_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/report.hpp"
#include "console/text_lines.hpp"
#include "support/capture.hpp"
#include "support/first_difference.hpp"
#include "support/session.hpp"
#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/report_check.hpp"

namespace veldrim::report {
namespace {

using veldrim::testing::Capture;
using veldrim::testing::Feed;
using veldrim::testing::firstDifferentLine;
using veldrim::testing::runSessionOn;

struct Reading {
    ReadResult read;
    CheckVerdict verdict;  // set when the report was read whole
};

// The report and figures of the last reading, in static storage for their size.
SavedReport saved;
DesignFigures figures;

Reading readText(const std::string& text) {
    Reading r{};
    Feed in(text);
    readReport(in.stream(), saved, r.read);
    if (r.read.outcome == ReadOutcome::whole) {
        computeFigures(saved.cells, saved.v, saved.b, saved.u, figures);
        checkReport(saved, figures, r.verdict);
    }
    return r;
}

// The whole output of a seeded run.
std::string runOf(const std::string& answers, std::uint32_t seed) {
    const auto run = runSessionOn(answers + "\n\n", seed);
    EXPECT_EQ(run.status, 0) << answers;
    return run.out;
}

// The lines of a run's output (which ends each one with LF), each with its line
// end, so that joined gives the text back.
std::vector<std::string> linesWithEnds(const std::string& text) {
    std::vector<std::string> lines;
    for (const auto line : veldrim::linesOf(text)) lines.emplace_back(std::string(line) + '\n');
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

// The report in a run's output: from the empty line that opens it to the empty
// line that ends it.
std::string reportTextOf(const std::string& out) {
    const std::size_t start = out.find("\n\n", out.rfind("diss(")) + 1;
    std::size_t end = out.rfind("Press any key to exit");
    if (out.compare(end - 10, 10, " OPTIMAL\n\n") == 0) end -= 10;
    return out.substr(start, end - start);
}

// The report as printReport writes it, from the last reading's cells.
std::string reprinted() {
    Capture out;
    printReport(out.stream(), saved.cells, saved.v, saved.b);
    return out.text();
}

// Real runs at the border shapes: one and 100 columns and the lane widths
// between (16 and 17), two and 75 rows, no ones and every cell a one, a run that
// meets the bound and one that cannot. Each report holds, is read as the run
// printed it, and " OPTIMAL" stands where Q meets Q*.
TEST(ReportReader, RealRunsAtBorderShapesHold) {
    const char* const answers[] = {
        "5 1 3 20",      "9 16 48 30", "9 17 51 30", "10 100 500 5", "2 9 12 10",
        "75 100 3750 3", "75 3 150 5", "6 4 0 5",    "6 4 24 5",     "75 100 7500 2",
        "13 13 52 100",  "5 3 9 40",   "4 6 14 50",  "2 1 2 3",
    };
    for (const char* a : answers) {
        const std::string out = runOf(a, 3);
        const Reading r = readText(out);
        ASSERT_EQ(r.read.outcome, ReadOutcome::whole) << a << ": " << r.read.message;
        EXPECT_TRUE(r.verdict.holds)
            << a << ": line " << r.verdict.line << ": " << r.verdict.message;
        EXPECT_EQ(firstDifferentLine(reprinted(), reportTextOf(out)), "") << a;
        const bool optimal = out.find(" OPTIMAL\n") != std::string::npos;
        EXPECT_EQ(optimal, figures.Q == figures.bound.qStar) << a;
        EXPECT_EQ(saved.optimalLine != 0, optimal) << a;
    }
}

struct Damage {
    const char* name;
    const char* answers;  // the run, seed 3
    // Changes the run's lines; rows[k] is the index of row k's line, sums the
    // column sums', optimal the " OPTIMAL" line's (or -1), end the exit prompt's,
    // diss the diss line's.
    void (*apply)(std::vector<std::string>& lines, const std::vector<std::int32_t>& rows,
                  std::int32_t sums, std::int32_t optimal, std::int32_t end, std::int32_t diss);
    ReadOutcome outcome;  // damaged: the reader names it; whole: the check does
    std::int32_t lineOf;  // which line the verdict names: 0 row 2's, 1 the last row's,
                          // 2 the sums', 3 the OPTIMAL line's or the prompt's, 4 the
                          // diss line's, 5 row 1's moved a line up, 6 the row's before
                          // the last
    const char* says;     // the verdict's message starts so
};

std::int64_t numberOf(std::int32_t which, const std::vector<std::int32_t>& rows, std::int32_t sums,
                      std::int32_t optimal, std::int32_t end, std::int32_t diss) {
    switch (which) {
        case 0:
            return rows[1] + 1;
        case 1:
            return rows.back() + 1;
        case 2:
            return sums + 1;
        case 3:
            return (optimal >= 0 ? optimal : end) + 1;
        case 5:
            return rows[0];
        case 6:
            return rows[rows.size() - 2] + 1;
        default:
            return diss + 1;
    }
}

// Each damage of one figure or one line is caught, and the verdict names its line.
TEST(ReportReader, EachDamageIsNamedByItsLine) {
    using Lines = std::vector<std::string>;
    using Rows = std::vector<std::int32_t>;
    const Damage damages[] = {
        {"a flipped cell", "13 13 52 100",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             char& c = l[rows[1]][5];
             c = c == '0' ? '1' : '0';
         },
         ReadOutcome::whole, 0, "the sum of row 2 is printed 4; the cells give "},
        {"a changed concurrence", "13 13 52 100",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l[rows[1]][13 * 2 + 6 + 3] = '2';
         },
         ReadOutcome::whole, 0, "concurrence of rows 2 and 4 is printed 2; the cells give 1"},
        {"a changed column sum", "13 13 52 100",
         [](Lines& l, const Rows&, std::int32_t sums, std::int32_t, std::int32_t, std::int32_t) {
             l[sums][1] = '5';
         },
         ReadOutcome::whole, 2, "the sum of column 1 is printed 5; the cells give 4"},
        {"a changed total", "5 3 9 40",
         [](Lines& l, const Rows&, std::int32_t sums, std::int32_t, std::int32_t, std::int32_t) {
             l[sums][l[sums].size() - 2] = '7';
         },
         ReadOutcome::whole, 2, "the total Q is printed 7; the cells give 1"},
        {"a changed Q* in the diss line", "5 3 9 40",
         [](Lines& l, const Rows&, std::int32_t, std::int32_t, std::int32_t, std::int32_t diss) {
             l[diss] = "diss(5,3,9) 1\n";
         },
         ReadOutcome::whole, 4, "Q* is printed 1; v, b and u give 0"},
        {"a changed u in the diss line", "13 13 52 100",
         [](Lines& l, const Rows&, std::int32_t, std::int32_t, std::int32_t, std::int32_t diss) {
             l[diss] = "diss(13,13,53) 0\n";
         },
         ReadOutcome::whole, 4, "the diss line gives u = 53; the cells hold 52 ones"},
        {"a dropped row line", "13 13 52 100",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l.erase(l.begin() + rows[1]);
         },
         ReadOutcome::damaged, 0, "row 2 has 10 concurrences printed where its 11 later rows"},
        {"the last row line dropped", "13 13 52 100",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l.erase(l.begin() + rows.back());
         },
         ReadOutcome::damaged, 1, "an empty line where the line of row 13 of 13 is due"},
        {"a row line twice", "5 3 9 40",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l.insert(l.begin() + rows[1], l[rows[0]]);
         },
         ReadOutcome::damaged, 0, "row 2 has 4 concurrences printed where its 3 later rows"},
        {"the empty line before the rows dropped", "13 13 52 100",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l.erase(l.begin() + rows[0] - 1);
         },
         ReadOutcome::damaged, 5, "a row line where the empty line before the 13 row lines is due"},
        {"the row before the last dropped: one concurrence due", "5 3 9 40",
         [](Lines& l, const Rows& rows, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
             l.erase(l.begin() + rows[3]);
         },
         ReadOutcome::damaged, 6,
         "row 4 has 0 concurrences printed where its 1 later row gives 1: a row line is missing"},
        {"a changed Q* at the top of the 32-bit range", "5 3 9 40",
         [](Lines& l, const Rows&, std::int32_t, std::int32_t, std::int32_t, std::int32_t diss) {
             l[diss] = "diss(5,3,9) 2147483647\n";
         },
         ReadOutcome::whole, 4, "Q* is printed 2147483647; v, b and u give 0"},
        {"a missing OPTIMAL", "13 13 52 100",
         [](Lines& l, const Rows&, std::int32_t, std::int32_t optimal, std::int32_t, std::int32_t) {
             l.erase(l.begin() + optimal, l.begin() + optimal + 2);
         },
         ReadOutcome::whole, 3, "\" OPTIMAL\" is missing before this line: Q = Q* = 0"},
        {"an extra OPTIMAL", "5 3 9 40",
         [](Lines& l, const Rows&, std::int32_t, std::int32_t, std::int32_t end, std::int32_t) {
             l.insert(l.begin() + end, {" OPTIMAL\n", "\n"});
         },
         ReadOutcome::whole, 3, "\" OPTIMAL\" stands, but Q = 1 is above Q* = 0"},
    };
    for (const Damage& d : damages) {
        const std::string out = runOf(d.answers, 3);
        ASSERT_EQ(readText(out).verdict.holds, true) << d.name << ": the run itself";
        Rows rows;
        for (std::int32_t k = 0; k < saved.v; ++k) {
            rows.push_back(static_cast<std::int32_t>(saved.rowLine[k] - 1));
        }
        const auto sums = static_cast<std::int32_t>(saved.sumsLine - 1);
        const auto optimal = static_cast<std::int32_t>(saved.optimalLine - 1);
        const auto end = static_cast<std::int32_t>(saved.endLine - 1);
        const auto diss = static_cast<std::int32_t>(saved.dissLine - 1);
        Lines lines = linesWithEnds(out);
        d.apply(lines, rows, sums, optimal, end, diss);
        const Reading r = readText(joined(lines));
        ASSERT_EQ(r.read.outcome, d.outcome) << d.name << ": " << r.read.message;
        const bool checked = d.outcome == ReadOutcome::whole;
        const std::string message = checked ? r.verdict.message : r.read.message;
        EXPECT_EQ(checked ? r.verdict.holds : false, false) << d.name;
        EXPECT_EQ(message.substr(0, std::string(d.says).size()), d.says) << d.name;
        EXPECT_EQ(checked ? r.verdict.line : r.read.line,
                  numberOf(d.lineOf, rows, sums, optimal, end, diss))
            << d.name << ": " << message;
    }
}

struct BadInput {
    const char* name;
    std::string text;
    std::int64_t line;  // the line the message names, 0 for none
    const char* says;   // the message starts so
    ReadOutcome outcome = ReadOutcome::unreadable;
};

// The text as UTF-16, little-endian after its byte-order mark.
std::string asUtf16(const std::string& text) {
    std::string wide = "\xff\xfe";
    for (const char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// The run's output cut after its first count bytes.
std::string cut(const std::string& text, std::size_t count) { return text.substr(0, count); }

// Inputs that are no run's whole output: each is refused with its message, and
// never read as a design.
TEST(ReportReader, BadInputIsRefusedWithItsMessage) {
    const std::string full = runOf("75 100 3750 2", 3);
    ASSERT_TRUE(readText(full).verdict.holds);
    const std::size_t row10 = full.find("\n\n", full.find("diss(")) + 2;
    std::size_t at = row10;
    for (int k = 0; k < 9; ++k) at = full.find('\n', at) + 1;
    const std::int64_t rowTenLine = saved.rowLine[9];
    const std::string small = runOf("5 3 9 40", 3);
    const std::string smallHead = small.substr(0, small.find("it="));
    std::string badCell = small;
    const std::size_t secondRow = small.find('\n', small.find("\n\n", small.find("it=")) + 2) + 1;
    badCell[secondRow + 5] = '2';
    std::string escaped = small;
    escaped.replace(escaped.rfind("Press any key"), 5, "\x1b[2J\xc3Press\b");
    const std::size_t rowsAt = small.find("\n\n", small.find("it=")) + 2;
    const std::size_t row2 = small.find('\n', rowsAt) + 1;
    const auto row2Line = std::count(small.begin(), small.begin() + row2, '\n') + 1;
    std::string tabbed = small;
    tabbed.replace(row2, 1, "\t");
    std::string lostBlank = small;
    lostBlank.erase(row2, 1);
    std::string badConcurrence = small;
    badConcurrence[small.find('\n', rowsAt) - 1] = 'x';
    std::string lone = small;
    lone.replace(row2, small.find('\n', row2) - row2, " 1 0 1");
    lone.replace(row2 + 5, 1, "");
    const std::string meets = runOf("7 7 21 50", 3);
    const std::string eightZeros = small.substr(0, small.find("diss(")) + "diss(5,3,9) 00\n" +
                                   small.substr(small.find('\n', small.find("diss(")) + 1);
    std::string binary = small;
    binary[small.find("it=") + 4] = '\0';

    const BadInput cases[] = {
        {"an empty file", "", 0, "the input is empty", ReadOutcome::notARun},
        {"a run that ended before its search",
         smallHead.substr(0, smallHead.find("diss(")) +
             "\nveldrim: input ended before all four answers were given\n",
         0, "no report: no diss line, so the run ended before its search"},
        {"a run cut before its report", small.substr(0, small.find("\n\n", small.find("it="))), 0,
         "no report: the output ends after the diss line of line 5"},
        {"a report cut short in a row line", cut(full, at + 74), rowTenLine,
         "row 10 holds 37 of its 100 cells"},
        {"a report cut short at a line end", cut(full, at), rowTenLine - 1,
         "the report is cut short: the output ends after 9 of its 75 row lines"},
        {"a report cut before its exit prompt", cut(full, full.rfind("Press")), 0,
         "the output ends before \"Press any key to exit\""},
        {"a cell other than 0 and 1", badCell, 0, "cell 3 of row 2 reads \" 2\""},
        {"v out of range", "diss(76,100,3750) 0\n", 1,
         "diss(76,100,3750) 0: answers out of range (v is from 2 to 75)"},
        {"b out of range", "diss(5,0,0) 0\n", 1, "diss(5,0,0) 0: answers out of range (b is"},
        {"u out of range", "diss(5,3,16) 0\n", 1, "diss(5,3,16) 0: answers out of range (u is"},
        {"a negative u", "diss(5,3,-1) 0\n", 1, "diss(5,3,-1) 0: answers out of range (u is"},
        {"a diss line of another shape", "diss(5,3) 0\n", 1, "a diss line that is not"},
        {"a diss line with a leading zero", "diss(05,3,9) 0\n", 1, "a diss line that is not"},
        {"bytes a terminal acts on where the exit prompt is due", escaped, 0,
         "\"\\x1b[2J\\xc3Press\\x08 any key to exit\" where \" OPTIMAL\" or \"Press any key to "
         "exit\" is due"},
        {"a diss line with its Q* printed 00", eightZeros, 5, "a diss line that is not"},
        {"a row line misaligned by a leading tab", tabbed, row2Line,
         "the line of row 2 is misaligned: it starts with a tab"},
        {"a row line that lost its first blank", lostBlank, row2Line,
         "the line of row 2 is misaligned: the blank before its first cell is lost"},
        {"a concurrence that is not a number", badConcurrence, row2Line - 1,
         "the concurrences of row 1 cannot be read at character 19"},
        {"a row line cut after a lone character", lone, row2Line, "row 2 holds 2 of its 3 cells"},
        {"the exit prompt missing after OPTIMAL", cut(meets, meets.rfind("Press")), 0,
         "the output ends after \" OPTIMAL\": its exit prompt \"Press any key to exit\" is "
         "missing"},
        {"UTF-16, as PowerShell saves it", asUtf16(small), 1, "UTF-16 text: save it as UTF-8"},
        {"a table that no run wrote", "seed\thost\tend\n1\tlocal\tbound\n", 0,
         "not the output of a run: neither the program's banner nor a diss line",
         ReadOutcome::notARun},
        {"a diss line longer than any line of a report, after a whole run",
         small + "diss(5,3,9) 0" + std::string(1100, ' ') + "\n" + small.substr(small.find("it=")),
         static_cast<std::int64_t>(std::count(small.begin(), small.end(), '\n')) + 1,
         "a diss line that is not \"diss(v,b,u) Q*\""},
        {"a binary byte in a run", binary, 6, "byte 0x00 at character 5: a binary file"},
        {"a compressed file", std::string("\x1f\x8b\x08\x00\x00\x00", 6), 1,
         "byte 0x1f at character 1: a binary file", ReadOutcome::notARun},
    };
    for (const BadInput& c : cases) {
        const Reading r = readText(c.text);
        EXPECT_EQ(r.read.outcome, c.outcome) << c.name << ": " << r.read.message;
        EXPECT_EQ(std::string(r.read.message).substr(0, std::string(c.says).size()), c.says)
            << c.name << ": " << r.read.message;
        if (c.line != 0) {
            EXPECT_EQ(r.read.line, c.line) << c.name << ": " << r.read.message;
        }
    }
}

struct GoodInput {
    const char* name;
    std::string text;
    std::int32_t v;  // the rows of the report that counts
};

std::string withCrlf(const std::string& text) {
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Outputs that are read as the run printed them, whatever surrounds the report.
TEST(ReportReader, OutputsAroundTheReportAreReadAsTheRunPrintedThem) {
    const std::string run = runOf("11 11 55 60", 3);
    const std::string other = runOf("5 3 9 40", 3);
    std::string interrupted = run;
    const std::size_t firstSweep = interrupted.find("it=");
    interrupted.insert(firstSweep, "^C");
    interrupted.insert(interrupted.find("\n\n", firstSweep) + 1,
                       "veldrim: interrupted: the search stopped after sweep 2\n");
    std::string stripped = run;
    const std::size_t lastRowEnd = stripped.find("  \n\n");
    stripped.erase(lastRowEnd, 2);
    std::string padded;
    std::string crOnly;
    for (const std::string& line : linesWithEnds(run)) {
        padded += line.substr(0, line.size() - 1) + "   \n";
        crOnly += line.substr(0, line.size() - 1) + "\r";
    }
    const GoodInput cases[] = {
        {"CRLF line ends", withCrlf(run), 11},
        {"CR line ends alone", crOnly, 11},
        {"blanks added at the end of every line", padded, 11},
        {"a UTF-8 byte-order mark", "\xef\xbb\xbf" + run, 11},
        {"CRLF line ends, each CR the last byte of a block of the reader",
         std::string(65535, 'x') + "\r\n" + withCrlf(run), 11},
        {"two runs in one file: the last counts", other + run, 11},
        {"a report cut short, then a whole run", cut(other, other.rfind(" 1 ")) + run, 11},
        {"a terminal's ^C and the program's message", interrupted, 11},
        {"the last row's blanks dropped by an editor", stripped, 11},
        {"no line end after the exit prompt", run.substr(0, run.size() - 1), 11},
    };
    for (const GoodInput& c : cases) {
        const Reading r = readText(c.text);
        ASSERT_EQ(r.read.outcome, ReadOutcome::whole)
            << c.name << ": line " << r.read.line << ": " << r.read.message;
        EXPECT_TRUE(r.verdict.holds) << c.name << ": " << r.verdict.message;
        EXPECT_EQ(saved.v, c.v) << c.name;
        EXPECT_EQ(firstDifferentLine(reprinted(), reportTextOf(run)), "") << c.name;
    }
}

// Real runs damaged at random, a byte or a line at a time, thousands of times:
// whatever the damage, a report said to hold is the one in the file, printed as
// its cells print it, and its v, b and u are those of the file's diss line.
TEST(ReportReader, DamageAtRandomNeverGivesAnotherDesign) {
    const char* const answers[] = {"5 3 9 40", "13 13 52 100", "9 17 51 30"};
    // A fixed linear congruential sequence (Knuth's MMIX constants), so that a
    // failure repeats; the case names the damage and its number.
    std::uint64_t state = 7;
    const auto next = [&state](std::size_t below) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>((state >> 33) % below);
    };
    const char kBytes[] = " 0123456789-x\n";
    std::int32_t held = 0;
    std::int32_t refused = 0;
    for (const char* a : answers) {
        const std::string out = runOf(a, 3);
        for (std::int32_t n = 0; n < 1500; ++n) {
            std::string text = out;
            const std::size_t at = next(text.size());
            const std::size_t kind = next(4);
            if (kind == 0) {
                text[at] = kBytes[next(sizeof kBytes - 1)];
            } else if (kind == 1) {
                text.erase(at, 1);
            } else {
                // A whole line dropped (kind 2) or doubled (kind 3).
                const std::size_t start = text.rfind('\n', at) + 1;
                const std::size_t end = text.find('\n', at) + 1;
                if (kind == 2) {
                    text.erase(start, end - start);
                } else {
                    text.insert(start, text.substr(start, end - start));
                }
            }
            const Reading r = readText(text);
            const auto tag = ::testing::Message() << a << ", damage " << n << " (kind " << kind
                                                  << " at byte " << at << ")";
            if (r.read.outcome != ReadOutcome::whole || !r.verdict.holds) {
                ++refused;
                continue;
            }
            ++held;
            EXPECT_NE(text.find(reprinted()), std::string::npos) << tag;
            const std::string diss = "\ndiss(" + std::to_string(saved.v) + "," +
                                     std::to_string(saved.b) + "," + std::to_string(saved.u) + ") ";
            EXPECT_NE(text.find(diss), std::string::npos) << tag;
        }
    }
    // Most damage falls in the report and is caught; some falls in the progress
    // lines, the banner or the dialogue, which the report does not rest on.
    EXPECT_GT(refused, 1000);
    EXPECT_GT(held, 100);
}

}  // namespace
}  // namespace veldrim::report
