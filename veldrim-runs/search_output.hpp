#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrim::runs {

// What one search's standard output tells: its bound line, its last progress
// line and its final report. Outputs run to many megabytes (a progress line per
// sweep), and all of this stands in their first and last few kilobytes.
struct SearchOutput {
    std::optional<std::int32_t> qStar;      // from the bound line "diss(v,b,u) Q*"
    std::int32_t sweeps = 0;                // "it" of the last progress line; 0 without one
    std::optional<std::int32_t> lastBestQ;  // "bestQ" of the last progress line
    std::optional<std::int32_t> reportQ;    // the report's total: Q of the best matrix
    bool optimal = false;                   // " OPTIMAL" follows the report
    bool complete = false;                  // the output ends with the exit prompt
};

// How many bytes from each end of an output parseSearchOutput needs: the bound
// line comes first, and the last progress line, the report (at most 75 lines of
// 354 characters) and the closing lines come last.
constexpr std::size_t kOutputHeadBytes = 4096;
constexpr std::size_t kOutputTailBytes = 64 * 1024;

// Reads an output given as its first and its last bytes (the same text twice for
// a short one); b is the design's number of columns, which fixes where the
// report's total starts on the line of column sums (a total of eight digits
// touches the last sum).
SearchOutput parseSearchOutput(std::string_view head, std::string_view tail, std::int32_t b);

// The progress line's bestQ from an output's last bytes while the search runs.
std::optional<std::int32_t> lastProgressBestQ(std::string_view tail);

// What the job around one search wrote to its standard error, besides the
// program's own lines: where it ran, when it started and ended, and the program's
// exit status as the shell gives it (128 + N for a death by signal N).
struct JobRecord {
    bool started = false;
    std::string host;      // the login GNU parallel ran it through; ":" is this machine
    long long group = 0;   // the job's process group on that machine
    double startTime = 0;  // seconds of that machine's clock
    bool ended = false;
    int status = 0;
    double endTime = 0;
    bool interrupted = false;  // the program said that an interrupt stopped its search
    // The program said that its standard output could not be written, with the
    // cause it gave ("No space left on device"), or "" for none; empty otherwise.
    std::optional<std::string> outputError;
};

// The marks the job writes, each on a line of its own:
//   veldrim-runs: start HOST GROUP SECONDS
//   veldrim-runs: end STATUS SECONDS
// and the program's own lines "veldrim: interrupted ..." and
// "veldrim: error writing standard output[: CAUSE]".
JobRecord parseJobRecord(std::string_view err);

// The logins that GNU parallel left out because it could not reach them
// (--filter-hosts), from its messages: "parallel: Warning: Removed LOGIN."
std::vector<std::string> unreachableLogins(std::string_view parallelLog);

}  // namespace veldrim::runs
