#include "veldrim-report/report_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "design/version.hpp"
#include "veldrim-report/command_line.hpp"
#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/design_forms.hpp"
#include "veldrim-report/design_picture.hpp"
#include "veldrim-report/design_summary.hpp"
#include "veldrim-report/report_check.hpp"
#include "veldrim-report/report_reader.hpp"

namespace veldrim::report {

namespace {

// One run's output read and checked. Tens of kilobytes: one, in static storage.
struct Judged {
    SavedReport report;     // the last report of the output
    ReadResult read;        // how the reading ended
    DesignFigures figures;  // the figures of its cells, when read whole
    CheckVerdict verdict;   // the check, when read whole
    int status;             // 0 the report holds, 1 it does not, 2 it cannot be read
};

Judged& judged() {
    static Judged j;
    return j;
}

// Reads and checks one run's output into j.
void judge(std::FILE* file, Judged& j) {
    readReport(file, j.report, j.read);
    if (j.read.outcome == ReadOutcome::unreadable || j.read.outcome == ReadOutcome::notARun) {
        j.status = 2;
        return;
    }
    if (j.read.outcome == ReadOutcome::damaged) {
        j.status = 1;
        return;
    }
    computeFigures(j.report.cells, j.report.v, j.report.b, j.report.u, j.figures);
    checkReport(j.report, j.figures, j.verdict);
    j.status = j.verdict.holds ? 0 : 1;
}

// The first line and message of a report that does not hold.
std::int64_t faultLine(const Judged& j) {
    return j.read.outcome == ReadOutcome::damaged ? j.read.line : j.verdict.line;
}
const char* faultMessage(const Judged& j) {
    return j.read.outcome == ReadOutcome::damaged ? j.read.message : j.verdict.message;
}

// The verdict on a report that does not hold, in one line.
void writeDoesNotHold(std::FILE* to, const char* name, const Judged& j) {
    std::fprintf(to, "%s: the report does not hold: ", name);
    const std::int64_t line = faultLine(j);
    if (line > 0) std::fprintf(to, "line %lld: ", static_cast<long long>(line));
    std::fputs(faultMessage(j), to);
    const std::int32_t faults = j.read.outcome == ReadOutcome::damaged ? 1 : j.verdict.faults;
    if (faults > 1) std::fprintf(to, " (%d figures in all do not hold)", faults);
    std::fputc('\n', to);
}

// "veldrim-report: FILE: line N: message" of an output that cannot be read.
void writeUnreadable(std::FILE* err, const char* name, const ReadResult& read) {
    std::fprintf(err, "veldrim-report: %s: ", name);
    if (read.line > 0) std::fprintf(err, "line %lld: ", static_cast<long long>(read.line));
    std::fprintf(err, "%s\n", read.message);
}

// Standard output's form of a report that holds.
void writeForm(const Options& options, const Judged& j, const char* name, std::FILE* out) {
    const SavedReport& r = j.report;
    // The plan of the field, for the forms that show it.
    static FieldPlan plan;
    if (options.form == OutputForm::blocks || options.form == OutputForm::fieldBook ||
        options.form == OutputForm::json) {
        makeFieldPlan(r.cells, r.v, r.b, options.randomise, options.seed, plan);
    }
    switch (options.form) {
        case OutputForm::summary:
            std::fprintf(out,
                         "%s: the report holds: every figure of lines %lld to %lld agrees "
                         "with its cells\n",
                         name, static_cast<long long>(r.rowLine[0]),
                         static_cast<long long>(r.sumsLine));
            writeSummary(out, j.figures, r.v, r.b, r.u);
            break;
        case OutputForm::blocks:
            writeBlocks(out, plan);
            break;
        case OutputForm::fieldBook:
            writeFieldBook(out, plan);
            break;
        case OutputForm::incidence:
            writeIncidence(out, r.cells, r.v, r.b);
            break;
        case OutputForm::concurrence:
            writeConcurrence(out, j.figures, r.v);
            break;
        case OutputForm::json:
            writeJson(out, r.cells, j.figures, plan, r.v, r.b, r.u);
            break;
    }
}

// Whether the file at path is the file open as stream, or the file at other.
bool sameFile(const char* path, const char* other, std::FILE* stream) {
    std::error_code ec;
    if (other != nullptr) return std::filesystem::equivalent(path, other, ec) && !ec;
#if defined(_WIN32)
    (void)stream;
    return false;
#else
    struct stat a {};
    struct stat b {};
    return stream != nullptr && stat(path, &a) == 0 && fstat(fileno(stream), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
#endif
}

// The picture's files must be neither the input nor each other; a message when
// one is.
bool pictureFilesApart(const Options& options, const char* input, std::FILE* in, std::FILE* err) {
    const char* const files[2] = {options.png, options.pngTable};
    for (const char* f : files) {
        if (f == nullptr) continue;
        if (sameFile(f, input, input == nullptr ? in : nullptr)) {
            std::fprintf(err,
                         "veldrim-report: %s: is the input; the picture is not drawn over it\n", f);
            return false;
        }
    }
    if (options.pngTable != nullptr && sameFile(options.png, options.pngTable, nullptr)) {
        std::fprintf(err, "veldrim-report: %s: is both the picture and its table\n", options.png);
        return false;
    }
    return true;
}

// Reads, checks and writes the one run's output at name (null: in); its status.
int reportOnOne(const char* path, const Options& options, std::FILE* in, std::FILE* out,
                std::FILE* err) {
    const char* name = path == nullptr ? "standard input" : path;
    if (options.png != nullptr && !pictureFilesApart(options, path, in, err)) return 2;
    std::FILE* file = path == nullptr ? in : std::fopen(path, "rb");
    if (file == nullptr) {
        std::fprintf(err, "veldrim-report: %s: cannot be opened: %s\n", name, std::strerror(errno));
        return 2;
    }
    Judged& j = judged();
    judge(file, j);
    if (path != nullptr) std::fclose(file);
    if (j.status == 2) {
        writeUnreadable(err, name, j.read);
        return 2;
    }
    const bool summary = options.form == OutputForm::summary;
    if (j.status == 1) {
        if (!summary) std::fputs("veldrim-report: ", err);
        writeDoesNotHold(summary ? out : err, name, j);
        return 1;
    }
    writeForm(options, j, name, out);
    if (options.png == nullptr) return 0;
    char message[kMessageCapacity];
    // gnuplot's messages come after what is written so far wherever the two meet.
    std::fflush(out);
    std::fflush(err);
    if (drawPicture(options.png, options.pngTable, j.report.cells, j.figures, j.report.v,
                    j.report.b, err, message)) {
        return 0;
    }
    std::fprintf(err, "veldrim-report: %s\n", message);
    return 2;
}

// One run of a batch, as its line of the table says it.
struct RunLine {
    std::string name;    // the file
    std::int32_t order;  // its place among the runs
    int status;          // 0 holds, 1 does not hold, 2 cannot be read
    bool hasAnswers;     // v, b, u and Q* were read from its diss line
    bool hasQ;           // Q was computed from its cells
    std::int32_t v;      // the diss line's answers
    std::int32_t b;
    std::int32_t u;
    std::int32_t Q;       // the cells' Q
    std::int32_t qStar;   // Q*: as printed, or of v, b and u where the cells were read
    std::string verdict;  // the rest of the line
};

// The verdict of a run that holds: what the design is against the bound.
std::string designVerdict(const Judged& j) {
    const SavedReport& r = j.report;
    char text[kMessageCapacity];
    switch (kindOf(j.figures, r.v, r.b)) {
        case DesignKind::balanced: {
            DesignCounts c{};
            countDesign(j.figures, r.v, r.b, c);
            std::snprintf(text, sizeof text,
                          "holds; a BIBD, (v, b, r, k, lambda) = (%d, %d, %d, %d, %d)", r.v, r.b,
                          c.rows.smallest, c.columns.smallest, c.pairs.smallest);
            break;
        }
        case DesignKind::meetsBound:
            std::snprintf(text, sizeof text, "holds; meets the bound, not a BIBD");
            break;
        case DesignKind::missesBound:
            std::snprintf(text, sizeof text, "holds; misses the bound by %d",
                          j.figures.Q - j.figures.bound.qStar);
            break;
    }
    return text;
}

// "WHAT: line N: message", or "WHAT: message" for no line.
std::string withLine(const char* what, std::int64_t line, const char* message) {
    char text[kMessageCapacity + 64];
    if (line > 0) {
        std::snprintf(text, sizeof text, "%s: line %lld: %s", what, static_cast<long long>(line),
                      message);
    } else {
        std::snprintf(text, sizeof text, "%s: %s", what, message);
    }
    return text;
}

// The line of one run ("-": in); false for a file that is no run's output.
bool judgeInBatch(const std::string& name, std::int32_t order, std::FILE* in, RunLine& line) {
    const bool standardInput = name == "-";
    line =
        RunLine{standardInput ? "standard input" : name, order, 2, false, false, 0, 0, 0, 0, 0, ""};
    std::FILE* file = standardInput ? in : std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        line.verdict = std::string("cannot be opened: ") + std::strerror(errno);
        return true;
    }
    Judged& j = judged();
    judge(file, j);
    if (!standardInput) std::fclose(file);
    if (j.read.outcome == ReadOutcome::notARun) return false;
    line.status = j.status;
    if (j.status == 2) {
        line.verdict = withLine("cannot be read", j.read.line, j.read.message);
        return true;
    }
    line.hasAnswers = true;
    line.v = j.report.v;
    line.b = j.report.b;
    line.u = j.report.u;
    line.qStar = j.report.printedQStar;
    if (j.read.outcome == ReadOutcome::damaged) {
        line.verdict = withLine("does not hold", j.read.line, j.read.message);
        return true;
    }
    line.hasQ = true;
    line.Q = j.figures.Q;
    line.qStar = j.figures.bound.qStar;
    line.verdict = j.status == 1 ? withLine("does not hold", j.verdict.line, j.verdict.message)
                                 : designVerdict(j);
    return true;
}

// The files of a batch: each FILE, and each file of each DIR by name. False,
// with a message, when a folder cannot be listed.
bool batchFiles(char** args, std::int32_t count, std::vector<std::string>& names, std::FILE* err) {
    for (std::int32_t a = 0; a < count; ++a) {
        const std::filesystem::path given(args[a]);
        std::error_code ec;
        if (!std::filesystem::is_directory(given, ec)) {
            names.emplace_back(args[a]);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : std::filesystem::directory_iterator(given, ec)) {
            std::error_code fileError;
            if (entry.is_regular_file(fileError)) inside.push_back(entry.path().string());
        }
        if (ec) {
            std::fprintf(err, "veldrim-report: %s: cannot be listed: %s\n", args[a],
                         ec.message().c_str());
            return false;
        }
        std::sort(inside.begin(), inside.end());
        names.insert(names.end(), inside.begin(), inside.end());
    }
    return true;
}

// Best first: the runs that hold, nearest the bound first, then those that do
// not hold, then those that cannot be read; the files' order among equals.
bool betterRun(const RunLine& a, const RunLine& b) {
    if (a.status != b.status) return a.status < b.status;
    if (a.status == 0 && a.Q - a.qStar != b.Q - b.qStar) return a.Q - a.qStar < b.Q - b.qStar;
    return a.order < b.order;
}

// A number of the table, or "-" where the run gave none.
void writeNumber(std::FILE* out, int width, bool known, std::int32_t x) {
    if (known) {
        std::fprintf(out, " %*d", width, x);
    } else {
        std::fprintf(out, " %*s", width, "-");
    }
}

void writeTable(const std::vector<RunLine>& runs, std::FILE* out) {
    std::size_t width = 3;
    for (const RunLine& r : runs) width = std::max(width, r.name.size());
    const int w = static_cast<int>(width);
    std::fprintf(out, "%-*s %3s %4s %5s %8s %8s  %s\n", w, "run", "v", "b", "u", "Q", "Q*",
                 "verdict");
    for (const RunLine& r : runs) {
        std::fprintf(out, "%-*s", w, r.name.c_str());
        writeNumber(out, 3, r.hasAnswers, r.v);
        writeNumber(out, 4, r.hasAnswers, r.b);
        writeNumber(out, 5, r.hasAnswers, r.u);
        writeNumber(out, 8, r.hasQ, r.Q);
        writeNumber(out, 8, r.hasAnswers, r.qStar);
        std::fprintf(out, "  %s\n", r.verdict.c_str());
    }
}

// One line per run of the FILEs and DIRs, best first; the files that are no
// run's output passed over with one note. Its status: the worst of the runs'.
int reportOnBatch(char** args, std::int32_t count, std::FILE* in, std::FILE* out, std::FILE* err) {
    std::vector<std::string> names;
    if (!batchFiles(args, count, names, err)) return 2;
    std::vector<RunLine> runs;
    std::string passedOver;
    for (const std::string& name : names) {
        RunLine line;
        if (judgeInBatch(name, static_cast<std::int32_t>(runs.size()), in, line)) {
            runs.push_back(line);
        } else {
            passedOver += (passedOver.empty() ? "" : ", ") + name;
        }
    }
    if (!passedOver.empty()) {
        std::fprintf(err, "veldrim-report: passed over, not the output of a run: %s\n",
                     passedOver.c_str());
    }
    if (runs.empty()) {
        std::fprintf(err, "veldrim-report: no run's output among the files given\n");
        return 2;
    }
    std::stable_sort(runs.begin(), runs.end(), betterRun);
    writeTable(runs, out);
    int status = 0;
    for (const RunLine& r : runs) status = std::max(status, r.status);
    return status;
}

// Whether the FILEs make a batch: more than one, or a folder.
bool isBatch(char** args, std::int32_t count) {
    if (count > 1) return true;
    std::error_code ec;
    return count == 1 && std::strcmp(args[0], "-") != 0 &&
           std::filesystem::is_directory(args[0], ec);
}

// Writes the usage or the version, or the usage error; the exit status.
int answerCommandLine(CommandLine line, const char* message, std::FILE* out, std::FILE* err) {
    switch (line) {
        case CommandLine::help:
            writeUsage(out);
            return std::fflush(out) == 0 ? 0 : 2;
        case CommandLine::version:
            std::fprintf(out, "veldrim-report %s\n", veldrim::kVersion);
            return std::fflush(out) == 0 ? 0 : 2;
        case CommandLine::usageError:
        case CommandLine::run:
            break;
    }
    std::fprintf(err, "veldrim-report: %s\nTry 'veldrim-report --help' for more.\n", message);
    return 2;
}

}  // namespace

int runReportCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    Options options{};
    char message[kMessageCapacity];
    const CommandLine line = readCommandLine(argc, argv, options, message);
    if (line != CommandLine::run) return answerCommandLine(line, message, out, err);
    char** files = argv + options.firstFile;
    int status = 0;
    if (!isBatch(files, options.fileCount)) {
        const bool standardInput = options.fileCount == 0 || std::strcmp(files[0], "-") == 0;
        status = reportOnOne(standardInput ? nullptr : files[0], options, in, out, err);
    } else if (options.form != OutputForm::summary || options.png != nullptr) {
        std::snprintf(message, kMessageCapacity,
                      "a form or a picture is made of one FILE, not of "
                      "the files of a folder");
        return answerCommandLine(CommandLine::usageError, message, out, err);
    } else {
        status = reportOnBatch(files, options.fileCount, in, out, err);
    }
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        std::fprintf(err, "veldrim-report: error writing standard output: %s\n",
                     errno != 0 ? std::strerror(errno) : "unknown cause");
        return 2;
    }
    return status;
}

}  // namespace veldrim::report
