#pragma once

#include <cstdint>

#include "veldrim-report/report_reader.hpp"

namespace veldrim::report {

// The form that standard output takes for a report that holds.
enum class OutputForm {
    summary,      // the verdict and the design in plain words (no option)
    blocks,       // --blocks
    fieldBook,    // --csv fieldbook
    incidence,    // --csv incidence
    concurrence,  // --csv concurrence
    json,         // --json
};

// What the command line asks for.
struct Options {
    OutputForm form;         // standard output's form
    const char* png;         // --png FILE: the picture's file, or null
    const char* pngTable;    // --png-table FILE: the values drawn, or null
    std::int32_t firstFile;  // the index in argv of the first FILE
    std::int32_t fileCount;  // how many FILEs follow; none: standard input
};

enum class CommandLine {
    run,         // read the files as the options say
    help,        // -h or --help
    version,     // --version
    usageError,  // message says what was wrong
};

// Reads the options and the FILEs. Options and FILEs may come in any order;
// "--" ends the options, and "-" stands for standard input. A form other than
// the summary, and the picture, take one FILE at most.
CommandLine readCommandLine(int argc, char** argv, Options& options,
                            char (&message)[kMessageCapacity]);

// The usage text of -h and --help.
extern const char* const kUsage;

}  // namespace veldrim::report
