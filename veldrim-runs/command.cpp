#include "veldrim-runs/command.hpp"

#include <glob.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "design/version.hpp"
#include "veldrim-runs/batch.hpp"
#include "veldrim-runs/options.hpp"
#include "veldrim-runs/summary.hpp"

namespace veldrim::runs {

namespace {

namespace fs = std::filesystem;

bool isExecutable(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// A program by name along PATH, by its absolute path; empty when there is none.
std::string onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const auto colon = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, colon == std::string::npos ? colon : colon - start);
        // An empty entry is the current folder. Joined as paths: GCC 12 warns of an
        // overlap (-Wrestrict) in the string operations that cannot occur.
        const std::string candidate =
            (fs::path(dir.empty() ? std::string(1, '.') : dir) / name).string();
        if (isExecutable(candidate)) {
            std::error_code ec;
            const auto absolute = fs::absolute(candidate, ec);
            return ec ? candidate : absolute.string();
        }
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return "";
}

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
    const std::string command = "'" + path + "' --version 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[256] = {};
    const bool gnu = std::fgets(line, sizeof line, pipe) && std::strstr(line, "GNU parallel");
    while (std::fgets(line, sizeof line, pipe)) {
    }
    pclose(pipe);
    return gnu;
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

std::vector<std::uint32_t> randomSeeds(std::int32_t count) {
    std::random_device device;
    std::mt19937_64 draw((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                         static_cast<std::uint64_t>(std::time(nullptr)));
    std::set<std::uint32_t> seen;
    std::vector<std::uint32_t> seeds;
    while (static_cast<std::int32_t>(seeds.size()) < count) {
        const auto seed = static_cast<std::uint32_t>(draw());
        if (seen.insert(seed).second) seeds.push_back(seed);
    }
    return seeds;
}

std::string defaultFolder(const Options& o) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return "veldrim-runs-" + std::to_string(o.v) + "-" + std::to_string(o.b) + "-" +
           std::to_string(o.u) + "-" + stamp;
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

}  // namespace

int runCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
    const auto processors =
        static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    const Parsed parsed = parseCommandLine(args, processors);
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
    plan.options = parsed.options;
    const Options& o = plan.options;
    plan.program = findProgram();
    if (plan.program.empty())
        return usageError(err, "no veldrim to run: none beside veldrim-runs and none on PATH");
    plan.parallel = onPath("parallel");
    if (plan.parallel.empty() || !isGnuParallel(plan.parallel))
        return usageError(err, "GNU parallel is not installed (Debian: apt-get install parallel)");
    const std::string libfaketime = findLibfaketime();
    if (libfaketime.empty())
        return usageError(err, "libfaketime is not installed (Debian: apt-get install faketime)");
    for (const auto& file : o.sshLoginFiles) {
        if (access(file.c_str(), R_OK) != 0)
            return usageError(err, "--sshloginfile " + file + ": " + std::strerror(errno));
    }
    plan.seeds = o.seeds.empty() ? randomSeeds(o.runs) : o.seeds;

    plan.dir = o.out.empty() ? defaultFolder(o) : o.out;
    std::error_code ec;
    if (fs::exists(plan.dir, ec)) {
        if (!fs::is_directory(plan.dir, ec))
            return usageError(err, "--out " + plan.dir + " exists and is not a folder");
        if (!fs::is_empty(plan.dir, ec))
            return usageError(err, "--out " + plan.dir + " exists and is not empty");
        if (access(plan.dir.c_str(), W_OK) != 0)
            return usageError(err, "--out " + plan.dir + ": " + std::strerror(errno));
    } else if (mkdir(plan.dir.c_str(), 0777) != 0) {
        return usageError(err,
                          "cannot create the folder " + plan.dir + ": " + std::strerror(errno));
    }

    const BatchResult batch = runBatch(plan, err);
    const auto ranked = rankRows(batch.rows);

    // A search left unstarted with nothing to stop the batch means that GNU parallel
    // ended early: that batch did not do what it was asked. GNU parallel's log is
    // named when a search failed or was lost, unless every such search failed only
    // for want of room for its output, which the program's own message names.
    int status = 0;
    bool parallelToBlame = false;
    for (const auto& row : ranked) {
        const bool lost = row.ending == Ending::notStarted && !batch.ctrlC && !batch.boundStop;
        if (searchFailed(row.ending) || lost) status = 1;
        if ((searchFailed(row.ending) && row.ending != Ending::notWritten) || lost)
            parallelToBlame = true;
    }
    // A search whose output could not be written says so, with the program's cause.
    bool anyUnwritten = false;
    for (const auto& row : ranked) {
        if (row.ending != Ending::notWritten) continue;
        anyUnwritten = true;
        std::fprintf(err, "veldrim-runs: %s: the search of seed %u could not write it whole%s%s\n",
                     outputPath(plan.dir, row.seed).c_str(), row.seed,
                     row.cause.empty() ? "" : ": ", row.cause.c_str());
    }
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

    for (const auto& row : ranked) {
        if (row.ending == Ending::unreachable)
            std::fprintf(err, "veldrim-runs: %s could not be reached; its searches ran elsewhere\n",
                         row.host.c_str());
    }
    std::fputs(summaryTable(ranked).c_str(), out);
    if (best) {
        const std::string program = best->host == "local" ? plan.program : "veldrim";
        // Where best.txt could not be written, the output it would copy is named.
        const std::string where =
            bestWritten ? plan.dir + "/best.txt"
                        : outputPath(plan.dir, best->seed) + " (best.txt could not be written)";
        std::fprintf(out, "\nbest: seed %u, bestQ %d (Q* %d), in %s; it repeats with\n", best->seed,
                     best->bestQ.value_or(0), best->qStar.value_or(0), where.c_str());
        std::fprintf(out, "  %s\n",
                     repeatCommand(*best, o.v, o.b, o.u, o.Niter, program, libfaketime).c_str());
    } else {
        std::fprintf(out, "\nno search came to its report; the outputs are in %s\n",
                     plan.dir.c_str());
    }
    if (std::fflush(out) != 0) written = false;
    if (parallelToBlame || (!batch.ctrlC && !best && !anyUnwritten))
        std::fprintf(err, "veldrim-runs: GNU parallel's own messages are in %s/parallel.log\n",
                     plan.dir.c_str());
    if (batch.ctrlC) return 130;
    if (!written) return 1;
    return status;
}

}  // namespace veldrim::runs
