#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

namespace veldrim::testing {

// What a started program's standard input is.
enum class SpawnInput {
    text,       // the given text, through a pipe written before the program starts
    closed,     // no standard input at all
    directory,  // the current directory, opened for reading
};

// How to start a program: its arguments (the program first), its standard input,
// where its standard output and error go (a descriptor, or -1: output to
// /dev/null, error as this process has it), and its environment (none given:
// this process's). The text must fit in a pipe's buffer, as answers do.
struct SpawnSpec {
    std::vector<std::string> args;
    std::string text;
    SpawnInput input = SpawnInput::text;
    int out = -1;
    int err = -1;
    const std::vector<std::string>* env = nullptr;
};

// Starts the program; returns its process id, or -1 when it could not be started
// (or its input not written). The caller waits for it. POSIX only.
inline pid_t spawnProgram(const SpawnSpec& spec) {
    int in[2];
    if (pipe(in) != 0) return -1;
    const bool written =
        write(in[1], spec.text.data(), spec.text.size()) == static_cast<ssize_t>(spec.text.size());
    close(in[1]);
    std::vector<std::string> texts(spec.args);
    if (spec.env != nullptr) texts.insert(texts.end(), spec.env->begin(), spec.env->end());
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        (k < spec.args.size() ? argv : envp).push_back(texts[k].data());
    }
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (spec.input) {
        case SpawnInput::text:
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            break;
        case SpawnInput::closed:
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
            break;
        case SpawnInput::directory:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, ".", O_RDONLY, 0);
            break;
    }
    posix_spawn_file_actions_addclose(&actions, in[0]);
    if (spec.out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, spec.out, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (spec.err >= 0) posix_spawn_file_actions_adddup2(&actions, spec.err, STDERR_FILENO);
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(),
                                     spec.env != nullptr ? envp.data() : environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    return written && spawned ? pid : -1;
}

// Starts the program with the answers on its standard input and its standard
// output on /dev/null.
inline pid_t spawnWithAnswers(const char* program, const std::string& answers) {
    return spawnProgram({{program}, answers});
}

// Waits for the process; its exit status, or -1 when it did not exit normally
// (or was not started).
inline int exitStatusOf(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Reads the descriptor to its end, handing each piece read to take.
template <typename Take>
void readToEnd(int fd, Take take) {
    char piece[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, piece, sizeof piece);
        if (n > 0) {
            take(piece, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return;
        }
    }
}

// All that the descriptor gives until its end.
inline std::string readAll(int fd) {
    std::string text;
    readToEnd(fd, [&](const char* piece, std::size_t n) { text.append(piece, n); });
    return text;
}

}  // namespace veldrim::testing
