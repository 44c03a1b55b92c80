#include "veldrim-report/command_line.hpp"

#include <cstdio>
#include <cstring>

namespace veldrim::report {

const char* const kUsage =
    "Usage: veldrim-report [options] [FILE...]\n"
    "Checks the report of a saved run of veldrim (its whole standard output; standard\n"
    "input when no FILE is given, or for -): every row sum, concurrence and column sum,\n"
    "the total Q, the bound Q* and \" OPTIMAL\" recomputed from the cells. Then says what the\n"
    "design is, or writes it in a form other tools read.\n"
    "\n"
    "Options:\n"
    "  -b, --blocks          one line per column (block): its rows, numbered from 1\n"
    "  -c, --csv FORM        CSV with a header line (RFC 4180); FORM is one of\n"
    "                          fieldbook    block,plot,treatment: a line per one\n"
    "                          incidence    v lines of b cells, 0 or 1\n"
    "                          concurrence  v x v, the replications on the diagonal\n"
    "  -j, --json            all of the above and the summary, as one JSON object\n"
    "  -p, --png FILE        a picture of the incidence and concurrence matrices (gnuplot)\n"
    "      --png-table FILE  with --png: also the values drawn, as gnuplot's table\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "A form, and the picture, are written only for a report that holds, and take one FILE.\n"
    "\n"
    "Exit status: 0 every report holds; 1 a report does not hold; 2 a file could not be\n"
    "read as a run's output, or the command line is wrong.\n";

namespace {

bool is(const char* arg, const char* a, const char* b) {
    return std::strcmp(arg, a) == 0 || (b != nullptr && std::strcmp(arg, b) == 0);
}

}  // namespace

CommandLine readCommandLine(int argc, char** argv, Options& options,
                            char (&message)[kMessageCapacity]) {
    options.form = OutputForm::summary;
    options.png = nullptr;
    options.pngTable = nullptr;
    options.firstFile = argc;
    options.fileCount = 0;
    std::int32_t forms = 0;
    bool optionsEnded = false;
    // The FILEs are moved to the end of argv, in their order, as they are met.
    std::int32_t files = 0;
    for (std::int32_t i = 1; i < argc; ++i) {
        char* arg = argv[i];
        const bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
        if (!isOption) {
            argv[1 + files++] = arg;
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        if (is(arg, "-h", "--help")) return CommandLine::help;
        if (is(arg, "--version", nullptr)) return CommandLine::version;
        if (is(arg, "-b", "--blocks")) {
            options.form = OutputForm::blocks;
            ++forms;
            continue;
        }
        if (is(arg, "-j", "--json")) {
            options.form = OutputForm::json;
            ++forms;
            continue;
        }
        // Options with a value: "--csv FORM" or "--csv=FORM", "-c FORM".
        const char* names[3][2] = {{"-c", "--csv"}, {"-p", "--png"}, {nullptr, "--png-table"}};
        const char* value = nullptr;
        std::int32_t which = -1;
        for (std::int32_t n = 0; n < 3 && which < 0; ++n) {
            const char* longName = names[n][1];
            const std::size_t length = std::strlen(longName);
            if ((names[n][0] != nullptr && std::strcmp(arg, names[n][0]) == 0) ||
                std::strcmp(arg, longName) == 0) {
                which = n;
                if (i + 1 >= argc) {
                    std::snprintf(message, kMessageCapacity, "option '%s' needs a value", arg);
                    return CommandLine::usageError;
                }
                value = argv[++i];
            } else if (std::strncmp(arg, longName, length) == 0 && arg[length] == '=') {
                which = n;
                value = arg + length + 1;
            }
        }
        if (which < 0) {
            std::snprintf(message, kMessageCapacity, "unknown option '%s'", arg);
            return CommandLine::usageError;
        }
        if (which == 0) {
            if (std::strcmp(value, "fieldbook") == 0) {
                options.form = OutputForm::fieldBook;
            } else if (std::strcmp(value, "incidence") == 0) {
                options.form = OutputForm::incidence;
            } else if (std::strcmp(value, "concurrence") == 0) {
                options.form = OutputForm::concurrence;
            } else {
                std::snprintf(message, kMessageCapacity,
                              "--csv takes fieldbook, incidence or concurrence, not '%s'", value);
                return CommandLine::usageError;
            }
            ++forms;
        } else if (which == 1) {
            options.png = value;
        } else {
            options.pngTable = value;
        }
    }
    if (forms > 1) {
        std::snprintf(message, kMessageCapacity,
                      "--blocks, --csv and --json each write standard output: give one of them");
        return CommandLine::usageError;
    }
    if (options.pngTable != nullptr && options.png == nullptr) {
        std::snprintf(message, kMessageCapacity, "--png-table goes with --png");
        return CommandLine::usageError;
    }
    if (files > 1 && (forms > 0 || options.png != nullptr)) {
        std::snprintf(message, kMessageCapacity,
                      "a form or a picture is made of one FILE, and %d are given", files);
        return CommandLine::usageError;
    }
    options.firstFile = 1;
    options.fileCount = files;
    return CommandLine::run;
}

}  // namespace veldrim::report
