// What a search started from Python watches while it runs without the
// interpreter's lock: the caller's progress callable, and the signals that Python
// handles (Ctrl-C's KeyboardInterrupt).
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <exception>

#include "veldrim.h"

namespace veldrim_python {

namespace py = pybind11;

// One search's watch, or one batch's. Made with the interpreter's lock held, on
// the thread that then runs the search; the search's callbacks take the lock
// themselves when they need it.
//
// Python runs its signal handlers on its main thread only, and only while that
// thread holds the lock. A search on the main thread without a progress
// callable therefore takes the lock now and then to let them run (a look),
// about once an interval whatever the shape: each look counts the sweeps to the
// next from the time the sweeps since the last one took. Between looks a sweep
// costs the callback a decrement and a test; the clock is read only at a look
// (the smallest shapes' sweeps take a quarter of a microsecond). The interval is
// kLookEvery, or kLookPerWait times as long as the last look waited for the lock
// when that is longer: while another thread runs Python code, the lock comes
// only when that thread hands it over, at the end of its switch interval (5 ms
// by default), and the looks then cost the search about 1 % instead of most of
// its time. A search on another thread is not watched for signals at all and
// never takes the lock.
class SweepWatch {
  public:
    // progress is None or a callable taking a Progress; checked by the caller.
    explicit SweepWatch(py::object progress);
    SweepWatch(const SweepWatch&) = delete;
    SweepWatch& operator=(const SweepWatch&) = delete;

    // The callback to give veldrim_search with this watch as its user pointer,
    // or null when nothing is watched.
    veldrim_progress_fn sweepCallback() const;

    // The poll to give veldrim_search_many with this watch as its user pointer
    // (signals only), or null when nothing is watched.
    veldrim_poll_fn batchPoll() const;

    // After the search, with the lock held again: when a signal handler or the
    // progress callable raised an exception (and so stopped the search), sets
    // attribute `name` of the Python exception to `result` (where the exception
    // takes attributes) and raises it. Otherwise returns.
    void raiseWhatStopped(const char* name, py::handle result);

  private:
    static std::int32_t afterSweep(const veldrim_progress* progress, void* user);
    static std::int32_t poll(void* user);
    // Takes the lock and lets Python's signal handlers run; nonzero when one
    // raised, the exception kept.
    std::int32_t handleSignals();
    std::int32_t callProgress(const veldrim_progress& progress);

    using Clock = std::chrono::steady_clock;
    // Two milliseconds: Ctrl-C stops the search within that and one sweep, and a
    // look (a microsecond or two with the lock free) costs well under 1 % of it.
    static constexpr Clock::duration kLookEvery = std::chrono::milliseconds(2);
    static constexpr int kLookPerWait = 100;
    static constexpr std::int32_t kMostSweepsPerLook = 1 << 24;

    py::object progress_;             // the caller's callable, or None; read by callProgress
    bool onMainThread_;               // whether Python's signal handlers can run on this thread
    std::int32_t sweepsPerLook_ = 1;  // sweeps between looks, set at each look
    std::int32_t untilLook_ = 1;      // sweeps left before the next look
    Clock::time_point lastLook_;      // when the last look ended, or when the watch was made
    Clock::duration lookEvery_ = kLookEvery;  // the looks' interval, set at each look
    std::exception_ptr stopped_;              // what a handler or the callable raised, if anything
};

}  // namespace veldrim_python
