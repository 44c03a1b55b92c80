#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "support/session.hpp"
#include "support/spawn.hpp"

namespace veldrim {
namespace {

using testing::kBanner;

// The built program, named by the build.
const char* const kProgram = VELDRIM_PROGRAM;

using testing::SpawnInput;

struct Ended {
    std::string out;
    std::string err;
    int status = -1;  // the exit status, or -1 when it did not exit normally
};

// Starts the program with the given standard input, its standard output and
// error each into a pipe (or both into one, the output's), and waits for its end.
// The outputs here are a few hundred bytes, well within what a pipe holds, so
// they are read after the end.
Ended runBuiltProgram(SpawnInput input, const std::string& text, bool onePipe) {
    Ended ended;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return ended;
    const pid_t pid =
        testing::spawnProgram({{kProgram}, text, input, out[1], onePipe ? out[1] : err[1]});
    close(out[1]);
    close(err[1]);
    if (pid > 0) {
        ended.out = testing::readAll(out[0]);
        ended.err = testing::readAll(err[0]);
        ended.status = testing::exitStatusOf(pid);
    }
    close(out[0]);
    close(err[0]);
    return ended;
}

TEST(ProgramEnds, InputThatEndsOrCannotBeReadGetsALineThatSaysWhy) {
    struct Case {
        const char* name;
        SpawnInput input;
        const char* text;
        std::string out;
        std::string err;
        bool onePipe = false;  // both streams into one pipe; out then holds both
    };
    const std::string rows = std::string(kBanner) + "Number of rows? v=";
    const Case cases[] = {
        {"two answers through a pipe", SpawnInput::text, "5\n3\n",
         rows + "Number of columns? b=Number of ones? u=",
         "veldrim: input ended before all four answers were given\n"},
        {"standard input closed", SpawnInput::closed, "", rows,
         std::string("veldrim: error reading standard input: ") + std::strerror(EBADF) + "\n"},
        {"a directory as standard input", SpawnInput::directory, "", rows,
         std::string("veldrim: error reading standard input: ") + std::strerror(EISDIR) + "\n"},
        // Only where the message may follow the prompt on its line does it start
        // with a line end.
        {"two answers, both streams through one pipe", SpawnInput::text, "5\n3\n",
         rows + "Number of columns? b=Number of ones? u=" +
             "\nveldrim: input ended before all four answers were given\n",
         "", true},
    };
    for (const auto& c : cases) {
        const Ended ended = runBuiltProgram(c.input, c.text, c.onePipe);
        EXPECT_EQ(ended.status, 1) << c.name;
        EXPECT_EQ(ended.out, c.out) << c.name;
        EXPECT_EQ(ended.err, c.err) << c.name;
    }
}

}  // namespace
}  // namespace veldrim
