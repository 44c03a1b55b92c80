// Many searches on the threads of one process, through the C interface: each
// seed's outcome is its single search's, on one thread, two and one per
// processor; the others stop when one meets the bound; the time limit and the
// poll stop them all; the best is the one the order names. Run under
// ThreadSanitizer by make check.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "libveldrim/veldrim.h"

namespace {

struct Design {
    std::int32_t v, b, u, niter;
};

std::string named(const Design& d) {
    return std::to_string(d.v) + " " + std::to_string(d.b) + " " + std::to_string(d.u) + " " +
           std::to_string(d.niter);
}

// The single search of each seed: its outcome and its best matrix.
struct Single {
    veldrim_outcome outcome;
    std::vector<std::int32_t> cells;
};

Single single(const Design& d, std::uint32_t seed) {
    Single s{{}, std::vector<std::int32_t>(static_cast<std::size_t>(d.v * d.b))};
    EXPECT_EQ(veldrim_search(d.v, d.b, d.u, d.niter, seed, nullptr, nullptr, s.cells.data(),
                             &s.outcome, nullptr),
              VELDRIM_OK);
    return s;
}

// Where two outcomes differ, or empty.
std::string difference(const veldrim_outcome& a, const veldrim_outcome& b) {
    const auto field = [](const char* name, std::int32_t x, std::int32_t y) {
        return x == y
                   ? std::string()
                   : std::string(name) + " " + std::to_string(x) + " against " + std::to_string(y);
    };
    for (const std::string& d :
         {field("seed", static_cast<std::int32_t>(a.seed), static_cast<std::int32_t>(b.seed)),
          field("q", a.q, b.q), field("q_star", a.q_star, b.q_star),
          field("optimal", a.optimal, b.optimal), field("sweeps", a.sweeps, b.sweeps),
          field("minima", a.minima, b.minima), field("best_sweep", a.best_sweep, b.best_sweep),
          field("ending", a.ending, b.ending)}) {
        if (!d.empty()) return d;
    }
    return "";
}

// The index of the best outcome by the interface's order: the lowest q, then
// best_sweep, then seed, among those that ran a sweep or met the bound.
std::int32_t bestOf(const std::vector<veldrim_outcome>& outcomes) {
    std::int32_t best = -1;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(outcomes.size()); ++k) {
        const veldrim_outcome& o = outcomes[static_cast<std::size_t>(k)];
        if (o.ending == VELDRIM_NOT_STARTED || (o.sweeps == 0 && o.ending != VELDRIM_BOUND_MET)) {
            continue;
        }
        if (best < 0) {
            best = k;
            continue;
        }
        const veldrim_outcome& x = outcomes[static_cast<std::size_t>(best)];
        if (o.q < x.q || (o.q == x.q && (o.best_sweep < x.best_sweep ||
                                         (o.best_sweep == x.best_sweep && o.seed < x.seed)))) {
            best = k;
        }
    }
    return best < 0 ? 0 : best;
}

std::vector<std::int32_t> threadCounts() {
    std::vector<std::int32_t> counts{1, 2};
    const std::int32_t processors = veldrim_processors();
    if (processors > 2) counts.push_back(processors);
    return counts;
}

// Every search runs to its own end (run_all): each seed's outcome is its single
// search's, whatever the number of threads, and the best is the order's best
// with its single search's matrix. Seeds in an order that is not the order of
// the results, one of them twice; shapes that meet the bound, restart until the
// budget is spent, and both.
TEST(SearchMany, EachSeedGivesItsSingleSearchOnAnyNumberOfThreads) {
    const Design designs[] = {
        {13, 26, 78, 100}, {11, 11, 55, 200}, {10, 15, 45, 120}, {30, 40, 400, 12}};
    const std::vector<std::uint32_t> seeds = {9, 3, 2026, 1, 77, 3, 4294967295u, 12, 5, 40, 8, 6};
    for (const Design& d : designs) {
        std::vector<Single> singles;
        std::vector<veldrim_outcome> expected;
        for (const std::uint32_t seed : seeds) {
            singles.push_back(single(d, seed));
            expected.push_back(singles.back().outcome);
        }
        const std::int32_t expectedBest = bestOf(expected);
        for (const std::int32_t threads : threadCounts()) {
            const std::string name = named(d) + " on " + std::to_string(threads) + " threads";
            veldrim_many_options options{threads, 1, 0.0, nullptr, nullptr};
            std::vector<veldrim_outcome> outcomes(seeds.size());
            std::vector<std::int32_t> cells(static_cast<std::size_t>(d.v * d.b), -1);
            std::int32_t best = -1;
            veldrim_error error{};
            ASSERT_EQ(veldrim_search_many(d.v, d.b, d.u, d.niter, seeds.data(),
                                          static_cast<std::int32_t>(seeds.size()), &options,
                                          outcomes.data(), &best, cells.data(), &error),
                      VELDRIM_OK)
                << name << ": " << error.message;
            for (std::size_t k = 0; k < seeds.size(); ++k) {
                EXPECT_EQ(difference(outcomes[k], expected[k]), "")
                    << name << ", seed " << seeds[k];
            }
            EXPECT_EQ(best, expectedBest) << name;
            EXPECT_EQ(cells, singles[static_cast<std::size_t>(expectedBest)].cells) << name;
        }
    }
}

// Once one meets the bound the others stop: every search that ended on its own
// is its single search, one met the bound and is the best, and the stopped ones
// hold a matrix above the bound. On 31 31 186 seed 1 meets the bound within
// 600 sweeps, seed 2 after some 26,000 and seed 4 after 34,000; unstopped, the
// searches that miss it would run their 200,000 sweeps each for seconds.
TEST(SearchMany, TheOthersStopWhenOneMeetsTheBound) {
    const Design d{31, 31, 186, 200000};
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t s = 1; s <= 40; ++s) seeds.push_back(s);
    for (const std::int32_t threads : {2, 4}) {
        veldrim_many_options options{threads, 0, 0.0, nullptr, nullptr};
        std::vector<veldrim_outcome> outcomes(seeds.size());
        std::vector<std::int32_t> cells(static_cast<std::size_t>(d.v * d.b), -1);
        std::int32_t best = -1;
        ASSERT_EQ(veldrim_search_many(d.v, d.b, d.u, d.niter, seeds.data(),
                                      static_cast<std::int32_t>(seeds.size()), &options,
                                      outcomes.data(), &best, cells.data(), nullptr),
                  VELDRIM_OK);
        std::int32_t met = 0;
        std::int32_t stopped = 0;
        for (std::size_t k = 0; k < seeds.size(); ++k) {
            const veldrim_outcome& o = outcomes[k];
            const std::string name = std::to_string(threads) + " threads, seed " +
                                     std::to_string(seeds[k]) + ", ending " +
                                     std::to_string(o.ending);
            EXPECT_EQ(o.seed, seeds[k]) << name;
            EXPECT_NE(o.ending, VELDRIM_BUDGET_SPENT) << name;
            if (o.ending == VELDRIM_NOT_STARTED) {
                EXPECT_EQ(o.sweeps, 0) << name;
                ++stopped;
            } else if (o.ending == VELDRIM_STOPPED) {
                EXPECT_GT(o.q, o.q_star) << name;
                EXPECT_EQ(o.optimal, 0) << name;
                ++stopped;
            } else {
                EXPECT_EQ(difference(o, single(d, seeds[k]).outcome), "") << name;
                ++met;
            }
        }
        EXPECT_GE(met, 1) << threads << " threads";
        EXPECT_GE(stopped, 1) << threads << " threads: nothing was stopped";
        EXPECT_EQ(best, bestOf(outcomes)) << threads << " threads";
        const veldrim_outcome& winner = outcomes[static_cast<std::size_t>(best)];
        EXPECT_EQ(winner.ending, VELDRIM_BOUND_MET);
        EXPECT_EQ(cells, single(d, winner.seed).cells);
    }
}

// A time limit stops searches that would run for ever (a budget of 2^31 - 1
// sweeps at full size), each with the best matrix it had.
TEST(SearchMany, TheTimeLimitStopsEverySearch) {
    const std::vector<std::uint32_t> seeds = {1, 2, 3, 4, 5};
    veldrim_many_options options{2, 1, 0.2, nullptr, nullptr};
    std::vector<veldrim_outcome> outcomes(seeds.size());
    std::int32_t best = -1;
    ASSERT_EQ(veldrim_search_many(75, 100, 3750, 2147483647, seeds.data(), 5, &options,
                                  outcomes.data(), &best, nullptr, nullptr),
              VELDRIM_OK);
    for (const veldrim_outcome& o : outcomes) {
        EXPECT_TRUE(o.ending == VELDRIM_STOPPED || o.ending == VELDRIM_NOT_STARTED) << o.seed;
    }
    EXPECT_EQ(outcomes[0].ending, VELDRIM_STOPPED);
    EXPECT_GT(outcomes[static_cast<std::size_t>(best)].sweeps, 0);
}

// poll is called on the calling thread while the searches run; its nonzero
// return stops them all.
struct Poll {
    std::thread::id caller;
    std::atomic<int> calls{0};
    std::atomic<int> elsewhere{0};
};

std::int32_t pollThrice(void* user) {
    Poll& p = *static_cast<Poll*>(user);
    if (std::this_thread::get_id() != p.caller) ++p.elsewhere;
    return ++p.calls >= 3 ? 1 : 0;
}

TEST(SearchMany, PollRunsOnTheCallingThreadAndStopsEverySearch) {
    Poll p;
    p.caller = std::this_thread::get_id();
    const std::vector<std::uint32_t> seeds = {1, 2, 3};
    veldrim_many_options options{3, 1, 0.0, pollThrice, &p};
    std::vector<veldrim_outcome> outcomes(seeds.size());
    std::int32_t best = -1;
    ASSERT_EQ(veldrim_search_many(75, 100, 3750, 2147483647, seeds.data(), 3, &options,
                                  outcomes.data(), &best, nullptr, nullptr),
              VELDRIM_OK);
    EXPECT_EQ(p.calls.load(), 3);
    EXPECT_EQ(p.elsewhere.load(), 0);
    for (const veldrim_outcome& o : outcomes) EXPECT_EQ(o.ending, VELDRIM_STOPPED) << o.seed;
}

// A budget of no sweep: nothing counts for the best, which is the first search,
// with the starting matrix; the default options (null) take the processors.
TEST(SearchMany, NoSweepGivesTheStartingMatrix) {
    const std::vector<std::uint32_t> seeds = {4, 5};
    std::vector<veldrim_outcome> outcomes(2);
    std::vector<std::int32_t> cells(5 * 3, -1);
    std::int32_t best = -1;
    ASSERT_EQ(veldrim_search_many(5, 3, 9, 0, seeds.data(), 2, nullptr, outcomes.data(), &best,
                                  cells.data(), nullptr),
              VELDRIM_OK);
    EXPECT_EQ(best, 0);
    EXPECT_EQ(cells, single({5, 3, 9, 0}, 4).cells);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(difference(outcomes[k], single({5, 3, 9, 0}, seeds[k]).outcome), "");
    }
}

TEST(SearchMany, RefusesWhatItCannotRun) {
    const std::uint32_t seeds[2] = {1, 2};
    veldrim_outcome outcomes[2];
    std::int32_t best = 0;
    veldrim_error error{};
    struct Case {
        const char* name;
        std::int32_t v, b, u, count, threads;
        const std::uint32_t* seeds;
        veldrim_outcome* outcomes;
        std::int32_t* best;
        std::int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"v", 76, 3, 9, 2, 0, seeds, outcomes, &best, VELDRIM_ERROR_ROWS,
         "v must be from 2 to 75, not 76"},
        {"u", 5, 3, 16, 2, 0, seeds, outcomes, &best, VELDRIM_ERROR_ONES,
         "u must be from 0 to v * b = 15, not 16"},
        {"no seeds", 5, 3, 9, 2, 0, nullptr, outcomes, &best, VELDRIM_ERROR_ARGUMENT,
         "seeds must not be null"},
        {"no outcomes", 5, 3, 9, 2, 0, seeds, nullptr, &best, VELDRIM_ERROR_ARGUMENT,
         "outcomes must not be null"},
        {"no best", 5, 3, 9, 2, 0, seeds, outcomes, nullptr, VELDRIM_ERROR_ARGUMENT,
         "best must not be null"},
        {"no search", 5, 3, 9, 0, 0, seeds, outcomes, &best, VELDRIM_ERROR_ARGUMENT,
         "count must be from 1 to 1000000, not 0"},
        {"too many", 5, 3, 9, 1000001, 0, seeds, outcomes, &best, VELDRIM_ERROR_ARGUMENT,
         "count must be from 1 to 1000000, not 1000001"},
        {"threads", 5, 3, 9, 2, -1, seeds, outcomes, &best, VELDRIM_ERROR_ARGUMENT,
         "threads must be from 0 (the processors this process may use) to 1024, not -1"},
        {"too many threads", 5, 3, 9, 2, 1025, seeds, outcomes, &best, VELDRIM_ERROR_ARGUMENT,
         "threads must be from 0 (the processors this process may use) to 1024, not 1025"},
    };
    for (const Case& c : cases) {
        const veldrim_many_options options{c.threads, 0, 0.0, nullptr, nullptr};
        EXPECT_EQ(veldrim_search_many(c.v, c.b, c.u, 10, c.seeds, c.count, &options, c.outcomes,
                                      c.best, nullptr, &error),
                  c.code)
            << c.name;
        EXPECT_EQ(error.code, c.code) << c.name;
        EXPECT_STREQ(error.message, c.message) << c.name;
    }
}

}  // namespace
