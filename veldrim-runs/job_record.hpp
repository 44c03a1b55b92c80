#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrim::runs {

// What the job around one search wrote on its standard error, besides the
// program's own lines, and what the program said there. All of it is data: the
// job's standard error also carries what a remote shell and the program wrote,
// so nothing read here is ever run, and the login is only looked up among the
// logins the user gave.
struct JobMarks {
    bool started = false;  // its start mark is there
    std::string login;     // where GNU parallel ran it, as the job was told: ":" is this machine
    bool interrupted = false;  // the program said that an interrupt stopped its search
    // The program said that its standard output could not be written, with the
    // cause it gave ("No space left on device"), or "" for none; empty otherwise.
    std::optional<std::string> outputError;
    // Empty, or what on its standard error the job did not write: a line that
    // claims to be one of its marks, or a start mark of another batch or seed.
    std::string forged;
};

// The job writes one line of its own, first, before the program starts:
//   veldrim-runs: start BATCH SEED LOGIN
// where BATCH is the batch's number and SEED the search's. The program's own
// lines "veldrim: interrupted ..." and "veldrim: error writing standard
// output[: CAUSE]" are read too. Any other line that starts "veldrim-runs: " is
// not the job's: it makes forged say so.
JobMarks parseJobMarks(std::string_view err, std::string_view batch, std::uint32_t seed);

// One line of GNU parallel's job log (--joblog), which it writes as each job
// ends: its own record of the job, not the job's.
struct JobLogEntry {
    std::int64_t seq = 0;  // the job's number: 1 for the first seed
    std::string host;      // the login it ran on, as GNU parallel was given it
    double seconds = 0;    // how long the job ran, by GNU parallel's clock
    int exitValue = 0;     // the job's exit status
    int signal = 0;        // the signal that ended the job, or 0
};

// The entry of one job-log line: "SEQ\tHOST\tSTART\tRUNTIME\tSEND\tRECEIVE\tEXITVAL\t
// SIGNAL\tCOMMAND", each number whole where it is a count. Nothing for the header
// line and for the further lines of a command that holds line ends.
std::optional<JobLogEntry> parseJobLogLine(std::string_view line);

// The logins that GNU parallel left out because it could not reach them
// (--filter-hosts), from its messages: "parallel: Warning: Removed LOGIN.", each
// without the count of "n/LOGIN".
std::vector<std::string> unreachableLogins(std::string_view parallelLog);

}  // namespace veldrim::runs
