#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrim::runs {

// The processes of a batch, on Linux: the one home of the calls that start,
// find, signal and reap them.

// The processors this process may run on (its affinity mask, as nproc counts
// them); at least 1.
std::int32_t processorsHere();

// How to start a process: its words (the first a path), and what it gets.
struct SpawnRequest {
    std::vector<std::string> args;
    std::vector<std::string> environment;  // empty: this process's own
    int out = -1;                          // its standard output; -1: /dev/null
    int err = -1;                          // its standard error; -1: /dev/null
    int keep = -1;          // one more descriptor it keeps open under the same number, or -1
    int folder = -1;        // a folder it starts in, as a descriptor; -1: this one
    bool ownGroup = false;  // a process group of its own, which no signal to ours reaches
};

// Starts a process with standard input from /dev/null, every signal at its
// default and none blocked; returns its id, or -1 with errno set.
pid_t spawnProcess(const SpawnRequest& request);

// A program by name along PATH, by its absolute path; empty when there is none.
std::string onPath(const std::string& name);

// Whether path is a regular file that this process may execute.
bool isExecutable(const std::string& path);

// The standard output of a command run to its end (its first 4 KiB), or nothing
// when it could not be started.
std::optional<std::string> outputOf(const std::vector<std::string>& args);

// Makes this process the one that orphans below it are handed to, so that a
// process left behind by a child that ended is still found (and reaped) here.
void adoptOrphans();

// The ids of every process below this one, children first.
std::vector<pid_t> descendants();

// SIGKILL to every process below this one until none is left, each reaped;
// waits at most about 10 s for them.
void killDescendants();

// Reaps a child that has ended without waiting; true when pid was reaped now
// (its status in status) or before.
bool reapedNow(pid_t pid, int& status);

// The process group of the job started as "sh -c SCRIPT veldrim-runs-job BATCH
// SEED ...", found by its words among the processes here; nothing when no such
// process runs, or when its group is this process's own.
std::optional<pid_t> jobGroup(const std::string& batch, std::uint32_t seed);

}  // namespace veldrim::runs
