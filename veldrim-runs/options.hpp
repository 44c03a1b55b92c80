#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrim-runs/logins.hpp"

namespace veldrim::runs {

// What the command line asks for: a batch of seeded searches of one design.
struct Options {
    std::int32_t v = 0;      // rows, kMinRows to kMaxRows
    std::int32_t b = 0;      // columns, kMinColumns to kMaxColumns
    std::int32_t u = 0;      // ones, 0 to v*b
    std::int32_t Niter = 0;  // the fourth answer, passed on as given
    std::int32_t runs = 0;   // searches in the batch; -n, or the seeds given, or the processors
    std::int32_t jobs = 0;   // -j: at most this many at once on each machine; 0: not given
    std::vector<std::uint32_t> seeds;        // the seeds given with --seeds; empty: drawn at random
    double timeLimit = 0;                    // seconds each search may run; 0: no limit
    bool all = false;                        // every search runs to its own end
    std::string out;                         // -o; empty: a new folder named when the batch starts
    std::vector<Login> logins;               // -S, in their order; none: this machine alone
    std::vector<std::string> sshLoginFiles;  // --sshloginfile, read by the command
};

// What the command is to do.
enum class Action { runBatch, showHelp, showVersion };

// The outcome of reading the command line: an action, or a usage error whose
// message names the argument and, for a number, its range.
struct Parsed {
    Action action = Action::runBatch;
    Options options;
    std::string error;  // empty unless the command line is refused
};

// Reads the arguments after the command's name as GNU getopt_long reads them
// (bundled short options, -xVALUE and --name=VALUE, unambiguous abbreviations of
// the long names, options among the operands, "--" before operands only); a word
// that is a negative whole number is an operand (NITER may be one) or an option's
// value. processors is the default of -n. Nothing is checked on disk here: the
// folder, the login files and the programs are the command's to check. May be
// called any number of times in one process.
Parsed parseCommandLine(const std::vector<std::string>& args, std::int32_t processors);

// The seeds of "S1,S2,..." or "FIRST-LAST", each 0 to 4294967295, or nothing
// when the list is malformed or names a seed twice (error says which).
std::optional<std::vector<std::uint32_t>> parseSeedList(const std::string& text,
                                                        std::string& error);

// The text of -h/--help, its option lines made from the table of options.
std::string usageText();

}  // namespace veldrim::runs
