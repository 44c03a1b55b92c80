// The search allocates nothing, on every sweep path, and a whole full-size run
// stays small.
//
// Every allocation this process makes is counted: operator new and delete are
// replaced, and on glibc (outside the sanitizers, which bring allocators of their
// own) so are malloc and its relatives, forwarding to the library's allocator. The
// count is read only around the search, after the output stream has taken its
// buffer, since C stdio allocates that at the first write.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "search/random_draws.hpp"
#include "search/search_loop.hpp"
#include "support/engine_run.hpp"
#include "support/spawn.hpp"

namespace {

// Allocations made while counting is on.
volatile bool counting = false;
volatile std::int64_t allocations = 0;

void noteAllocation() {
    if (counting) allocations = allocations + 1;
}

}  // namespace

#if defined(__GLIBC__) && !defined(VELDRIM_SANITIZED)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) {
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    noteAllocation();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    noteAllocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    noteAllocation();
    *p = __libc_memalign(alignment, size);
    return *p == nullptr ? ENOMEM : 0;
}
void free(void* p) { __libc_free(p); }
}
#endif

void* operator new(std::size_t size) {
    noteAllocation();
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace veldrim {
namespace {

struct SearchRun {
    const char* name;
    std::int32_t v, b, u, Niter;
};

// Full size, restarts at small and middle shapes, and a run that reaches the bound.
const SearchRun kRuns[] = {
    {"full size", 75, 100, 3750, 12},
    {"middle shape with restarts", 30, 40, 400, 60},
    {"small shape, many restarts", 5, 6, 18, 2000},
    {"square, restarts", 11, 11, 55, 300},
    {"reaches the bound", 7, 7, 21, 50},
};

TEST(Memory, SearchAllocatesNothing) {
    std::FILE* out = std::fopen("/dev/null", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("warm-up\n", out);
    std::fflush(out);
    // The counting itself is shown to work before it is trusted to find nothing.
    counting = true;
    allocations = 0;
    // Kept in a volatile so that the compiler cannot drop the pairs.
    static void* volatile kept;
    kept = std::malloc(16);
    std::free(kept);
    kept = new std::int32_t(1);
    delete static_cast<std::int32_t*>(kept);
    counting = false;
#if defined(__GLIBC__) && !defined(VELDRIM_SANITIZED)
    ASSERT_GE(allocations, 2);
#else
    ASSERT_GE(allocations, 1);
#endif
    for (const SearchRun& r : kRuns) {
        auto s = testing::prepareRun(r.v, r.b, r.u, r.Niter, 5);
        const CandidateSweep sweep = fastCandidateSweep(s->cache);
        allocations = 0;
        counting = true;
        runSearch(*s, out, sweep);
        counting = false;
        EXPECT_EQ(allocations, 0) << r.name;
        EXPECT_GT(s->run.it, 1) << r.name << ": the search ran no sweep";
    }
    // The fast sweep takes the widest path; each path this processor runs, one by one.
    const auto paths = testing::fastSweepPaths();
    for (const testing::NamedSweep& path : paths) {
        for (const SearchRun& r : kRuns) {
            auto s = testing::prepareRun(r.v, r.b, r.u, r.Niter, 5);
            const CandidateSweep sweep = path.sweep(s->cache);
            allocations = 0;
            counting = true;
            startSearch(*s, sweep);
            while (runSweep(*s, out, sweep)) {
            }
            counting = false;
            EXPECT_EQ(allocations, 0) << r.name << " on the " << path.name << " path";
        }
    }
    std::fclose(out);
}

#if !defined(VELDRIM_SANITIZED)
// The built program over a full-size run, its peak resident memory as the kernel
// accounts it once the process has ended.
TEST(Memory, FullSizeRunStaysBelowEightMebibytes) {
    const pid_t pid = testing::spawnWithAnswers(VELDRIM_PROGRAM, "75\n100\n3750\n40\n\n");
    ASSERT_GT(pid, 0);

    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // ru_maxrss is in KiB on Linux.
    EXPECT_LT(usage.ru_maxrss, 8 * 1024) << "peak resident KiB";
    EXPECT_GT(usage.ru_maxrss, 0);
}
#endif

}  // namespace
}  // namespace veldrim
