#include "veldrim-report/report_command.hpp"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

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

// "FILE: line N: " or "FILE: " before a message.
void writePlace(std::FILE* to, const char* name, std::int64_t line) {
    if (line > 0) {
        std::fprintf(to, "%s: line %lld: ", name, static_cast<long long>(line));
    } else {
        std::fprintf(to, "%s: ", name);
    }
}

// The verdict on a report that does not hold, in one line.
void writeDoesNotHold(std::FILE* to, const char* name, std::int64_t line, const char* message,
                      std::int32_t faults) {
    std::fprintf(to, "%s: the report does not hold: ", name);
    if (line > 0) std::fprintf(to, "line %lld: ", static_cast<long long>(line));
    std::fputs(message, to);
    if (faults > 1) std::fprintf(to, " (%d figures in all do not hold)", faults);
    std::fputc('\n', to);
}

// Reads, checks and writes one run's output; its exit status.
int reportOn(std::FILE* file, const char* name, const Options& options, std::FILE* out,
             std::FILE* err) {
    // Tens of kilobytes each: kept off the stack.
    static SavedReport report;
    static DesignFigures figures;
    static ReadResult read;
    static CheckVerdict verdict;
    readReport(file, report, read);
    if (read.outcome == ReadOutcome::unreadable) {
        std::fputs("veldrim-report: ", err);
        writePlace(err, name, read.line);
        std::fprintf(err, "%s\n", read.message);
        return 2;
    }
    const bool summary = options.form == OutputForm::summary;
    if (read.outcome == ReadOutcome::damaged) {
        if (!summary) std::fputs("veldrim-report: ", err);
        writeDoesNotHold(summary ? out : err, name, read.line, read.message, 1);
        return 1;
    }
    const std::int32_t v = report.v;
    const std::int32_t b = report.b;
    computeFigures(report.cells, v, b, report.u, figures);
    checkReport(report, figures, verdict);
    if (!verdict.holds) {
        if (!summary) std::fputs("veldrim-report: ", err);
        writeDoesNotHold(summary ? out : err, name, verdict.line, verdict.message, verdict.faults);
        return 1;
    }
    switch (options.form) {
        case OutputForm::summary:
            std::fprintf(out,
                         "%s: the report holds: every figure of lines %lld to %lld agrees "
                         "with its cells\n",
                         name, static_cast<long long>(report.rowLine[0]),
                         static_cast<long long>(report.sumsLine));
            writeSummary(out, figures, v, b, report.u);
            break;
        case OutputForm::blocks:
            writeBlocks(out, report.cells, v, b);
            break;
        case OutputForm::fieldBook:
            writeFieldBook(out, report.cells, v, b);
            break;
        case OutputForm::incidence:
            writeIncidence(out, report.cells, v, b);
            break;
        case OutputForm::concurrence:
            writeConcurrence(out, figures, v);
            break;
        case OutputForm::json:
            writeJson(out, report.cells, figures, v, b, report.u);
            break;
    }
    if (options.png != nullptr) {
        char message[kMessageCapacity];
        // The picture's gnuplot gets a stream of its own; what is written so far
        // comes first wherever the two meet.
        std::fflush(out);
        const bool drawn =
            drawPicture(options.png, options.pngTable, report.cells, figures, v, b, message);
#if !defined(_WIN32)
        std::signal(SIGPIPE, SIG_DFL);
#endif
        if (!drawn) {
            std::fprintf(err, "veldrim-report: %s: %s\n", options.png, message);
            return 2;
        }
    }
    return 0;
}

}  // namespace

int runReportCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err) {
    Options options{};
    char message[kMessageCapacity];
    switch (readCommandLine(argc, argv, options, message)) {
        case CommandLine::help:
            std::fputs(kUsage, out);
            return std::fflush(out) == 0 ? 0 : 2;
        case CommandLine::version:
            std::fprintf(out, "veldrim-report %s\n", veldrim::kVersion);
            return std::fflush(out) == 0 ? 0 : 2;
        case CommandLine::usageError:
            std::fprintf(err, "veldrim-report: %s\nTry 'veldrim-report --help' for more.\n",
                         message);
            return 2;
        case CommandLine::run:
            break;
    }
    int status = 0;
    const std::int32_t count = options.fileCount == 0 ? 1 : options.fileCount;
    for (std::int32_t f = 0; f < count; ++f) {
        const char* arg = options.fileCount == 0 ? "-" : argv[options.firstFile + f];
        const bool standardInput = std::strcmp(arg, "-") == 0;
        const char* name = standardInput ? "standard input" : arg;
        std::FILE* file = standardInput ? in : std::fopen(arg, "rb");
        if (file == nullptr) {
            std::fprintf(err, "veldrim-report: %s: cannot be opened: %s\n", name,
                         std::strerror(errno));
            status = 2;
            continue;
        }
        if (f > 0 && options.form == OutputForm::summary) std::fputc('\n', out);
        const int one = reportOn(file, name, options, out, err);
        if (!standardInput) std::fclose(file);
        if (one > status) status = one;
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
