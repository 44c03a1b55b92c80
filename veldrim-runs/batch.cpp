#include "veldrim-runs/batch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "veldrim-runs/endings.hpp"
#include "veldrim-runs/processes.hpp"
#include "veldrim-runs/search_output.hpp"
#include "veldrim-runs/seed_clock.hpp"
#include "veldrim-runs/status_line.hpp"

namespace veldrim::runs {

namespace {

using Clock = std::chrono::steady_clock;

// The job GNU parallel runs for each seed, on this machine or on another: a POSIX
// shell that marks on standard error that it started, for which batch and seed
// and where (PARALLEL_SSHLOGIN, which GNU parallel sets here and on the remote
// side), then answers the program's four questions and its exit prompt, with its
// clock started at the seed's second through libfaketime. Its exit status is the
// program's. The shell catches SIGINT and does nothing with it, so that an
// interrupt of the job's group stops only the program, which reports. The program
// is the one of this machine where the same path exists, else the veldrim on PATH.
// The clock is stopped at the seed's second (a date without "@"): the program
// reads it only for its seed, and a clock that ran on from there would give the
// next seed to a program slow to start (the monotonic clock, which paces the
// progress line's flushes, is left alone). Nothing in it is one of GNU
// parallel's replacement strings.
// Arguments: the batch, the seed, its clock, the four answers, the program.
constexpr const char* kJobScript = R"job(trap : INT
echo "veldrim-runs: start $1 $2 ${PARALLEL_SSHLOGIN:-:}" >&2
lib=
for c in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1 \
  /usr/local/lib/faketime/libfaketime.so.1; do
  if [ -f "$c" ]; then lib=$c; break; fi
done
if [ -z "$lib" ]; then
  echo "veldrim-runs-job: libfaketime is not installed on ${PARALLEL_SSHLOGIN:-:}" >&2
  exit 127
fi
p=$5
[ -x "$p" ] || p=veldrim
printf '%s\n\n' "$4" | LD_PRELOAD=$lib FAKETIME="$3" TZ=UTC0 FAKETIME_DONT_FAKE_MONOTONIC=1 "$p"
)job";

// The stop of searches on another machine, run there through ssh: for each seed,
// SIGINT (or the signal given) to the process group of the job whose words hold
// "veldrim-runs-job BATCH SEED", as ps lists them there. Its own words hold none:
// the pattern is made from its arguments. Arguments: the signal, the batch, the
// seeds.
constexpr const char* kStopScript = R"stop(sig=$1
batch=$2
shift 2
for seed in "$@"; do
  ps -A -ww -o pgid= -o args= | while read -r group words; do
    case " $words " in
      *" veldrim-runs-job $batch $seed "*) kill -s "$sig" -- "-$group" ;;
    esac
  done
done
)stop";

// One search as the batch watches it.
struct Watch {
    JobMarks marks;
    SearchOutput out;
    std::optional<JobLogEntry> log;            // GNU parallel's record, once it ended
    std::optional<std::int32_t> runningBestQ;  // the last bestQ read, with the sweep reaching it
    std::optional<std::int32_t> reached;
    Clock::time_point seenAt;            // when its start mark was first read
    StopReason stop = StopReason::none;  // the stop sent to it, if any
    const Login* login = nullptr;        // the login it runs on, once known
};

// The batch while it runs; every field is this file's.
struct Batch {
    const BatchPlan& plan;
    std::vector<Watch> watches{};
    pid_t parallel = -1;
    int log = -1;              // parallel.log: GNU parallel's standard error, and the stops'
    int jobLog = -1;           // the read end of the pipe that carries GNU parallel's job log
    std::string jobLogPart{};  // a job-log line not yet whole
    bool jobLogOpen = true;
    bool parallelEnded = false;
    StopReason batchStop = StopReason::none;  // once set, every running search is stopped
    int signal = 0;
    bool atOnce = false;
    std::vector<pid_t> helpers{};  // the processes that carry stops to other machines
    Clock::time_point started = Clock::now();
    bool terminal = false;
    std::string lastShown{};
};

std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first and the last bytes of a file (all of it when it is short), and its size.
bool readEnds(const std::string& path, std::size_t headBytes, std::size_t tailBytes,
              std::string& head, std::string& tail, std::uint64_t& size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    size = static_cast<std::uint64_t>(in.tellg());
    head.assign(std::min<std::uint64_t>(size, headBytes), '\0');
    in.seekg(0);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    const std::size_t tailSize = std::min<std::uint64_t>(size, tailBytes);
    tail.assign(tailSize, '\0');
    in.seekg(static_cast<std::streamoff>(size - tailSize));
    in.read(tail.data(), static_cast<std::streamsize>(tailSize));
    return true;
}

ReadOutput readerOf(const std::string& path) {
    return [path](std::uint64_t offset, std::size_t length) {
        std::ifstream in(path, std::ios::binary);
        std::string piece(length, '\0');
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(piece.data(), static_cast<std::streamsize>(length));
        piece.resize(static_cast<std::size_t>(in.gcount()));
        return piece;
    };
}

// GNU parallel names its files after the template seed-{1}.txt in the folder it
// starts in: the output, and beside it .err and .seq.
std::string parallelErrorPath(const std::string& dir, std::uint32_t seed) {
    return outputPath(dir, seed) + ".err";
}

std::vector<std::string> parallelArguments(const BatchPlan& plan, int jobLog) {
    const Options& o = plan.options;
    // One search per processor of each machine, or as many as its login's count
    // (which parallelForm fills in from -j and n/LOGIN) allows.
    std::vector<std::string> args = {plan.parallel, "--will-cite", "--jobs", "100%",
                                     // How parallel ends what it must end itself: SIGINT
                                     // first, as Ctrl-C stops a search, which reports
                                     // within a sweep (well under a second at full size).
                                     "--termseq", "INT,30000,TERM,2000,KILL,25",
                                     // Relative to the folder it starts in: the folder's
                                     // name is never a template of parallel's.
                                     "--results", "seed-{1}.txt", "--joblog",
                                     "/dev/fd/" + std::to_string(jobLog)};
    // The time limit is kept by the batch, which stops each search where it runs;
    // parallel's own limit only ends a search that does not stop then.
    if (o.timeLimit > 0) {
        char limit[32];
        std::snprintf(limit, sizeof limit, "%.3f", o.timeLimit + 60);
        args.insert(args.end(), {"--timeout", limit});
    }
    bool remote = false;
    for (const auto& login : plan.logins) {
        args.insert(args.end(), {"--sshlogin", parallelForm(login, o.jobs, plan.processorsHere)});
        remote = remote || !isThisMachine(login);
    }
    if (remote) args.push_back("--filter-hosts");
    const std::string answers = std::to_string(o.v) + ' ' + std::to_string(o.b) + ' ' +
                                std::to_string(o.u) + ' ' + std::to_string(o.Niter);
    // One command line, which parallel's shell (or the remote one) reads; parallel
    // quotes the seed, its clock and the program where it puts them. Its -q would
    // quote each word instead, but it breaks --filter-hosts.
    args.push_back("sh -c " + shellQuoted(kJobScript) + " veldrim-runs-job " + plan.batch +
                   " {1} {2} " + shellQuoted(answers) + " {3}");
    args.push_back(":::");
    for (const auto seed : plan.seeds) args.push_back(std::to_string(seed));
    args.push_back(":::+");
    for (const auto seed : plan.seeds) args.push_back(clockOfSeed(seed));
    args.push_back(":::+");
    for (std::size_t i = 0; i < plan.seeds.size(); ++i) args.push_back(plan.program);
    return args;
}

// Starts GNU parallel in the results' folder; false when it could not be started.
bool startParallel(Batch& b, std::FILE* statusStream) {
    const BatchPlan& plan = b.plan;
    b.log =
        open((plan.dir + "/parallel.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int ends[2];
    const int folder = open(plan.dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (b.log < 0 || folder < 0 || pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(statusStream, "veldrim-runs: cannot start a batch in %s: %s\n",
                     plan.dir.c_str(), std::strerror(errno));
        if (folder >= 0) close(folder);
        return false;
    }
    SpawnRequest request;
    request.args = parallelArguments(plan, ends[1]);
    request.err = b.log;
    request.keep = ends[1];
    request.folder = folder;
    // In a process group of its own: a Ctrl-C at the terminal, or a signal to this
    // command's group, reaches this command alone, which stops each search once.
    request.ownGroup = true;
    b.parallel = spawnProcess(request);
    const int cause = errno;
    close(ends[1]);
    close(folder);
    b.jobLog = ends[0];
    fcntl(b.jobLog, F_SETFL, O_NONBLOCK);
    if (b.parallel < 0)
        std::fprintf(statusStream, "veldrim-runs: cannot start %s: %s\n", plan.parallel.c_str(),
                     std::strerror(cause));
    return b.parallel > 0;
}

// Takes what GNU parallel has written of its job log: an entry per ended job.
void readJobLog(Batch& b) {
    char buffer[4096];
    while (b.jobLogOpen) {
        const ssize_t n = read(b.jobLog, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // nothing more for now
        if (n == 0) b.jobLogOpen = false;
        b.jobLogPart.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        std::size_t end = 0;
        while ((end = b.jobLogPart.find('\n')) != std::string::npos) {
            const auto entry = parseJobLogLine(std::string_view(b.jobLogPart).substr(0, end));
            b.jobLogPart.erase(0, end + 1);
            if (!entry || entry->seq < 1 ||
                entry->seq > static_cast<std::int64_t>(b.watches.size()))
                continue;
            b.watches[static_cast<std::size_t>(entry->seq - 1)].log = entry;
        }
    }
}

// The login of a start mark among the logins given, or nothing: a login that no
// one gave is data that nothing is sent to.
const Login* loginNamed(const BatchPlan& plan, const std::string& text) {
    for (const auto& login : plan.logins) {
        if (login.text == text) return &login;
    }
    return nullptr;
}

// Reads one search's marks and output as far as they go now.
void scanSearch(Batch& b, std::size_t i, Clock::time_point now, bool final) {
    Watch& w = b.watches[i];
    const BatchPlan& plan = b.plan;
    const auto seed = plan.seeds[i];
    const bool wasStarted = w.marks.started;
    w.marks = parseJobMarks(wholeFile(parallelErrorPath(plan.dir, seed)), plan.batch, seed);
    if (w.marks.started && !wasStarted) w.seenAt = now;
    if (w.marks.started && !w.login) {
        w.login = loginNamed(plan, w.marks.login);
        if (!w.login && w.marks.forged.empty())
            w.marks.forged = "a start mark that names the login '" + w.marks.login.substr(0, 60) +
                             "', which was not given";
    }
    if (!w.marks.started) return;
    const std::string path = outputPath(plan.dir, seed);
    std::string head, tail;
    std::uint64_t size = 0;
    if (!readEnds(path, kOutputHeadBytes, final ? kOutputTailBytes : 4096, head, tail, size))
        return;
    const auto before = w.runningBestQ;
    if (final) {
        w.out = parseSearchOutput(head, tail, plan.options.b);
        w.runningBestQ = w.out.reportQ ? w.out.reportQ : w.out.lastBestQ;
    } else {
        if (!w.out.qStar) w.out = parseSearchOutput(head, "", plan.options.b);
        if (const auto q = lastProgressBestQ(tail)) w.runningBestQ = q;
    }
    if (w.runningBestQ && (w.runningBestQ != before || final))
        w.reached = sweepReaching(readerOf(path), size, *w.runningBestQ, plan.startQ);
}

// Reads the outputs of the searches that have ended (whole) and of those that
// run (their ends); the bound met stops the batch.
void scanSearches(Batch& b, Clock::time_point now) {
    for (std::size_t i = 0; i < b.watches.size(); ++i) {
        Watch& w = b.watches[i];
        if (!w.log || !w.out.complete) scanSearch(b, i, now, w.log.has_value());
        if (w.log && w.out.optimal && !b.plan.options.all && b.batchStop == StopReason::none) {
            b.batchStop = StopReason::bound;
            if (!b.parallelEnded) kill(b.parallel, SIGHUP);  // parallel starts no new job
        }
    }
}

// Where the batch stands, from the marks and the job log as last read.
BatchProgress progressOf(const Batch& b, Clock::time_point now) {
    BatchProgress progress;
    std::optional<std::int32_t> bestReached;
    for (std::size_t i = 0; i < b.watches.size(); ++i) {
        const Watch& w = b.watches[i];
        if (w.log) {
            ++progress.done;
        } else if (w.marks.started) {
            ++progress.running;
        } else {
            ++progress.left;
        }
        const auto seed = b.plan.seeds[i];
        if (w.runningBestQ &&
            (!progress.bestQ || betterSearch(*w.runningBestQ, w.reached, seed, *progress.bestQ,
                                             bestReached, progress.bestSeed))) {
            progress.bestQ = w.runningBestQ;
            bestReached = w.reached;
            progress.bestSeed = seed;
            progress.qStar = w.out.qStar;
        }
    }
    progress.seconds = std::chrono::duration<double>(now - b.started).count();
    return progress;
}

// A signal (SIGINT as Ctrl-C, or SIGKILL) to the given searches of one login:
// here to each one's process group; on another machine through the stop script
// there, by ssh as GNU parallel logs in. Interrupting the local ssh instead, as
// parallel's own stops do, would end the connection before the report came back.
void signalSearches(Batch& b, const Login& login, const std::vector<std::uint32_t>& seeds,
                    int signal) {
    if (isThisMachine(login)) {
        for (const auto seed : seeds) {
            if (const auto group = jobGroup(b.plan.batch, seed)) kill(-*group, signal);
        }
        return;
    }
    std::string command = "sh -c " + shellQuoted(kStopScript) + " veldrim-runs-stop " +
                          (signal == SIGKILL ? "KILL " : "INT ") + b.plan.batch;
    // Appended piece by piece: GCC 12 warns of an overlap (-Wrestrict) in " " +
    // std::to_string(seed) that cannot occur.
    for (const auto seed : seeds) {
        command += ' ';
        command += std::to_string(seed);
    }
    SpawnRequest request;
    request.args = loginCommand(login, b.plan.sshCommand, command);
    request.err = b.log;
    request.ownGroup = true;  // a signal to this command's group does not end a stop under way
    // posix_spawn takes a path: ssh as a shell finds it along PATH.
    if (request.args.front().find('/') == std::string::npos) {
        const std::string found = onPath(request.args.front());
        if (!found.empty()) request.args.front() = found;
    }
    const pid_t helper = spawnProcess(request);
    if (helper > 0) b.helpers.push_back(helper);
}

// Sends each running search the stop that is due, grouped by login.
void sendStops(Batch& b, Clock::time_point now) {
    std::map<const Login*, std::vector<std::uint32_t>> due;
    for (std::size_t i = 0; i < b.watches.size(); ++i) {
        Watch& w = b.watches[i];
        SearchState state;
        state.started = w.marks.started;
        state.ended = w.log.has_value() || b.parallelEnded;
        state.showsProgress = w.runningBestQ.has_value();
        state.sent = w.stop;
        state.ran = std::chrono::duration<double>(now - w.seenAt).count();
        const StopReason stop = stopToSend(state, b.batchStop, b.plan.options.timeLimit);
        if (stop == StopReason::none) continue;
        w.stop = stop;
        due[w.login].push_back(b.plan.seeds[i]);
    }
    for (const auto& [login, seeds] : due) {
        if (login) {
            signalSearches(b, *login, seeds, SIGINT);
        } else if (!b.parallelEnded) {
            // A search whose mark names no login given cannot be reached by a stop
            // of the batch's own: parallel ends it (and every other) itself.
            kill(b.parallel, SIGTERM);
        }
    }
}

// Waits for the stops under way, at most the given time (an ssh that hangs is
// ended with the rest of the batch).
void awaitHelpers(Batch& b, std::chrono::seconds most) {
    const auto deadline = Clock::now() + most;
    for (const pid_t helper : b.helpers) {
        int status = 0;
        while (!reapedNow(helper, status) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends every search at once: SIGKILL to the jobs on the other machines, through
// ssh (GNU parallel's worker there would end them too once its connection is
// gone, but only after its own sequence of signals), then to every process
// below this command, parallel and the ssh of each remote job with them.
void endAtOnce(Batch& b) {
    std::map<const Login*, std::vector<std::uint32_t>> running;
    for (std::size_t i = 0; i < b.watches.size(); ++i) {
        const Watch& w = b.watches[i];
        if (w.marks.started && !w.log && w.login && !isThisMachine(*w.login))
            running[w.login].push_back(b.plan.seeds[i]);
    }
    for (const auto& [login, seeds] : running) signalSearches(b, *login, seeds, SIGKILL);
    awaitHelpers(b, std::chrono::seconds(5));
    killDescendants();
    b.parallelEnded = true;
}

// The first ending signal stops the batch as the bound does; a second one ends
// it at once.
void takeSignals(Batch& b) {
    const int signal = firstEndingSignal();
    if (signal != 0 && b.signal == 0) {
        b.signal = signal;
        b.batchStop = StopReason::signal;
        if (!b.parallelEnded) kill(b.parallel, SIGHUP);  // parallel starts no new job
    }
    if (secondEndingSignal() && !b.atOnce) {
        b.atOnce = true;
        endAtOnce(b);
    }
}

void showStatus(Batch& b, const BatchProgress& progress, std::FILE* statusStream) {
    if (b.terminal) {
        // A line wider than the terminal would wrap, and the carriage return would
        // go back to its last row alone, leaving the others on the screen at every
        // update: it is made to fit. One column is left free, since a terminal that
        // wraps on writing the last column (as some do) would move the cursor to a
        // row of its own. A terminal that gives no width (0 columns) gets the whole
        // line.
        winsize size{};
        std::size_t width = 0;
        if (ioctl(fileno(statusStream), TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
            width = size.ws_col - 1u;
        const std::string line = statusLine(progress, width);
        std::fprintf(statusStream, "\r%s\033[K", line.c_str());
        if (b.parallelEnded) std::fputc('\n', statusStream);
        std::fflush(statusStream);
        return;
    }
    // Redirected, a line is written when the counts or the best change, and at the end.
    const std::string line = statusLine(progress);
    const std::string counts = line.substr(0, line.rfind(';'));
    if (counts != b.lastShown || b.parallelEnded) {
        std::fprintf(statusStream, "%s\n", line.c_str());
        b.lastShown = counts;
    }
}

// The rows once every process of the batch has ended.
void collectRows(Batch& b, BatchResult& result) {
    const BatchPlan& plan = b.plan;
    for (const auto& login : unreachableLogins(wholeFile(plan.dir + "/parallel.log")))
        result.rows.push_back(unreachableRow(login));
    for (std::size_t i = 0; i < plan.seeds.size(); ++i) {
        const auto seed = plan.seeds[i];
        Watch& w = b.watches[i];
        JobFacts facts;
        facts.marks = w.marks;
        facts.log = w.log;
        facts.outputMade = access(outputPath(plan.dir, seed).c_str(), F_OK) == 0;
        facts.out = w.out;
        facts.reached = w.reached;
        facts.stop = w.stop;
        facts.stopSignal = b.signal;
        result.rows.push_back(classifySearch(seed, facts));
        // The program's own lines and the job's marks, under the output's name.
        std::rename(parallelErrorPath(plan.dir, seed).c_str(), errorPath(plan.dir, seed).c_str());
        std::remove((outputPath(plan.dir, seed) + ".seq").c_str());
    }
}

}  // namespace

std::string outputPath(const std::string& dir, std::uint32_t seed) {
    return dir + "/seed-" + std::to_string(seed) + ".txt";
}

std::string errorPath(const std::string& dir, std::uint32_t seed) {
    return dir + "/seed-" + std::to_string(seed) + ".err";
}

StopReason stopToSend(const SearchState& s, StopReason batchStop, double timeLimit) {
    if (!s.started || s.ended || !s.showsProgress || s.sent != StopReason::none)
        return StopReason::none;
    if (batchStop != StopReason::none) return batchStop;
    if (timeLimit > 0 && s.ran >= timeLimit) return StopReason::timeLimit;
    return StopReason::none;
}

BatchResult runBatch(const BatchPlan& plan, std::FILE* statusStream) {
    Batch b{plan, std::vector<Watch>(plan.seeds.size())};
    BatchResult result;
    b.terminal = isatty(fileno(statusStream)) != 0;
    adoptOrphans();
    result.parallelRan = startParallel(b, statusStream);
    b.parallelEnded = !result.parallelRan;
    while (true) {
        int status = 0;
        if (!b.parallelEnded && reapedNow(b.parallel, status)) b.parallelEnded = true;
        const auto now = Clock::now();
        takeSignals(b);
        if (b.atOnce) break;
        // The marks before the job log: parallel logs a job's end before it starts
        // the next one, so a search whose start mark is read has the end of the one
        // it followed in the log read after it, and the two never count as running
        // side by side.
        scanSearches(b, now);
        if (b.jobLog >= 0) readJobLog(b);
        sendStops(b, now);
        // The last poll, once parallel has ended: every output final, the log whole.
        if (b.parallelEnded) scanSearches(b, now);
        const BatchProgress progress = progressOf(b, now);
        showStatus(b, progress, statusStream);
        if (b.parallelEnded) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    awaitHelpers(b, std::chrono::seconds(30));
    // Nothing of the batch is left running: anything still below this command
    // (a process that a job left behind, a stop that hung) is ended.
    killDescendants();
    if (b.jobLog >= 0) readJobLog(b);
    // The last look at each output; one that a look after its job-log entry
    // already read whole has not changed since, its job being over.
    for (std::size_t i = 0; i < b.watches.size(); ++i) {
        const Watch& w = b.watches[i];
        if (!w.log || !w.out.complete) scanSearch(b, i, Clock::now(), true);
    }
    if (b.jobLog >= 0) close(b.jobLog);
    if (b.log >= 0) close(b.log);
    result.signal = b.signal;
    result.atOnce = b.atOnce;
    result.boundStop = b.batchStop == StopReason::bound;
    collectRows(b, result);
    return result;
}

}  // namespace veldrim::runs
