#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrim-runs/search_output.hpp"

namespace veldrim::runs {

// How a search ended.
enum class Ending {
    bound,        // it met the bound
    budget,       // it ran its NITER sweeps
    timeLimit,    // the time limit stopped it, and it reported
    stopped,      // stopped after another search met the bound, and it reported
    interrupted,  // Ctrl-C stopped it, and it reported
    failed,       // it ended with a status other than 0, or without its report
    notWritten,   // its output could not be written whole (a full disk), and it ended so
    killed,       // a signal ended it
    notStarted,   // the batch ended before its turn came
    unreachable,  // not a search: a login that could not be reached, whose searches ran elsewhere
};

// Why the batch stopped a search, if it did: it tells what an interrupted search
// was interrupted for.
enum class StopReason { none, timeLimit, bound, ctrlC };

// One row of the summary.
struct SearchRow {
    std::uint32_t seed = 0;
    std::string host;  // "local" for this machine, else the login
    Ending ending = Ending::notStarted;
    int code = 0;       // the status for failed, the signal for killed
    std::string cause;  // why the output was not written, for notWritten ("" when unknown)
    std::int32_t sweeps = 0;
    std::optional<std::int32_t> bestQ;  // the report's Q, else the last progress line's
    std::optional<std::int32_t> qStar;
    double seconds = 0;
    bool hasReport = false;  // its output is whole: it may be the best
};

// The row of the search with the given seed, from its job record, its output and
// the stop the batch sent it.
SearchRow classifySearch(std::uint32_t seed, const JobRecord& job, const SearchOutput& out,
                         StopReason stop);

// True for the endings that make the batch's exit status 1: a search that ended
// with a status of its own, without its report, without its output written, or by
// a signal.
bool searchFailed(Ending ending);

// "bound", "time limit", "status 3", "signal SIGSEGV" and so on: the summary's words.
// The table shows them as they are; summary.tsv adds the cause of an output not
// written ("output not written: No space left on device").
std::string endingText(const SearchRow& row);

// The row that names a login that could not be reached.
SearchRow unreachableRow(const std::string& login);

// The rows best first: searches with their report by the lowest bestQ, then the
// fewest sweeps, then the lowest seed; then the others by seed.
std::vector<SearchRow> rankRows(std::vector<SearchRow> rows);

// summary.tsv: a header line, then one tab-separated row per search.
std::string summaryTsv(const std::vector<SearchRow>& ranked);

// The table printed at the end, best first, 100 columns wide (a longer login is
// cut to 18 characters).
std::string summaryTable(const std::vector<SearchRow>& ranked);

// The shell command that repeats a search byte for byte: the answers, with the
// sweeps it ran as NITER when something stopped it (a search stops before a sweep
// as its budget stops it), and the program run as the batch runs it, with
// libfaketime stopping its clock at the seed's second in UTC.
std::string repeatCommand(const SearchRow& row, std::int32_t v, std::int32_t b, std::int32_t u,
                          std::int32_t Niter, const std::string& program,
                          const std::string& libfaketime);

// A word as the shell reads it back unchanged: as it is when it holds only safe
// characters, else in single quotes.
std::string shellQuoted(const std::string& word);

}  // namespace veldrim::runs
