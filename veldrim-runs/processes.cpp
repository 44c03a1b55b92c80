/*
 * Starts programs with posix_spawn and finds, kills and reaps the processes below this one by
 * reading /proc. No list of started processes is kept: descendants rebuilds the tree from parent
 * ids at each call, and jobGroup recognises a job by the words of its command. killDescendants
 * reaps whatever child has ended and drops its status, which is why reapedNow also accepts a child
 * that is already gone. adoptOrphans has to be called before children end, or the processes they
 * leave behind drop out of the tree.
 */
#include "veldrim-runs/processes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "console/text_lines.hpp"

extern char** environ;

namespace veldrim::runs {

namespace {

// The numbered entries of /proc: one per process.
std::vector<pid_t> processIds() {
    std::vector<pid_t> ids;
    DIR* proc = opendir("/proc");
    if (!proc) return ids;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Entries such as "self" or "." give 0, and a name with anything after its digits leaves
        // end short of the terminator.
        if (id > 0 && *end == '\0') ids.push_back(static_cast<pid_t>(id));
    }
    closedir(proc);
    return ids;
}

// A file of /proc/PID, read with read(2): a process may end while it is read,
// and the read then fails (ESRCH), which leaves the text read so far.
std::string procFile(pid_t id, const char* name) {
    const std::string path = "/proc/" + std::to_string(id) + "/" + name;
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// The parent and the process group of a process, from /proc/PID/stat: "PID
// (NAME) STATE PPID PGRP ...", where NAME may hold blanks and parentheses, so
// the fields are counted from its last ')'.
bool parentAndGroup(pid_t id, pid_t& parent, pid_t& group) {
    const std::string stat = procFile(id, "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return false;
    char state = 0;
    long ppid = 0;
    long pgrp = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &ppid, &pgrp) != 3)
        return false;
    parent = static_cast<pid_t>(ppid);
    group = static_cast<pid_t>(pgrp);
    return true;
}

std::vector<std::string> wordsOfProcess(pid_t id) {
    const std::string text = procFile(id, "cmdline");
    std::vector<std::string> words;
    // The words in cmdline are separated by NUL bytes. The explicit length matters, as a
    // string_view made from "\0" alone would be empty.
    for (const auto word : linesOf(text, std::string_view("\0", 1))) words.emplace_back(word);
    return words;
}

void reapEveryEndedChild() {
    // waitpid returns 0 while children run but none has ended, and -1 when there are none; both
    // end the loop.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
}

}  // namespace

std::int32_t processorsHere() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

pid_t spawnProcess(const SpawnRequest& request) {
    std::vector<char*> argv;
    // The pointers refer to the request's own strings, which live until the call returns. args
    // must hold at least one word, since args[0] is the program.
    for (const auto& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : request.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals and the signal mask are inherited through exec, so both are reset; otherwise
    // a program could start deaf to SIGINT or SIGTERM.
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attr, &all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (request.ownGroup) {
        // Group 0 means a new group whose number is the child's own id.
        posix_spawnattr_setpgroup(&attr, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    }
    posix_spawnattr_setflags(&attr, flags);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The child carries out these actions in the order they are added. Descriptors 0 and then 1
    // are replaced first, so request.out must not be 0, and request.err neither 0 nor 1.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    if (request.out >= 0) {
        posix_spawn_file_actions_adddup2(&files, request.out, 1);
    } else {
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    }
    if (request.err >= 0) {
        posix_spawn_file_actions_adddup2(&files, request.err, 2);
    } else {
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    }
    // dup2 of a descriptor onto itself clears its close-on-exec flag in the child.
    if (request.keep >= 0) posix_spawn_file_actions_adddup2(&files, request.keep, request.keep);
    // Runs before exec, so the folder's descriptor may be close-on-exec, and a relative args[0] is
    // looked up from that folder.
    if (request.folder >= 0) posix_spawn_file_actions_addfchdir_np(&files, request.folder);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, request.args[0].c_str(), &files, &attr, argv.data(),
                                   request.environment.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) {
        // posix_spawn returns its error instead of setting errno. It is stored after the cleanup,
        // which could overwrite errno.
        errno = failed;
        return -1;
    }
    return pid;
}

bool isExecutable(const std::string& path) {
    struct stat st {};
    // Folders can pass the X_OK test too, hence the check for a regular file.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string onPath(const std::string& name) {
    namespace fs = std::filesystem;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // start may equal the size, so that a trailing ':' still counts as an empty entry: "/bin:"
    // tries /bin and then the current folder.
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

std::optional<std::string> outputOf(const std::vector<std::string>& args) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    SpawnRequest request;
    request.args = args;
    request.out = ends[1];
    const pid_t pid = spawnProcess(request);
    // While this process holds the writing end open, the read below would never see the end of the
    // output.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(ends[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        // Output beyond the limit is still read, then dropped, so that the command does not block
        // on a full pipe.
        if (n > 0 && text.size() < sizeof buffer) text.append(buffer, static_cast<std::size_t>(n));
    }
    close(ends[0]);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return text;
}

void adoptOrphans() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

std::vector<pid_t> descendants() {
    std::multimap<pid_t, pid_t> children;
    for (const pid_t id : processIds()) {
        pid_t parent = 0;
        pid_t group = 0;
        if (parentAndGroup(id, parent, group)) children.emplace(parent, id);
    }
    std::vector<pid_t> found;
    // Walks down from this process with a stack of ids whose children are still to be looked up.
    // The tree is a snapshot: a process started during the reading of /proc can be missed, so
    // killDescendants looks again after each round.
    std::vector<pid_t> next = {getpid()};
    while (!next.empty()) {
        const pid_t id = next.back();
        next.pop_back();
        const auto [first, last] = children.equal_range(id);
        for (auto child = first; child != last; ++child) {
            found.push_back(child->second);
            next.push_back(child->second);
        }
    }
    return found;
}

void killDescendants() {
    for (int round = 0; round < 100; ++round) {
        // Ended children stay in /proc until they are reaped, so without this step the list would
        // not become empty.
        reapEveryEndedChild();
        const auto below = descendants();
        if (below.empty()) return;
        for (const pid_t id : below) kill(id, SIGKILL);
        // At most 10 ms + 99 * 100 ms, or 9.91 s, over all rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(round == 0 ? 10 : 100));
    }
}

bool reapedNow(pid_t pid, int& status) {
    // A result of 0 means that the child still runs. When it was reaped earlier, status is left
    // untouched.
    const pid_t reaped = waitpid(pid, &status, WNOHANG);
    // ECHILD: reaped already, by killDescendants.
    return reaped == pid || (reaped < 0 && errno == ECHILD);
}

std::optional<pid_t> jobGroup(const std::string& batch, std::uint32_t seed) {
    const std::string seedText = std::to_string(seed);
    for (const pid_t id : processIds()) {
        const auto words = wordsOfProcess(id);
        // Written as i + 2 < size because size() - 2 would wrap for fewer than two words.
        for (std::size_t i = 0; i + 2 < words.size(); ++i) {
            if (words[i] != "veldrim-runs-job" || words[i + 1] != batch || words[i + 2] != seedText)
                continue;
            pid_t parent = 0;
            pid_t group = 0;
            // A group serves as a target for signals: kill(-1) reaches every process this one may
            // signal, kill(0) its own group. Neither these numbers nor this process's group may
            // therefore be returned.
            if (!parentAndGroup(id, parent, group) || group <= 1 || group == getpgrp())
                return std::nullopt;
            return group;
        }
    }
    return std::nullopt;
}

}  // namespace veldrim::runs
