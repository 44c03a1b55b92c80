// The exit prompt's read of one key, with a stop (SIGTSTP) raised right after
// the first call that puts the terminal's modes back, wherever that call is made:
// at the read's end, after the key, or in the handler of a signal that ends the
// program. The terminal tests run it on a pseudo-terminal and compare the modes
// after it ends with those before.

#include <dlfcn.h>
#include <signal.h>
#include <termios.h>

#include <cstdio>

#include "console/terminal.hpp"

namespace {

using SetModes = int (*)(int, int, const termios*);

volatile sig_atomic_t stopRaised = 0;

}  // namespace

// Takes the place of the C library's for the program's own calls, and passes
// each on to it. A call that turns canonical input back on puts the modes back.
extern "C" int tcsetattr(int fd, int when, const termios* modes) {
    static const auto next = reinterpret_cast<SetModes>(dlsym(RTLD_NEXT, "tcsetattr"));
    const int result = next(fd, when, modes);
    if ((modes->c_lflag & ICANON) != 0 && stopRaised == 0) {
        stopRaised = 1;
        raise(SIGTSTP);
    }
    return result;
}

// A line read as the dialogue reads it first, so that the test takes the modes
// before the key's read is under way; then the prompt and the key.
int main() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    char line[16];
    if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
    std::fputs("Press any key to exit\n", stdout);
    std::fflush(stdout);
    const int key = veldrim::readAnyKey(stdin);
    return key == EOF ? 1 : 0;
}
