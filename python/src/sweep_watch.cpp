#include "sweep_watch.hpp"

#include <algorithm>
#include <utility>

namespace veldrim_python {

namespace {

bool onPythonsMainThread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

SweepWatch::SweepWatch(py::object progress)
    : progress_(std::move(progress)),
      onMainThread_(onPythonsMainThread()),
      lastLook_(Clock::now()) {}

veldrim_progress_fn SweepWatch::sweepCallback() const {
    return !progress_.is_none() || onMainThread_ ? &SweepWatch::afterSweep : nullptr;
}

veldrim_poll_fn SweepWatch::batchPoll() const {
    return onMainThread_ ? &SweepWatch::poll : nullptr;
}

std::int32_t SweepWatch::afterSweep(const veldrim_progress* progress, void* user) {
    SweepWatch& watch = *static_cast<SweepWatch*>(user);
    if (!watch.progress_.is_none()) return watch.callProgress(*progress);
    if (--watch.untilLook_ > 0) return 0;
    const Clock::time_point before = Clock::now();
    const std::int32_t stop = watch.handleSignals();
    const Clock::time_point after = Clock::now();
    watch.lookEvery_ = std::max(kLookEvery, (after - before) * kLookPerWait);
    // The sweeps since the last look give the time of a sweep, and so the sweeps
    // that fill the next interval.
    const double perSweep =
        std::chrono::duration<double>(before - watch.lastLook_).count() / watch.sweepsPerLook_;
    const double fill = std::chrono::duration<double>(watch.lookEvery_).count() / perSweep;
    watch.sweepsPerLook_ = perSweep > 0 && fill < kMostSweepsPerLook
                               ? std::max(1, static_cast<std::int32_t>(fill))
                               : kMostSweepsPerLook;
    watch.untilLook_ = watch.sweepsPerLook_;
    watch.lastLook_ = after;
    return stop;
}

std::int32_t SweepWatch::poll(void* user) {
    return static_cast<SweepWatch*>(user)->handleSignals();
}

// Nothing may leave a callback of the library but its answer: whatever is raised
// is kept, and the search is asked to stop.
std::int32_t SweepWatch::handleSignals() {
    try {
        const py::gil_scoped_acquire locked;
        if (PyErr_CheckSignals() == 0) return 0;
        throw py::error_already_set();
    } catch (...) {
        stopped_ = std::current_exception();
        return 1;
    }
}

// The callable runs with the lock, after every sweep; a true answer stops the
// search as Ctrl-C stops the program's. A signal handler runs there too, as
// Python runs it between any two of the callable's steps.
std::int32_t SweepWatch::callProgress(const veldrim_progress& progress) {
    try {
        const py::gil_scoped_acquire locked;
        const py::object answer = progress_(progress);
        if (answer.is_none()) return 0;
        const int stop = PyObject_IsTrue(answer.ptr());
        if (stop < 0) throw py::error_already_set();
        return stop;
    } catch (...) {
        stopped_ = std::current_exception();
        return 1;
    }
}

void SweepWatch::raiseWhatStopped(const char* name, py::handle result) {
    if (!stopped_) return;
    try {
        std::rethrow_exception(stopped_);
    } catch (py::error_already_set& raised) {
        // An exception whose class refuses new attributes is raised as it is.
        if (PyObject_SetAttrString(raised.value().ptr(), name, result.ptr()) != 0) PyErr_Clear();
        throw;
    }
}

}  // namespace veldrim_python
