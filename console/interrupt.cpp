#include "console/interrupt.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <signal.h>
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

// Only sets the flag: the search notices it at the end of the sweep under way, and
// everything else happens outside the handler.
void onInterrupt(int) { interruptRequested.store(1); }

#endif

}  // namespace

#if defined(_WIN32)

// A process started with Ctrl-C ignored is never given the event, so that an
// inherited ignore holds without a check here.
InterruptStopsSearch::InterruptStopsSearch() {
    interruptRequested.store(0);
    installed_ = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
}

InterruptStopsSearch::~InterruptStopsSearch() {
    if (installed_) SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

#else

// The handler is reset to the default on entry (SA_RESETHAND), so that a second
// Ctrl-C ends the program at once.
InterruptStopsSearch::InterruptStopsSearch() {
    interruptRequested.store(0);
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
