#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veldrim-runs/job_record.hpp"
#include "veldrim-runs/search_output.hpp"

namespace veldrim::runs {

// How a search ended.
enum class Ending {
    bound,        // it met the bound
    budget,       // it ran its NITER sweeps
    timeLimit,    // the time limit stopped it, and it reported
    stopped,      // stopped after another search met the bound, and it reported
    interrupted,  // a signal to the batch (Ctrl-C, SIGTERM, ...) stopped it, and it reported
    failed,       // it ended with a status other than 0, or without its report
    forged,       // its standard error holds a mark that its job did not write
    notWritten,   // its output could not be written whole (a full disk), and it ended so
    killed,       // a signal ended it
    notStarted,   // the batch ended before its turn came
    unreachable,  // not a search: a login that could not be reached
};

// Why the batch stopped a search, if it did: it tells what an interrupted search
// was interrupted for.
enum class StopReason { none, timeLimit, bound, signal };

// Everything known of one search when the batch has ended.
struct JobFacts {
    JobMarks marks;                       // what its job wrote on its standard error
    std::optional<JobLogEntry> log;       // GNU parallel's record of its job, if it ended so
    bool outputMade = false;              // GNU parallel made its output file: it started it
    SearchOutput out;                     // what its output tells
    std::optional<std::int32_t> reached;  // the sweep that reached its bestQ
    StopReason stop = StopReason::none;   // the stop the batch sent it
    int stopSignal = 0;                   // for StopReason::signal, the signal the batch got
};

// One row of the summary.
struct SearchRow {
    std::uint32_t seed = 0;
    std::string host;  // "local" for this machine, else the login
    Ending ending = Ending::notStarted;
    int code = 0;       // the status for failed, the signal for killed and interrupted
    std::string cause;  // why the output was not written, for notWritten ("" when unknown);
                        // what was forged, for forged
    std::int32_t sweeps = 0;
    std::optional<std::int32_t> bestQ;    // the report's Q, else the last progress line's
    std::optional<std::int32_t> reached;  // the sweep at which bestQ was last lowered
    std::optional<std::int32_t> qStar;
    std::optional<double> seconds;  // how long its job ran, by GNU parallel's clock
    bool hasReport = false;         // its output is whole: it may be the best
};

// The row of the search with the given seed.
SearchRow classifySearch(std::uint32_t seed, const JobFacts& facts);

// True for the endings that make the batch's exit status 1: a search that ended
// with a status of its own, without its report, without its output written, with
// marks not its job's, or by a signal.
bool searchFailed(Ending ending);

// "bound", "time limit", "status 3", "signal SIGSEGV" and so on: the summary's words.
// The table shows them as they are; summary.tsv adds the cause of an output not
// written ("output not written: No space left on device") and what was forged.
std::string endingText(const SearchRow& row);

// The row that names a login that could not be reached.
SearchRow unreachableRow(const std::string& login);

// True when l is the better search of two with their reports: the lower bestQ,
// then the fewer sweeps to reach it, then the lower seed.
bool betterSearch(std::int32_t lBestQ, std::optional<std::int32_t> lReached, std::uint32_t lSeed,
                  std::int32_t rBestQ, std::optional<std::int32_t> rReached, std::uint32_t rSeed);

// The rows best first: searches with their report by betterSearch; then the
// others by seed; then the logins that could not be reached.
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
