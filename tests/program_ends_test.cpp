#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/session.hpp"

extern char** environ;

namespace veldrim {
namespace {

using testing::kBanner;

// The built program, named by the build.
const char* const kProgram = VELDRIM_PROGRAM;

// What the program's standard input is.
enum class Input { pipeWithText, closed, directory };

struct Ended {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when it did not exit normally
};

std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Starts the program with the given standard input, its standard output and
// error each into a pipe, and waits for its end. The outputs here are a few
// hundred bytes, well within what a pipe holds, so they are read after the end.
Ended runBuiltProgram(Input input, const std::string& text) {
    Ended ended;
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return ended;
    const bool written =
        write(in[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(in[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (input) {
        case Input::pipeWithText:
            posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
            break;
        case Input::closed:
            posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
            break;
        case Input::directory:
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, ".", O_RDONLY, 0);
            break;
    }
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    for (const int fd : {in[0], out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::string path = kProgram;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    const bool spawned = posix_spawn(&pid, kProgram, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned && written) {
        ended.out = readAll(out[0]);
        ended.err = readAll(err[0]);
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
            ended.status = WEXITSTATUS(status);
        }
    }
    close(out[0]);
    close(err[0]);
    return ended;
}

TEST(ProgramEnds, InputThatEndsOrCannotBeReadGetsALineThatSaysWhy) {
    struct Case {
        const char* name;
        Input input;
        const char* text;
        std::string out;
        std::string err;
    };
    const std::string rows = std::string(kBanner) + "Number of rows? v=";
    const Case cases[] = {
        {"two answers through a pipe", Input::pipeWithText, "5\n3\n",
         rows + "Number of columns? b=Number of ones? u=",
         "\nveldrim: input ended before all four answers were given\n"},
        {"standard input closed", Input::closed, "", rows,
         std::string("\nveldrim: error reading standard input: ") + std::strerror(EBADF) + "\n"},
        {"a directory as standard input", Input::directory, "", rows,
         std::string("\nveldrim: error reading standard input: ") + std::strerror(EISDIR) + "\n"},
    };
    for (const auto& c : cases) {
        const Ended ended = runBuiltProgram(c.input, c.text);
        EXPECT_EQ(ended.status, 1) << c.name;
        EXPECT_EQ(ended.out, c.out) << c.name;
        EXPECT_EQ(ended.err, c.err) << c.name;
    }
}

}  // namespace
}  // namespace veldrim
