#pragma once

#include <cstdint>
#include <cstdio>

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
    bool randomise;          // --randomise SEED: the field book's plan drawn from seed
    std::uint32_t seed;      // the seed of --randomise
    std::int32_t firstFile;  // the index in argv of the first FILE
    std::int32_t fileCount;  // how many FILEs follow; none: standard input
};

enum class CommandLine {
    run,         // read the files as the options say
    help,        // -h or --help
    version,     // --version
    usageError,  // message says what was wrong
};

// Reads the options and the FILEs as GNU getopt_long reads them: options and
// FILEs in any order (the FILEs are moved, in their order, after the options),
// short options bundled ("-bj") and their values joined ("-cfieldbook"), a long
// option abbreviated to any prefix that only it has, "--name=value", "--" ending
// the options, and "-" standing for standard input. A form other than the
// summary, and the picture, take one FILE at most. May be called again for
// another command line.
CommandLine readCommandLine(int argc, char** argv, Options& options,
                            char (&message)[kMessageCapacity]);

// Writes the usage text of -h and --help, made from the table of options.
void writeUsage(std::FILE* out);

}  // namespace veldrim::report
