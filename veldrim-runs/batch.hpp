#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "veldrim-runs/options.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {

// A batch ready to start: the checked options, the seeds, and what runs them.
struct BatchPlan {
    Options options;
    std::vector<std::uint32_t> seeds;  // one search each, all distinct
    std::string dir;                   // the results' folder, existing and empty
    std::string program;               // veldrim here, by its absolute path
    std::string parallel;              // GNU parallel
};

// What the batch left: a row per login that could not be reached, then a row per
// seed, in the order of the seeds.
struct BatchResult {
    std::vector<SearchRow> rows;
    bool ctrlC = false;      // Ctrl-C came
    bool boundStop = false;  // a search met the bound, and the batch was stopped for it
};

// The output files of the search with this seed.
std::string outputPath(const std::string& dir, std::uint32_t seed);
std::string errorPath(const std::string& dir, std::uint32_t seed);

// Runs the searches through GNU parallel, in a process group of its own, and
// watches their outputs: a status line on statusStream (rewritten in place when
// it is a terminal), each search's time limit, the stop of every other search
// once one meets the bound (unless --all), and Ctrl-C. Each stop is one SIGINT to
// the search's own process group where it runs, so that it reports its best
// matrix; a batch stopped by the bound or Ctrl-C starts no further search (SIGHUP
// to parallel), and a second Ctrl-C has parallel end every search itself. Returns
// once parallel has ended and every output is final.
BatchResult runBatch(const BatchPlan& plan, std::FILE* statusStream);

}  // namespace veldrim::runs
