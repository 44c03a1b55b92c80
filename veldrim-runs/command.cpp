#include "veldrim-runs/command.hpp"

#include <fcntl.h>
#include <glob.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "design/incidence_matrix.hpp"
#include "design/version.hpp"
#include "veldrim-runs/batch.hpp"
#include "veldrim-runs/endings.hpp"
#include "veldrim-runs/options.hpp"
#include "veldrim-runs/processes.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {

namespace {

namespace fs = std::filesystem;

// veldrim beside this command (installed together, or both in a build
// directory), else the one on PATH.
std::string findProgram() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        const std::string beside = fs::path(self).parent_path() / "veldrim";
        if (isExecutable(beside)) return beside;
    }
    return onPath("veldrim");
}

// GNU parallel, not the other program of that name (moreutils'): its --version
// says so.
bool isGnuParallel(const std::string& path) {
    const auto said = outputOf({path, "--version"});
    return said && said->rfind("GNU parallel", 0) == 0;
}

// libfaketime here, by its path; empty when it is not installed.
std::string findLibfaketime() {
    for (const char* pattern :
         {"/usr/lib/*/faketime/libfaketime.so.1", "/usr/lib/faketime/libfaketime.so.1",
          "/usr/local/lib/faketime/libfaketime.so.1"}) {
        glob_t found{};
        std::string path;
        if (glob(pattern, 0, nullptr, &found) == 0 && found.gl_pathc > 0) path = found.gl_pathv[0];
        globfree(&found);
        if (!path.empty()) return path;
    }
    return "";
}

std::mt19937_64 seededDraw() {
    std::random_device device;
    return std::mt19937_64((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                           static_cast<std::uint64_t>(std::time(nullptr)));
}

std::vector<std::uint32_t> randomSeeds(std::int32_t count) {
    auto draw = seededDraw();
    std::set<std::uint32_t> seen;
    std::vector<std::uint32_t> seeds;
    while (static_cast<std::int32_t>(seeds.size()) < count) {
        const auto seed = static_cast<std::uint32_t>(draw());
        if (seen.insert(seed).second) seeds.push_back(seed);
    }
    return seeds;
}

// The name of a new folder for the batch: the design and the time.
std::string defaultFolder(const Options& o) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "veldrim-runs-" + std::to_string(o.v) + "-" + std::to_string(o.b) + "-" +
           std::to_string(o.u) + "-" + stamp;
}

// Makes the results' folder, which is the batch's alone from here on: by default
// a new one, whose name takes "-2", "-3", ... where a batch started in the same
// second has taken it (mkdir fails for all but one of two at once); with --out,
// that folder, new or empty, claimed by creating parallel.log in it, which fails
// for all but one batch. Empty on success, else the refusal.
std::string makeFolder(const Options& o, std::string& dir) {
    if (o.out.empty()) {
        const std::string base = defaultFolder(o);
        for (int n = 1; n <= 1000; ++n) {
            dir = n == 1 ? base : base + "-" + std::to_string(n);
            if (mkdir(dir.c_str(), 0777) == 0) return "";
            if (errno != EEXIST)
                return "cannot create the folder " + dir + ": " + std::strerror(errno);
        }
        return "cannot create the folder " + base + ": 1000 of that name exist";
    }
    dir = o.out;
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) return "--out " + dir + " exists and is not a folder";
        if (!fs::is_empty(dir, ec)) return "--out " + dir + " exists and is not empty";
        if (access(dir.c_str(), W_OK) != 0) return "--out " + dir + ": " + std::strerror(errno);
    } else if (mkdir(dir.c_str(), 0777) != 0) {
        return "cannot create the folder " + dir + ": " + std::strerror(errno);
    }
    const int claim =
        open((dir + "/parallel.log").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (claim < 0) return "--out " + dir + " is taken by another batch";
    close(claim);
    return "";
}

// Writes text to path through a file beside it that is renamed into place only
// once it is whole, so that a failed write leaves no file that claims otherwise.
bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
    const std::string partial = path + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "wb");
    if (!f) {
        error = partial + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const int writeCause = errno;
    errno = 0;
    const bool closed = std::fclose(f) == 0;
    const int closeCause = errno;
    if (!wrote || !closed) {
        const int cause = !wrote ? writeCause : closeCause;
        error = path + ": " + (cause != 0 ? std::strerror(cause) : "write failed");
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = path + ": " + std::strerror(errno);
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

bool copyWhole(const std::string& from, const std::string& to, std::string& error) {
    const std::string partial = to + ".partial";
    std::error_code ec;
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(partial, to, ec);
    if (ec) {
        error = to + ": " + ec.message();
        fs::remove(partial, ec);
        return false;
    }
    return true;
}

int usageError(std::FILE* err, const std::string& message) {
    std::fprintf(err, "veldrim-runs: %s\nTry 'veldrim-runs --help' for more information.\n",
                 message.c_str());
    return 2;
}

// Fills in what runs the batch and checks that it is there; empty on success,
// else the refusal.
std::string findTools(BatchPlan& plan, std::string& libfaketime) {
    plan.program = findProgram();
    if (plan.program.empty()) return "no veldrim to run: none beside veldrim-runs and none on PATH";
    plan.parallel = onPath("parallel");
    if (plan.parallel.empty() || !isGnuParallel(plan.parallel))
        return "GNU parallel is not installed (Debian: apt-get install parallel)";
    libfaketime = findLibfaketime();
    if (libfaketime.empty())
        return "libfaketime is not installed (Debian: apt-get install faketime)";
    return "";
}

// Every login of the batch: -S's, then each login file's; this machine alone
// when there are none. Empty on success, else the refusal.
std::string gatherLogins(const Options& o, std::vector<Login>& logins) {
    logins = o.logins;
    for (const auto& file : o.sshLoginFiles) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return "--sshloginfile " + file + ": " + std::strerror(errno);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::string error;
        if (!parseLoginFile(text, logins, error)) return "--sshloginfile " + file + ": " + error;
    }
    if (o.sshLoginFiles.size() + o.logins.size() > 0 && logins.empty())
        return "--sshloginfile: no login in the files given";
    if (logins.empty()) logins.push_back({":", 0});
    return "";
}

// The plan of the batch, all checked before anything starts; empty on success,
// else the refusal.
std::string planBatch(const Options& o, BatchPlan& plan, std::string& libfaketime) {
    plan.options = o;
    std::string refusal = findTools(plan, libfaketime);
    if (refusal.empty()) refusal = gatherLogins(o, plan.logins);
    if (!refusal.empty()) return refusal;
    plan.seeds = o.seeds.empty() ? randomSeeds(o.runs) : o.seeds;
    plan.batch = std::to_string(seededDraw()() >> 1);
    const char* ssh = std::getenv("PARALLEL_SSH");
    plan.sshCommand = ssh ? ssh : "";
    plan.processorsHere = processorsHere();
    static IncidenceMatrix start;
    plan.startQ = buildCyclicMatrix(start, o.v, o.b, o.u);
    return "";
}

// What the batch's end says on standard error, besides the rows.
struct Verdict {
    int status = 0;                // 0, or 1 when a search failed or was lost
    bool parallelToBlame = false;  // GNU parallel's log may say why
    bool anyUnwritten = false;     // a search could not write its output
};

// A search left unstarted with nothing to stop the batch means that GNU parallel
// ended early: that batch did not do what it was asked. GNU parallel's log is
// named when a search failed or was lost, unless every such search failed only
// for want of room for its output, which the program's own message names.
Verdict judge(const BatchPlan& plan, const BatchResult& batch, const std::vector<SearchRow>& ranked,
              std::FILE* err) {
    Verdict v;
    for (const auto& row : ranked) {
        const bool lost = row.ending == Ending::notStarted && batch.signal == 0 && !batch.boundStop;
        if (searchFailed(row.ending) || lost) v.status = 1;
        if ((searchFailed(row.ending) && row.ending != Ending::notWritten &&
             row.ending != Ending::forged) ||
            lost)
            v.parallelToBlame = true;
        if (row.ending == Ending::notWritten) {
            v.anyUnwritten = true;
            std::fprintf(err,
                         "veldrim-runs: %s: the search of seed %u could not write it whole%s%s\n",
                         outputPath(plan.dir, row.seed).c_str(), row.seed,
                         row.cause.empty() ? "" : ": ", row.cause.c_str());
        }
        if (row.ending == Ending::forged)
            std::fprintf(err, "veldrim-runs: %s: %s\n", errorPath(plan.dir, row.seed).c_str(),
                         row.cause.c_str());
    }
    return v;
}

// The logins that could not be reached, and whether any search ran at all.
void tellUnreachable(const std::vector<SearchRow>& ranked, std::FILE* err) {
    bool anyRan = false;
    for (const auto& row : ranked)
        anyRan = anyRan || (row.ending != Ending::unreachable && row.ending != Ending::notStarted);
    for (const auto& row : ranked) {
        if (row.ending != Ending::unreachable) continue;
        std::fprintf(err, "veldrim-runs: %s could not be reached%s\n", row.host.c_str(),
                     anyRan ? "; its searches ran on the other logins" : "");
    }
    if (!anyRan && !ranked.empty() && ranked.back().ending == Ending::unreachable)
        std::fprintf(err, "veldrim-runs: no login could be reached: no search ran\n");
}

// The best search and the command that repeats it, or that none reported.
void tellBest(const BatchPlan& plan, const SearchRow* best, bool bestWritten,
              const std::string& libfaketime, std::FILE* out) {
    const Options& o = plan.options;
    if (!best) {
        std::fprintf(out, "\nno search came to its report; the outputs are in %s\n",
                     plan.dir.c_str());
        return;
    }
    const std::string program = best->host == "local" ? plan.program : "veldrim";
    // Where best.txt could not be written, the output it would copy is named.
    const std::string where =
        bestWritten ? plan.dir + "/best.txt"
                    : outputPath(plan.dir, best->seed) + " (best.txt could not be written)";
    std::fprintf(out, "\nbest: seed %u, bestQ %d (Q* %d), in %s; it repeats with\n", best->seed,
                 best->bestQ.value_or(0), best->qStar.value_or(0), where.c_str());
    std::fprintf(out, "  %s\n",
                 repeatCommand(*best, o.v, o.b, o.u, o.Niter, program, libfaketime).c_str());
}

bool isEmptyFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) != 0 || st.st_size == 0;
}

// Writes summary.tsv and best.txt, prints the table and the best search, and
// returns the exit status.
int finishBatch(const BatchPlan& plan, const BatchResult& batch, const std::string& libfaketime,
                std::FILE* out, std::FILE* err) {
    const auto ranked = rankRows(batch.rows);
    const Verdict verdict = judge(plan, batch, ranked, err);
    std::string error;
    bool written = writeWhole(plan.dir + "/summary.tsv", summaryTsv(ranked), error);
    if (!written) std::fprintf(err, "veldrim-runs: error writing %s\n", error.c_str());
    const SearchRow* best = !ranked.empty() && ranked.front().hasReport ? &ranked.front() : nullptr;
    bool bestWritten = best != nullptr;
    if (best && !copyWhole(outputPath(plan.dir, best->seed), plan.dir + "/best.txt", error)) {
        std::fprintf(err, "veldrim-runs: error writing %s\n", error.c_str());
        written = false;
        bestWritten = false;
    }
    tellUnreachable(ranked, err);
    std::fputs(summaryTable(ranked).c_str(), out);
    tellBest(plan, best, bestWritten, libfaketime, out);
    if (std::fflush(out) != 0) written = false;
    const std::string log = plan.dir + "/parallel.log";
    if ((verdict.parallelToBlame || (batch.signal == 0 && !best && !verdict.anyUnwritten)) &&
        !isEmptyFile(log))
        std::fprintf(err, "veldrim-runs: GNU parallel's own messages are in %s\n", log.c_str());
    if (batch.signal != 0) return 128 + batch.signal;
    if (!written || !batch.parallelRan) return 1;
    return verdict.status;
}

}  // namespace

int runCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const Parsed parsed = parseCommandLine(args, processorsHere());
    if (!parsed.error.empty()) return usageError(err, parsed.error);
    if (parsed.action == Action::showHelp) {
        std::fputs(usageText().c_str(), out);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    if (parsed.action == Action::showVersion) {
        std::fprintf(out, "veldrim-runs %s\n", kVersion);
        return std::fflush(out) == 0 ? 0 : 1;
    }
    BatchPlan plan;
    std::string libfaketime;
    std::string refusal = planBatch(parsed.options, plan, libfaketime);
    if (refusal.empty()) refusal = makeFolder(parsed.options, plan.dir);
    if (!refusal.empty()) return usageError(err, refusal);
    // From the folder on, every ending signal ends the batch as Ctrl-C does.
    catchEndingSignals();
    const BatchResult batch = runBatch(plan, err);
    const int status = finishBatch(plan, batch, libfaketime, out, err);
    restoreEndingSignals();
    return status;
}

}  // namespace veldrim::runs
