#include "veldrim-runs/batch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "veldrim-runs/search_output.hpp"
#include "veldrim-runs/seed_clock.hpp"
#include "veldrim-runs/status_line.hpp"

extern char** environ;

namespace veldrim::runs {

namespace {

// The job GNU parallel runs for each seed, on this machine or on another: a POSIX
// shell that answers the program's four questions and its exit prompt, starts its
// clock at the seed's second through libfaketime, and marks on standard error
// where it ran, its process group (GNU parallel gives each job one, here and on
// the remote side; perl is there wherever parallel runs a job), and when it
// started and ended, with the program's status. The shell catches SIGINT and
// does nothing with it, so that an interrupt of the job's group stops only the
// program, which reports, and the end mark is still written. The program is the
// one of this machine where the same path exists, else the veldrim on PATH. The
// clock is stopped at the seed's second (a date without "@"): the program reads
// it only for its seed, and a clock that ran on from there would give the next
// seed to a program slow to start (the monotonic clock, which paces the progress
// line's flushes, is left alone).
// Arguments: the seed, its clock, the four answers, the program.
constexpr const char* kJobScript = R"job(trap : INT
echo "veldrim-runs: start ${PARALLEL_SSHLOGIN:-:} $(perl -e 'print getpgrp') $(date +%s.%N)" >&2
lib=
for c in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
  /usr/local/lib/faketime/libfaketime.so.1; do
  if [ -f "$c" ]; then lib=$c; break; fi
done
p=$4
[ -x "$p" ] || p=veldrim
if [ -z "$lib" ]; then
  echo "veldrim-runs: libfaketime is not installed on $(hostname)" >&2
  st=127
else
  printf '%s\n\n' "$3" | LD_PRELOAD=$lib FAKETIME="$2" TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 "$p"
  st=$?
fi
echo "veldrim-runs: end $st $(date +%s.%N)" >&2
exit "$st"
)job";

std::atomic<int> interruptsReceived{0};
void countInterrupt(int) { interruptsReceived.fetch_add(1); }

// The first and the last bytes of a file (all of it when it is short).
bool readEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes,
              std::string& head, std::string& tail) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    head.assign(std::min(size, headBytes), '\0');
    in.seekg(0);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::size_t tailSize = std::min(size, tailBytes);
    tail.assign(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(size - tailSize));
    in.read(tail.data(), static_cast<std::streamsize>(tailSize));
    return true;
}

std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// parallel names its files after the template DIR/seed-{1}.txt: the output, and
// beside it .err and .seq.
std::string parallelErrorPath(const std::string& dir, std::uint32_t seed) {
    return outputPath(dir, seed) + ".err";
}

std::vector<std::string> parallelArguments(const BatchPlan& plan) {
    const Options& o = plan.options;
    std::vector<std::string> args = {plan.parallel, "--will-cite", "--jobs", std::to_string(o.jobs),
                                     // How parallel ends what it must end itself: SIGINT
                                     // first, as Ctrl-C stops a search, which reports
                                     // within a sweep (well under a second at full size).
                                     "--termseq", "INT,30000,TERM,2000,KILL,25", "--results",
                                     plan.dir + "/seed-{1}.txt"};
    // The time limit is kept by the batch, which stops each search where it runs;
    // parallel's own limit only ends a search that does not stop then.
    if (o.timeLimit > 0) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.3f", o.timeLimit + 60);
        args.insert(args.end(), {"--timeout", limit});
    }
    for (const auto& login : o.sshLogins) args.insert(args.end(), {"--sshlogin", login});
    for (const auto& file : o.sshLoginFiles) args.insert(args.end(), {"--sshloginfile", file});
    if (!o.sshLogins.empty() || !o.sshLoginFiles.empty()) args.push_back("--filter-hosts");
    const std::string answers = std::to_string(o.v) + ' ' + std::to_string(o.b) + ' ' +
                                std::to_string(o.u) + ' ' + std::to_string(o.Niter);
    // One command line, which parallel's shell (or the remote one) reads; parallel
    // quotes the seed and its clock where it puts them. Its -q would quote each
    // word instead, but it breaks --filter-hosts.
    args.push_back("sh -c " + shellQuoted(kJobScript) + " veldrim-runs-job {1} {2} " +
                   shellQuoted(answers) + ' ' + shellQuoted(plan.program));
    args.push_back(":::");
    for (const auto seed : plan.seeds) args.push_back(std::to_string(seed));
    args.push_back(":::+");
    for (const auto seed : plan.seeds) args.push_back(clockOfSeed(seed));
    return args;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& log, bool ownGroup) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    short flags = POSIX_SPAWN_SETSIGDEF;
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    if (ownGroup) {
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, args[0].c_str(), &files, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) {
        errno = failed;
        return -1;
    }
    return pid;
}

// Interrupts the programs of the given process groups on one host, as Ctrl-C
// interrupts one. Here that is a signal; on another machine it is a kill there,
// through ssh as parallel logs in (the login itself when it is an ssh command of
// its own, else PARALLEL_SSH or ssh before it). Interrupting the local ssh
// instead, as parallel's own stops do, would end the connection before the
// report came back. Returns the process started for it, or 0.
pid_t interruptGroups(const std::string& host, const std::vector<long long>& groups,
                      const std::string& log) {
    if (host == ":" || host.empty()) {
        for (const auto g : groups) {
            if (g > 1) kill(static_cast<pid_t>(-g), SIGINT);
        }
        return 0;
    }
    std::string command = "kill -s INT --";
    for (const auto g : groups) {
        if (g > 1) command += " -" + std::to_string(g);
    }
    const char* ssh = std::getenv("PARALLEL_SSH");
    const std::string login = host.find(' ') != std::string::npos
                                  ? host
                                  : std::string(ssh && *ssh ? ssh : "ssh") + " " + host;
    const pid_t pid = spawn({"/bin/sh", "-c", login + " " + shellQuoted(command)}, log, false);
    return pid > 0 ? pid : 0;
}

}  // namespace

std::string outputPath(const std::string& dir, std::uint32_t seed) {
    return dir + "/seed-" + std::to_string(seed) + ".txt";
}

std::string errorPath(const std::string& dir, std::uint32_t seed) {
    return dir + "/seed-" + std::to_string(seed) + ".err";
}

BatchResult runBatch(const BatchPlan& plan, std::FILE* statusStream) {
    const Options& o = plan.options;
    BatchResult result;

    struct sigaction onInterrupt {};
    onInterrupt.sa_handler = countInterrupt;
    sigemptyset(&onInterrupt.sa_mask);
    struct sigaction before {};
    interruptsReceived = 0;
    sigaction(SIGINT, &onInterrupt, &before);

    // parallel in a process group of its own: a Ctrl-C at the terminal reaches this
    // command alone, which stops each search once; a second interrupt would end a
    // search without its report.
    const std::string log = plan.dir + "/parallel.log";
    const pid_t pid = spawn(parallelArguments(plan), log, true);
    bool parallelEnded = pid <= 0;
    if (pid <= 0)
        std::fprintf(statusStream, "veldrim-runs: cannot start %s: %s\n", plan.parallel.c_str(),
                     std::strerror(errno));

    struct Watch {
        JobRecord job;
        SearchOutput out;
        std::optional<std::int32_t> runningBestQ;
        std::chrono::steady_clock::time_point seenAt;  // when its start mark was first read
        StopReason stop = StopReason::none;            // the stop sent to it, if any
    };
    std::vector<Watch> watches(plan.seeds.size());
    std::vector<pid_t> helpers;  // the ssh processes that carry stops
    // Once set, no search is to start, and every one that runs is stopped for it.
    StopReason batchStop = StopReason::none;
    const auto started = std::chrono::steady_clock::now();
    const bool terminal = isatty(fileno(statusStream)) != 0;
    std::string lastShown;
    int interruptsSeen = 0;

    while (true) {
        if (!parallelEnded) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) parallelEnded = true;
        }
        const auto now = std::chrono::steady_clock::now();
        const int interrupts = interruptsReceived.load();
        if (interrupts > interruptsSeen && !parallelEnded) {
            if (interruptsSeen == 0) {
                batchStop = StopReason::ctrlC;
                kill(pid, SIGHUP);  // parallel starts no new job
            } else {
                kill(pid, SIGTERM);  // a second Ctrl-C: parallel ends its jobs itself
            }
        }
        if (interrupts > 0) result.ctrlC = true;
        interruptsSeen = interrupts;

        // The last scan comes after parallel has ended, when every output is final.
        BatchProgress progress;
        std::map<std::string, std::vector<long long>> toStop;
        for (std::size_t i = 0; i < plan.seeds.size(); ++i) {
            Watch& w = watches[i];
            const auto seed = plan.seeds[i];
            if (!w.job.ended) {
                const bool wasStarted = w.job.started;
                w.job = parseJobRecord(wholeFile(parallelErrorPath(plan.dir, seed)));
                if (w.job.started && !wasStarted) w.seenAt = now;
                std::string head, tail;
                if (w.job.ended || parallelEnded) {
                    if (readEnds(outputPath(plan.dir, seed), kOutputHeadBytes, kOutputTailBytes,
                                 head, tail))
                        w.out = parseSearchOutput(head, tail, o.b);
                    w.runningBestQ = w.out.reportQ ? w.out.reportQ : w.out.lastBestQ;
                    if (w.job.ended && w.out.optimal && !o.all && batchStop == StopReason::none) {
                        batchStop = StopReason::bound;
                        if (!parallelEnded) kill(pid, SIGHUP);
                    }
                } else if (w.job.started && readEnds(outputPath(plan.dir, seed), kOutputHeadBytes,
                                                     4096, head, tail)) {
                    w.runningBestQ = lastProgressBestQ(tail);
                    if (!w.out.qStar) w.out = parseSearchOutput(head, "", o.b);
                }
            }
            // A program is interrupted only once it shows a progress line: before its
            // search, at its questions, an interrupt ends it at once without a report.
            // Its first sweep takes well under a second even at full size.
            if (w.job.started && !w.job.ended && w.runningBestQ && w.stop == StopReason::none &&
                !parallelEnded) {
                const double ran = std::chrono::duration<double>(now - w.seenAt).count();
                const StopReason stop = batchStop != StopReason::none ? batchStop
                                        : (o.timeLimit > 0 && ran >= o.timeLimit)
                                            ? StopReason::timeLimit
                                            : StopReason::none;
                if (stop != StopReason::none) {
                    w.stop = stop;
                    toStop[w.job.host].push_back(w.job.group);
                }
            }
            if (w.job.ended) {
                ++progress.done;
            } else if (w.job.started) {
                ++progress.running;
            } else {
                ++progress.left;
            }
            if (w.runningBestQ && (!progress.bestQ || *w.runningBestQ < *progress.bestQ)) {
                progress.bestQ = w.runningBestQ;
                progress.bestSeed = seed;
                progress.qStar = w.out.qStar;
            }
        }
        for (const auto& [host, groups] : toStop) {
            const pid_t helper = interruptGroups(host, groups, log);
            if (helper > 0) helpers.push_back(helper);
        }

        progress.seconds = std::chrono::duration<double>(now - started).count();
        const std::string line = statusLine(progress);
        if (terminal) {
            // A line wider than the terminal would wrap, and the carriage return
            // would go back to its last row alone, leaving the others on the
            // screen at every update: it is cut to the width. One column is left
            // free, since a terminal that wraps on writing the last column (as
            // some do) would move the cursor to a row of its own.
            std::string shown = line;
            winsize size{};
            if (ioctl(fileno(statusStream), TIOCGWINSZ, &size) == 0 && size.ws_col > 1 &&
                shown.size() >= size.ws_col)
                shown.resize(size.ws_col - 1u);
            std::fprintf(statusStream, "\r%s\033[K", shown.c_str());
            if (parallelEnded) std::fputc('\n', statusStream);
            std::fflush(statusStream);
        } else {
            // Redirected, a line is written when the counts or the best change, and
            // at the end.
            const std::string counts = line.substr(0, line.rfind(';'));
            if (counts != lastShown || parallelEnded) {
                std::fprintf(statusStream, "%s\n", line.c_str());
                lastShown = counts;
            }
        }
        if (parallelEnded) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (const pid_t helper : helpers) waitpid(helper, nullptr, 0);
    result.boundStop = batchStop == StopReason::bound;
    sigaction(SIGINT, &before, nullptr);

    for (const auto& login : unreachableLogins(wholeFile(log)))
        result.rows.push_back(unreachableRow(login));
    for (std::size_t i = 0; i < plan.seeds.size(); ++i) {
        const auto seed = plan.seeds[i];
        result.rows.push_back(
            classifySearch(seed, watches[i].job, watches[i].out, watches[i].stop));
        // The program's own lines and the job's marks, under the output's name.
        std::rename(parallelErrorPath(plan.dir, seed).c_str(), errorPath(plan.dir, seed).c_str());
        std::remove((outputPath(plan.dir, seed) + ".seq").c_str());
    }
    return result;
}

}  // namespace veldrim::runs
