#include "veldrim-runs/endings.hpp"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cstdint>

namespace veldrim::runs {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Set by the handler alone; read by the batch between its polls.
std::atomic<int> firstSignal{0};
std::atomic<std::int64_t> firstAt{0};  // when it came, in nanoseconds of the monotonic clock
std::atomic<bool> second{false};

struct sigaction before[sizeof kEndingSignals / sizeof kEndingSignals[0]];
struct sigaction pipeBefore;

std::int64_t nowNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);  // safe in a signal handler
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The window within which the same signal again is the same ending: timeout's
// two sends come microseconds apart, a person's second Ctrl-C far later.
constexpr std::int64_t kSameSignalNanoseconds = 200'000'000;

void onEndingSignal(int signal) {
    const std::int64_t now = nowNanoseconds();
    int none = 0;
    if (firstSignal.compare_exchange_strong(none, signal)) {
        firstAt = now;
        return;
    }
    if (signal == firstSignal.load() && now - firstAt.load() < kSameSignalNanoseconds) return;
    second = true;
}

}  // namespace

void catchEndingSignals() {
    firstSignal = 0;
    firstAt = 0;
    second = false;
    struct sigaction caught {};
    caught.sa_handler = onEndingSignal;
    sigemptyset(&caught.sa_mask);
    for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
        sigaction(kEndingSignals[i], &caught, &before[i]);
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGPIPE, &ignored, &pipeBefore);
}

void restoreEndingSignals() {
    for (std::size_t i = 0; i < sizeof kEndingSignals / sizeof kEndingSignals[0]; ++i)
        sigaction(kEndingSignals[i], &before[i], nullptr);
    sigaction(SIGPIPE, &pipeBefore, nullptr);
}

int firstEndingSignal() { return firstSignal.load(); }

bool secondEndingSignal() { return second.load(); }

}  // namespace veldrim::runs
