#pragma once

// The builds of the fast sweep, each one path: what each is compiled for, which of
// them this build holds, the check that a processor runs one, and the dispatch to
// it. Nothing else in the program asks which processor it runs on.
//
// Adding a path touches this header and its source, and lanes.hpp:
//   - here: an enumerator of SweepPath and its row in kSweepPathList (the two in
//     the same order), and, under the architectures that build it, its entry in
//     VELDRIM_BUILT_SWEEP_PATHS: its vector width, its list of instruction set
//     extensions and the function attribute that compiles its code for them;
//   - sweep_paths.cpp: a static_assert that its target attribute and its list of
//     extensions name the same extensions, as the AVX2 path's does;
//   - lanes.hpp: for a vector width no path had before, anyLane, laneBits and
//     largestLane (the operations that are not plain vector arithmetic) of that
//     width, and its case in countBits if its code may lack a bit count.
// A path wider than 32 bytes also meets the caps that today's widest vectors
// set, each named where it is defined and checked against kWidestVectorBytes, so
// that such a path fails to compile until each is raised: the batch's draws
// (kMostBatchDraws, draw_bytes.hpp), the room behind a draw list's items
// (kDrawSpareBytes, draw_bytes.hpp), the lanes of a row mask (kMostMaskLanes,
// row_bounds.hpp) and the stretches of a table row that a restart copies
// (kCopyStretchLanes, sweep_tables.cpp).
// The engine (sweep_engine.cpp) and the table update (table_update.cpp) expand
// VELDRIM_BUILT_SWEEP_PATHS into one function per path, and the tests, the
// benchmark, the comparison and the fuzzer walk kSweepPathList; none of them names
// a path.

#include <cstdint>

#include "design/incidence_matrix.hpp"
#include "fast_sweep/lanes.hpp"

namespace veldrim {

struct RunState;
struct SweepCache;

// Every path of the fast sweep, whether this build holds it or not. All make the
// same moves and the same draws as the plain sweep.
enum class SweepPath : std::int32_t { generic, avx2 };

struct SweepPathInfo {
    SweepPath path;
    const char* name;          // as the tests and the benchmark show it
    std::int32_t vectorBytes;  // the width of its vectors, as in VELDRIM_BUILT_SWEEP_PATHS
};

// Every path, narrowest vectors first, in the order of SweepPath:
//   generic  any processor of the architecture: 16-byte vectors, which every
//            target of the compilers keeps whole (SSE2 on x86-64, NEON on AArch64)
//   avx2     x86-64 processors with AVX2, POPCNT and BMI1: 32-byte vectors
inline constexpr SweepPathInfo kSweepPathList[] = {
    {SweepPath::generic, "generic", 16},
    {SweepPath::avx2, "avx2", 32},
};
inline constexpr std::int32_t kSweepPathCount =
    static_cast<std::int32_t>(sizeof kSweepPathList / sizeof kSweepPathList[0]);

constexpr bool listInEnumOrder() {
    for (std::int32_t k = 0; k < kSweepPathCount; ++k) {
        if (static_cast<std::int32_t>(kSweepPathList[k].path) != k) return false;
    }
    return true;
}
static_assert(listInEnumOrder(), "kSweepPathList holds the paths in the order of SweepPath");

// The width of a path's vectors, in bytes.
constexpr std::int32_t vectorBytesOf(SweepPath path) {
    return kSweepPathList[static_cast<std::int32_t>(path)].vectorBytes;
}

// The widest vectors of any path, built here or not: what the width caps are
// checked against.
constexpr std::int32_t widestVectorBytes() {
    std::int32_t widest = 0;
    for (const SweepPathInfo& path : kSweepPathList) {
        widest = path.vectorBytes > widest ? path.vectorBytes : widest;
    }
    return widest;
}
inline constexpr std::int32_t kWidestVectorBytes = widestVectorBytes();

// Whether every path's vectors are a power of two bytes wide, 16 or more: whole
// 16-byte halves, and lanes that divide those of every wider path.
constexpr bool widthsArePowersOfTwo() {
    for (const SweepPathInfo& path : kSweepPathList) {
        if (path.vectorBytes < 16 || (path.vectorBytes & (path.vectorBytes - 1)) != 0) return false;
    }
    return true;
}
static_assert(widthsArePowersOfTwo(), "every path's vectors are 16, 32, 64, ... bytes wide");

// The extensions the AVX2 path is compiled for, as a list that the run-time check
// walks, feature(name) per extension...
#define VELDRIM_AVX2_FEATURES(feature) feature(avx2) feature(popcnt) feature(bmi)
// ... and as the string of the target attribute, which a compiler takes only as a
// literal. sweep_paths.cpp checks at compile time that the two name the same list.
#define VELDRIM_AVX2_TARGET "avx2,popcnt,bmi"
// The architecture's baseline: no extension to check.
#define VELDRIM_BASELINE_FEATURES(feature)

// The paths this build holds, narrowest first, as
//   path(name, vector bytes, extensions, function attribute)
// for a macro `path` of four arguments; the attribute is empty for the baseline.
#if defined(__x86_64__)
#define VELDRIM_BUILT_SWEEP_PATHS(path)            \
    path(generic, 16, VELDRIM_BASELINE_FEATURES, ) \
        path(avx2, 32, VELDRIM_AVX2_FEATURES, __attribute__((target(VELDRIM_AVX2_TARGET))))
#else
#define VELDRIM_BUILT_SWEEP_PATHS(path) path(generic, 16, VELDRIM_BASELINE_FEATURES, )
#endif

// Names a path in the overloads that each path has of a function (the sweep, the
// table update), so that every path's own is a function of its own.
template <SweepPath P>
struct OnPath {};

// Body<P, V>::run(args...) for V the fewest vectors of path P's width that cover
// the b columns: V vectors of W bytes cover V * W / 2 lanes, and a path's code is
// compiled for each V up to those of kMaxColumns, which then runs with a fixed
// count of vectors.
template <SweepPath P, template <SweepPath, int> class Body,
          int V = vectorsFor(vectorBytesOf(P), kMaxColumns), typename... Args>
VELDRIM_INLINE void withFewestVectors(std::int32_t b, Args&&... args) {
    if constexpr (V > 1) {
        if (vectorsFor(vectorBytesOf(P), b) < V) {
            withFewestVectors<P, Body, V - 1>(b, args...);
            return;
        }
    }
    Body<P, V>::run(args...);
}

// Whether this build holds the path.
bool sweepPathBuilt(SweepPath path);

// Whether this processor and its operating system run every instruction the path
// is compiled for: each of its extensions is present, and for the AVX extensions
// the operating system saves the 256-bit registers. False where the path is not
// built.
bool processorRunsSweepPath(SweepPath path);

// The path sweepFast takes: the widest built path that the processor runs.
SweepPath sweepPathInUse();

// The fast sweep on the given path, which must be built and run by this
// processor; returns the path whose code ran.
SweepPath sweepOnPath(SweepPath path, RunState& s, SweepCache& cache);

}  // namespace veldrim
