#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace veldrim::testing {

// Starts the program with the answers on its standard input (through a pipe) and
// its standard output on /dev/null; returns its process id, or -1 when it could
// not be started. The caller waits for it. POSIX only.
inline pid_t spawnWithAnswers(const char* program, const std::string& answers) {
    int input[2];
    if (pipe(input) != 0) return -1;
    const bool written =
        write(input[1], answers.data(), answers.size()) == static_cast<ssize_t>(answers.size());
    close(input[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[0]);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    return written && spawned ? pid : -1;
}

}  // namespace veldrim::testing
