// Many searches of one design on the threads of one process.
//
// Each thread takes the next seed from a shared counter and runs its search to
// its end, in storage of its own taken before any thread starts, with nothing
// shared but the counter, the stop flag and the count of threads done. So each
// search is the single search of its seed, sweep for sweep: it draws from its own
// generator and reads nothing another writes, except the stop flag, which only
// ends it before a sweep, as an interrupt ends the program's search. The calling
// thread waits, polls and keeps the time limit; it reads the outcomes once every
// thread has ended.

#pragma GCC visibility push(default)
#include "libveldrim/veldrim.h"
#pragma GCC visibility pop

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "libveldrim/library_search.hpp"
#include "libveldrim/processors.hpp"
#include "libveldrim/refusals.hpp"

namespace veldrim {

namespace {

// The most searches one call takes.
constexpr std::int32_t kMaxSearches = VELDRIM_MAX_SEARCHES;

// How often the calling thread looks at the clock and calls poll.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// Whether outcome a (the index ia) is better than b (ib): the lower Q, then the
// fewer sweeps to reach it, then the lower seed, then the earlier place.
bool better(const veldrim_outcome& a, std::int32_t ia, const veldrim_outcome& b, std::int32_t ib) {
    if (a.q != b.q) return a.q < b.q;
    if (a.best_sweep != b.best_sweep) return a.best_sweep < b.best_sweep;
    if (a.seed != b.seed) return a.seed < b.seed;
    return ia < ib;
}

// Whether a search counts for the best: it ran a sweep, or its start met the
// bound.
bool counts(const veldrim_outcome& o) {
    return o.ending != VELDRIM_NOT_STARTED && (o.sweeps > 0 || o.ending == VELDRIM_BOUND_MET);
}

// One thread's own: its search's storage and the best of the searches it ran,
// with that one's matrix.
struct Worker {
    LibraryStorage storage;
    std::int32_t best;  // the index of its best search, -1 before one counts
    std::int32_t cells[kMaxRows * kMaxColumns];
};

// What the threads share.
struct Batch {
    std::int32_t v, b, u, niter;
    const std::uint32_t* seeds;
    std::int32_t count;
    bool runAll;
    veldrim_outcome* outcomes;
    veldrim_outcome notStarted;  // the outcome of a search stopped before it started
    std::atomic<std::int32_t> next{0};
    std::atomic<int> stop{0};
    std::mutex lock;
    std::condition_variable ended;
    std::int32_t threadsDone = 0;  // under lock
};

void runWorker(Batch& batch, Worker& worker) {
    const CandidateSweep sweep = fastCandidateSweep(worker.storage.cache);
    const RunState& r = worker.storage.search.run;
    for (;;) {
        const std::int32_t k = batch.next.fetch_add(1, std::memory_order_relaxed);
        if (k >= batch.count) break;
        veldrim_outcome& o = batch.outcomes[k];
        if (batch.stop.load(std::memory_order_relaxed) != 0) {
            o = batch.notStarted;
            o.seed = batch.seeds[k];
            continue;
        }
        runLibrarySearch(worker.storage.search, batch.v, batch.b, batch.u, batch.niter,
                         batch.seeds[k], sweep, SearchHooks{nullptr, nullptr, &batch.stop}, nullptr,
                         o);
        // A stop that came between the look above and the first sweep stopped the
        // search before it began: it did not start, as those stopped earlier.
        if (o.ending == VELDRIM_STOPPED && o.sweeps == 0) o.ending = VELDRIM_NOT_STARTED;
        if (o.ending == VELDRIM_BOUND_MET && !batch.runAll) {
            batch.stop.store(1, std::memory_order_relaxed);
        }
        if (counts(o) &&
            (worker.best < 0 || better(o, k, batch.outcomes[worker.best], worker.best))) {
            worker.best = k;
            flattenMatrix(r.best, batch.v, batch.b, worker.cells);
        }
    }
    const std::lock_guard<std::mutex> hold(batch.lock);
    ++batch.threadsDone;
    batch.ended.notify_one();
}

// Waits for the threads to end, calling poll about every kPollInterval and
// stopping every search when poll asks or the time limit comes; poll is not
// called once the searches are asked to stop.
void await(Batch& batch, std::int32_t threads, const veldrim_many_options& options) {
    const auto start = std::chrono::steady_clock::now();
    const bool timed = options.time_limit > 0;
    const auto limit = std::chrono::duration<double>(timed ? options.time_limit : 0.0);
    std::unique_lock<std::mutex> hold(batch.lock);
    // wait_for with a condition returns the condition: false once kPollInterval
    // has passed with a thread still running.
    while (
        !batch.ended.wait_for(hold, kPollInterval, [&] { return batch.threadsDone == threads; })) {
        // Once every search is asked to stop there is nothing more to ask: poll
        // is not called again while the sweeps under way end.
        if (batch.stop.load(std::memory_order_relaxed) != 0) continue;
        hold.unlock();
        if (options.poll != nullptr && options.poll(options.user) != 0) {
            batch.stop.store(1, std::memory_order_relaxed);
        }
        if (timed && std::chrono::steady_clock::now() - start >= limit) {
            batch.stop.store(1, std::memory_order_relaxed);
        }
        hold.lock();
    }
}

}  // namespace

}  // namespace veldrim

using namespace veldrim;

extern "C" int32_t veldrim_search_many(int32_t v, int32_t b, int32_t u, int32_t niter,
                                       const uint32_t* seeds, int32_t count,
                                       const veldrim_many_options* options,
                                       veldrim_outcome* outcomes, int32_t* best,
                                       int32_t* best_cells, veldrim_error* error) {
    const std::int32_t sizes = checkSizes(v, b, u, error);
    if (sizes != VELDRIM_OK) return sizes;
    if (seeds == nullptr) return refuseNull(error, "seeds");
    if (outcomes == nullptr) return refuseNull(error, "outcomes");
    if (best == nullptr) return refuseNull(error, "best");
    if (count < 1 || count > kMaxSearches) {
        return refuse(error, VELDRIM_ERROR_ARGUMENT, "count must be from 1 to %d, not %d",
                      kMaxSearches, count);
    }
    const veldrim_many_options defaults{0, 0, 0.0, nullptr, nullptr};
    const veldrim_many_options& o = options != nullptr ? *options : defaults;
    if (o.threads < 0 || o.threads > VELDRIM_MAX_THREADS) {
        return refuse(error, VELDRIM_ERROR_ARGUMENT,
                      "threads must be from 0 (the processors this process may use) to %d, not %d",
                      VELDRIM_MAX_THREADS, o.threads);
    }
    std::int32_t threads = o.threads > 0 ? o.threads : processorsOfThisProcess();
    if (threads > count) threads = count;

    // Every thread's storage is taken before any starts, so that a shortage
    // refuses the call before a search has run.
    std::vector<std::unique_ptr<Worker>> workers;
    try {
        workers.reserve(static_cast<std::size_t>(threads));
        for (std::int32_t t = 0; t < threads; ++t) {
            workers.push_back(std::unique_ptr<Worker>(new Worker));
            workers.back()->best = -1;
        }
    } catch (const std::bad_alloc&) {
        return refuse(error, VELDRIM_ERROR_MEMORY,
                      "the working storage of %d threads, %d KiB each, could not be had", threads,
                      kibibytesOf(sizeof(Worker)));
    }

    Batch batch;
    batch.v = v;
    batch.b = b;
    batch.u = u;
    batch.niter = niter;
    batch.seeds = seeds;
    batch.count = count;
    batch.runAll = o.run_all != 0;
    batch.outcomes = outcomes;
    // A search stopped before it started has the starting matrix's measure.
    RunState& scratch = workers.front()->storage.search.run;
    computeBound(v, b, u, scratch.bound);
    const std::int32_t startQ = buildCyclicMatrix(scratch.start, v, b, u);
    const std::int32_t qStar = scratch.bound.qStar;
    batch.notStarted = {0, startQ, qStar, startQ == qStar ? 1 : 0, 0, 0, 0, VELDRIM_NOT_STARTED};

    std::vector<std::thread> running;
    bool startFailed = false;
    try {
        running.reserve(static_cast<std::size_t>(threads));
        for (std::int32_t t = 0; t < threads; ++t) {
            Worker& worker = *workers[static_cast<std::size_t>(t)];
            running.emplace_back([&batch, &worker] { runWorker(batch, worker); });
        }
    } catch (...) {
        // The threads that did start end before anything is read.
        startFailed = true;
        batch.stop.store(1, std::memory_order_relaxed);
    }
    if (!startFailed) await(batch, threads, o);
    for (std::thread& t : running) t.join();
    if (startFailed) {
        return refuse(error, VELDRIM_ERROR_THREADS, "thread %d of %d could not be started",
                      static_cast<std::int32_t>(running.size()) + 1, threads);
    }

    const Worker* winner = nullptr;
    for (const auto& w : workers) {
        if (w->best < 0) continue;
        if (winner == nullptr ||
            better(outcomes[w->best], w->best, outcomes[winner->best], winner->best)) {
            winner = w.get();
        }
    }
    *best = winner != nullptr ? winner->best : 0;
    if (best_cells != nullptr) {
        if (winner != nullptr) {
            for (std::int32_t k = 0; k < v * b; ++k) best_cells[k] = winner->cells[k];
        } else {
            // No search ran a sweep: every one's best is the starting matrix.
            buildCyclicMatrix(scratch.start, v, b, u);
            flattenMatrix(scratch.start, v, b, best_cells);
        }
    }
    return succeed(error);
}
