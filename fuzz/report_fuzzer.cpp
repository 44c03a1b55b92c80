// Feeds arbitrary bytes to veldrim-report's reader as a saved run's output, and
// checks what it says of them. Built with the sanitizers, so that any overflow or
// undefined behaviour in the reader, the figures or the check ends the run. What
// must hold for every input:
//   - a refused input has a message of one line that shows as it is on a terminal
//     (whatever bytes of the input it quotes), and the line it names is one of the
//     input's;
//   - a report read whole is a run's last report, its lines are where the reader
//     says: the diss line "diss(v,b,u) Q*" with v, b and u in range, no diss line
//     after it, the empty line before the rows, the rows, the column sums, and
//     the exit prompt, with " OPTIMAL" only where the reader saw it;
//   - a report said to hold is the one in the file: printed again from the cells
//     it read by the program's own report printer, it gives the input's lines at
//     the numbers the reader gave (blanks at the ends of lines aside), Q* is
//     computeBound's, and " OPTIMAL" stands exactly when the cells' Q equals it;
//   - the input of a report that holds, its diss line written in a form the run
//     never prints (a leading zero, a sign, a blank too many), is refused at that
//     line;
//   - a report said not to hold names a line of that report and a figure;
//   - the summary of a report that holds reads at 100 columns, and it and the
//     other forms are written without a fault the sanitizers see;
//   - the input read after filler lines that end the reader's first block inside
//     it (one input in eight) gives the same outcome, lines and cells, the numbers moved by the
//     filler's lines.
// Lines are read as the reader reads them (linesOf).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/report.hpp"
#include "design/balance_bound.hpp"
#include "support/capture.hpp"
#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/design_forms.hpp"
#include "veldrim-report/design_summary.hpp"
#include "veldrim-report/report_check.hpp"
#include "veldrim-report/report_reader.hpp"

namespace {

using veldrim::report::CheckVerdict;
using veldrim::report::DesignFigures;
using veldrim::report::ReadOutcome;
using veldrim::report::ReadResult;
using veldrim::report::SavedReport;

// Says which property failed, then aborts, so that the input is kept.
void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "report fuzzer: %s\n", what);
    std::abort();
}

// True when every byte of the message shows as itself on a terminal: printable
// ASCII, no line end, no escape, no byte of a character cut in half.
bool printable(const char* message) {
    for (const char* c = message; *c != '\0'; ++c) {
        if (*c < ' ' || *c > '~') return false;
    }
    return true;
}

// The input's lines as the reader numbers them: line n is lines[n - 1]. A line
// ends at LF, at CRLF or at CR alone; the blanks that end a line are not part of
// it; a UTF-8 byte-order mark before the first line is not either.
std::vector<std::string> linesOf(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::size_t at = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3 : 0;
    std::string line;
    bool open = false;
    for (; at < size; ++at) {
        const char c = static_cast<char>(data[at]);
        if (c != '\n' && c != '\r') {
            line += c;
            open = true;
            continue;
        }
        if (c == '\r' && at + 1 < size && data[at + 1] == '\n') ++at;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
        open = false;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (open) lines.push_back(line);
    return lines;
}

// The lines of a text that ends each one with LF.
std::vector<std::string> linesOf(const std::string& text) {
    return linesOf(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The line of the input numbered n, or a text no line can be.
const std::string& lineAt(const std::vector<std::string>& lines, std::int64_t n) {
    static const std::string none = "\n(no such line)";
    return n >= 1 && n <= static_cast<std::int64_t>(lines.size())
               ? lines[static_cast<std::size_t>(n - 1)]
               : none;
}

// The report, read whole, stands where the reader says.
void checkPlaces(const SavedReport& r, const std::vector<std::string>& lines) {
    require(r.v >= 2 && r.v <= veldrim::kMaxRows, "v out of range in a whole report");
    require(r.b >= 1 && r.b <= veldrim::kMaxColumns, "b out of range in a whole report");
    require(r.u >= 0 && r.u <= r.v * r.b, "u out of range in a whole report");
    const std::string diss = "diss(" + std::to_string(r.v) + "," + std::to_string(r.b) + "," +
                             std::to_string(r.u) + ") " + std::to_string(r.printedQStar);
    require(lineAt(lines, r.dissLine) == diss, "the diss line is not where the reader says");
    for (std::size_t n = static_cast<std::size_t>(r.dissLine); n < lines.size(); ++n) {
        require(!startsWith(lines[n], "diss("), "a diss line after the report's own");
    }
    require(r.rowLine[0] > r.dissLine + 1 && lineAt(lines, r.rowLine[0] - 1).empty(),
            "no empty line before the rows");
    for (std::int32_t k = 1; k < r.v; ++k) {
        require(r.rowLine[k] == r.rowLine[k - 1] + 1, "the row lines do not follow each other");
    }
    require(r.sumsLine == r.rowLine[r.v - 1] + 2, "the sums line is not after the rows");
    const std::int64_t end = r.optimalLine != 0 ? r.optimalLine + 2 : r.sumsLine + 2;
    if (r.optimalLine != 0) {
        require(r.optimalLine == r.sumsLine + 2 && lineAt(lines, r.optimalLine) == " OPTIMAL",
                "\" OPTIMAL\" is not where the reader says");
    }
    require(r.endLine == end && lineAt(lines, r.endLine) == "Press any key to exit",
            "the exit prompt is not where the reader says");
    for (std::int32_t k = 0; k < r.v; ++k) {
        for (std::int32_t j = 0; j < r.b; ++j) {
            require(r.cells.cells[k][j] == 0 || r.cells.cells[k][j] == 1, "a cell not 0 or 1");
        }
    }
}

// A report said to hold is the report in the input, figure by figure.
void checkHolds(const SavedReport& r, const DesignFigures& f, const std::vector<std::string>& in) {
    veldrim::testing::Capture out;
    veldrim::printReport(out.stream(), r.cells, r.v, r.b);
    const std::vector<std::string> printed = linesOf(out.text());
    // "", v rows, "", the sums, "".
    require(printed.size() == static_cast<std::size_t>(r.v) + 4, "the reprint's shape");
    for (std::int32_t k = 0; k < r.v; ++k) {
        const std::string& line = lineAt(in, r.rowLine[k]);
        const std::string& again = printed[static_cast<std::size_t>(k) + 1];
        require(line == again, "a row line that holds is not the row its cells print");
    }
    require(lineAt(in, r.sumsLine) == printed[static_cast<std::size_t>(r.v) + 2],
            "a sums line that holds is not the sums its cells print");
    veldrim::BalanceBound bound{};
    veldrim::computeBound(r.v, r.b, r.u, bound);
    require(r.printedQStar == bound.qStar, "a report that holds with another Q*");
    require(f.ones == r.u, "a report that holds with another number of ones");
    require((r.optimalLine != 0) == (r.printedTotal == bound.qStar),
            "\" OPTIMAL\" that holds where Q and Q* say otherwise");
}

// The input read again after filler lines that put the end of the reader's first
// block of 65536 bytes inside it, at a place the input's last byte chooses: every
// line end, carriage return, binary byte or long line may fall across two reads.
// What is read must be the same, every line number moved by the filler's lines.
void checkAcrossABlockEnd(const std::uint8_t* data, std::size_t size, const SavedReport& first,
                          const ReadResult& firstRead) {
    constexpr std::size_t kBlock = 65536;
    const std::size_t inside = size * data[size - 1] / 256;
    std::string text;
    std::int64_t fillerLines = 0;
    while (text.size() < kBlock - inside) {
        const std::size_t room = kBlock - inside - text.size();
        text.append(room > 64 ? 63 : room - 1, 'x');
        text += '\n';
        ++fillerLines;
    }
    text.append(reinterpret_cast<const char*>(data), size);
    static SavedReport again;
    static ReadResult read;
    veldrim::testing::Feed in(text);
    require(in.stream() != nullptr, "no stream over the input");
    veldrim::report::readReport(in.stream(), again, read);
    require(read.outcome == firstRead.outcome, "another outcome across a block's end");
    require(read.line == (firstRead.line == 0 ? 0 : firstRead.line + fillerLines),
            "another line named across a block's end");
    if (read.outcome != ReadOutcome::whole) return;
    require(again.v == first.v && again.b == first.b && again.u == first.u &&
                again.dissLine == first.dissLine + fillerLines &&
                again.endLine == first.endLine + fillerLines,
            "another report across a block's end");
    for (std::int32_t k = 0; k < first.v; ++k) {
        for (std::int32_t j = 0; j < first.b; ++j) {
            require(again.cells.cells[k][j] == first.cells.cells[k][j],
                    "another cell across a block's end");
        }
    }
}

// The input of a report that holds with its diss line, on line dissLine, in each
// form that no run prints: each is refused at that line.
void checkMalformedDissLines(const std::uint8_t* data, std::size_t size, const SavedReport& r) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string diss = "diss(" + std::to_string(r.v) + "," + std::to_string(r.b) + "," +
                             std::to_string(r.u) + ") " + std::to_string(r.printedQStar);
    // The last diss line that opens a line: any later one would start a new run.
    std::size_t at = text.size();
    do {
        at = at == 0 ? std::string::npos : text.rfind(diss, at - 1);
    } while (at != std::string::npos && at != 0 && text[at - 1] != '\n' && text[at - 1] != '\r' &&
             !(at == 3 && text.compare(0, 3, "\xef\xbb\xbf") == 0));
    require(at != std::string::npos, "the diss line of a report that holds is not in the input");
    const std::size_t close = diss.find(')');
    const std::string forms[] = {
        diss.substr(0, close + 2) + "0" + diss.substr(close + 2),
        "diss(0" + diss.substr(5),
        diss.substr(0, close + 2) + "+" + diss.substr(close + 2),
        diss.substr(0, close + 1) + "  " + diss.substr(close + 2),
        diss.substr(0, close) + ",0" + diss.substr(close),
    };
    for (const std::string& form : forms) {
        const std::string changed = text.substr(0, at) + form + text.substr(at + diss.size());
        static SavedReport again;
        static ReadResult read;
        veldrim::testing::Feed in(changed);
        require(in.stream() != nullptr, "no stream over the input");
        veldrim::report::readReport(in.stream(), again, read);
        require(read.outcome == ReadOutcome::unreadable && read.line == r.dissLine,
                "a diss line in a form no run prints is not refused at its line");
    }
}

void checkOne(const std::uint8_t* data, std::size_t size) {
    // Tens of kilobytes each: kept off the stack, as the command keeps them.
    static SavedReport report;
    static DesignFigures figures;
    static ReadResult read;
    static CheckVerdict verdict;
    veldrim::testing::Feed in(std::string(reinterpret_cast<const char*>(data), size));
    require(in.stream() != nullptr, "no stream over the input");
    veldrim::report::readReport(in.stream(), report, read);
    // An empty input is told apart from one of filler lines alone. One input in
    // eight, chosen by its length, is read again so: the 64 KiB of filler
    // would make every run some twenty times as slow.
    // A byte-order mark counts only at the input's start, which the filler moves.
    const bool marked = size >= 2 && (data[0] == 0xef || data[0] == 0xff || data[0] == 0xfe);
    if (size > 0 && size % 8 == 0 && !marked) checkAcrossABlockEnd(data, size, report, read);
    const std::vector<std::string> lines = linesOf(data, size);
    const auto lineCount = static_cast<std::int64_t>(lines.size());

    if (read.outcome != ReadOutcome::whole) {
        require(read.message[0] != '\0', "a refusal without a message");
        require(std::memchr(read.message, '\0', sizeof read.message) != nullptr,
                "an unended message");
        require(printable(read.message), "a message with a byte a terminal would act on");
        require(read.line >= 0 && read.line <= lineCount, "a refusal names no line of the input");
        require(read.outcome != ReadOutcome::damaged || read.line >= 1,
                "a damaged report without its line");
        return;
    }
    require(read.message[0] == '\0', "a whole report with a message");
    checkPlaces(report, lines);
    veldrim::report::computeFigures(report.cells, report.v, report.b, report.u, figures);
    veldrim::report::checkReport(report, figures, verdict);
    if (verdict.holds) {
        require(verdict.faults == 0 && verdict.line == 0, "a report that holds with faults");
        checkHolds(report, figures, lines);
        checkMalformedDissLines(data, size, report);
        // Every form the command writes of a design that holds, for the sanitizers.
        static std::FILE* const sink = std::fopen(veldrim::testing::kNullDevice, "w");
        require(sink != nullptr, "no null device");
        veldrim::testing::Capture summary;
        veldrim::report::writeSummary(summary.stream(), figures, report.v, report.b, report.u);
        for (const std::string& line : linesOf(summary.text())) {
            require(line.size() <= 100, "a line of the summary wider than 100 columns");
        }
        static veldrim::report::FieldPlan plan;
        for (const bool randomised : {false, true}) {
            veldrim::report::makeFieldPlan(report.cells, report.v, report.b, randomised,
                                           static_cast<std::uint32_t>(size), plan);
            veldrim::report::writeBlocks(sink, plan);
            veldrim::report::writeFieldBook(sink, plan);
            veldrim::report::writeJson(sink, report.cells, figures, plan, report.v, report.b,
                                       report.u);
        }
        veldrim::report::writeConcurrence(sink, figures, report.v);
    } else {
        require(verdict.faults >= 1 && verdict.message[0] != '\0', "a fault without a message");
        require(printable(verdict.message), "a verdict with a byte a terminal would act on");
        require(verdict.line >= report.dissLine && verdict.line <= report.endLine,
                "a fault named outside its report");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    checkOne(data, size);
    return 0;
}
