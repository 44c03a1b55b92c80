#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "veldrim-runs/logins.hpp"
#include "veldrim-runs/options.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {

// A batch ready to start: the checked options, the seeds, and what runs them.
struct BatchPlan {
    Options options;
    std::vector<std::uint32_t> seeds;  // one search each, all distinct
    std::vector<Login> logins;         // -S and the login files'; at least one
    std::string dir;                   // the results' folder, made (or emptied) for this batch
    std::string program;               // veldrim here, by its absolute path
    std::string parallel;              // GNU parallel
    std::string batch;                 // the batch's number, in each job's words and marks
    std::string sshCommand;            // PARALLEL_SSH, the ssh of GNU parallel; "" for ssh
    std::int32_t processorsHere = 1;   // the processors this command may run on
    std::int32_t startQ = 0;           // Q of the starting matrix, bestQ before any sweep
};

// What the batch left: a row per login that could not be reached, then a row per
// seed, in the order of the seeds.
struct BatchResult {
    std::vector<SearchRow> rows;
    int signal = 0;           // the signal that stopped the batch, or 0
    bool atOnce = false;      // a second signal ended it at once
    bool boundStop = false;   // a search met the bound, and the batch was stopped for it
    bool parallelRan = true;  // GNU parallel could be started
};

// The output files of the search with this seed.
std::string outputPath(const std::string& dir, std::uint32_t seed);
std::string errorPath(const std::string& dir, std::uint32_t seed);

// Where one search stands at a poll of the batch.
struct SearchState {
    bool started = false;                // its start mark has been read
    bool ended = false;                  // GNU parallel has recorded its end
    bool showsProgress = false;          // its output holds a progress line
    StopReason sent = StopReason::none;  // the stop already sent to it
    double ran = 0;                      // seconds since its start mark was first read
};

// The stop to send a search now, if any: the batch's own stop (the bound met, a
// signal), else the time limit once it has run that long (timeLimit 0: none).
// A search is stopped once only, and only while it runs and shows a progress
// line: before its search, at its questions, an interrupt ends the program at
// once without a report; its first sweep takes well under a second even at full
// size.
StopReason stopToSend(const SearchState& search, StopReason batchStop, double timeLimit);

// Runs the searches through GNU parallel, in a process group of its own, and
// watches their outputs: a status line on statusStream (rewritten in place when
// it is a terminal), each search's time limit, the stop of every other search
// once one meets the bound (unless --all), and the ending signals. Each stop is
// one SIGINT to the search's own process group where it runs, so that it reports
// its best matrix; a batch stopped by the bound or a signal starts no further
// search. A second signal ends every process of the batch at once. Returns once
// no process of the batch is left here and every output is final.
BatchResult runBatch(const BatchPlan& plan, std::FILE* statusStream);

}  // namespace veldrim::runs
