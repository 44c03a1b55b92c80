#include "console/interrupt.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace veldrim {

namespace {

std::atomic<int> interruptRequested{0};
static_assert(std::atomic<int>::is_always_lock_free);

#if defined(_WIN32)

// Takes the first Ctrl-C and gives every later one, and every other event, to the
// next handler: the default one ends the program.
BOOL WINAPI onConsoleControl(DWORD event) {
    if (event != CTRL_C_EVENT) return FALSE;
    return interruptRequested.exchange(1) == 0 ? TRUE : FALSE;
}

#else

// The disposition SIGINT had before, put back when the search ends.
struct sigaction previous {};

// The descriptor of the terminal on which the echoed "^C" gets its line end, or -1.
// Set before the handler is installed and not changed while it is.
int echoLineEnd = -1;

// The descriptor of the stream when it is a terminal that shows Ctrl-C as "^C":
// it turns the key into a signal (ISIG) and echoes it (ECHO, and ECHOCTL where
// the system has that flag), else -1.
int echoingTerminal(std::FILE* stream) {
    const int fd = stream != nullptr ? fileno(stream) : -1;
    termios modes{};
    if (fd < 0 || isatty(fd) == 0 || tcgetattr(fd, &modes) != 0) return -1;
    tcflag_t echoed = ISIG | ECHO;
#if defined(ECHOCTL)
    echoed |= ECHOCTL;
#endif
    return (modes.c_lflag & echoed) == echoed ? fd : -1;
}

// Sets the flag and ends the line of the echoed "^C"; the search notices the flag
// at the end of the sweep under way, and everything else happens outside the
// handler. errno is kept, since the handler may run between a failed call of
// the program and its reading of errno.
void onInterrupt(int) {
    interruptRequested.store(1);
    if (echoLineEnd >= 0) {
        const int saved = errno;
        if (write(echoLineEnd, "\n", 1) < 0) {
            // Nothing to do: the line end is for the eye only.
        }
        errno = saved;
    }
}

#endif

}  // namespace

#if defined(_WIN32)

// A process started with Ctrl-C ignored is never given the event, so that an
// inherited ignore holds without a check here. The console prints no "^C" for
// the event, so no line end is due.
InterruptStopsSearch::InterruptStopsSearch(std::FILE*) {
    interruptRequested.store(0);
    installed_ = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
}

InterruptStopsSearch::~InterruptStopsSearch() {
    if (installed_) SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

#else

// The handler is reset to the default on entry (SA_RESETHAND), so that a second
// Ctrl-C ends the program at once.
InterruptStopsSearch::InterruptStopsSearch(std::FILE* echoScreen) {
    interruptRequested.store(0);
    echoLineEnd = echoingTerminal(echoScreen);
    if (sigaction(SIGINT, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART keeps a write to a slow terminal from failing with EINTR, which
    // would otherwise count as a write error.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    installed_ = sigaction(SIGINT, &action, nullptr) == 0;
}

InterruptStopsSearch::~InterruptStopsSearch() {
    if (installed_) sigaction(SIGINT, &previous, nullptr);
}

#endif

const std::atomic<int>& InterruptStopsSearch::requested() const { return interruptRequested; }

}  // namespace veldrim
