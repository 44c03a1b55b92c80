#include "fast_sweep/sweep_paths.hpp"

#include <cassert>

#include "fast_sweep/sweep_engine.hpp"

namespace veldrim {

namespace {

#if defined(__x86_64__)

#define VELDRIM_FEATURE_NAME(name) #name,
constexpr const char* kAvx2Features[] = {VELDRIM_AVX2_FEATURES(VELDRIM_FEATURE_NAME)};
#undef VELDRIM_FEATURE_NAME

// Whether `target` is exactly the names of `features` joined by commas.
constexpr bool namesTheFeatures(const char* target, const char* const* features, int featureCount) {
    for (int f = 0; f < featureCount; ++f) {
        if (f > 0 && *target++ != ',') return false;
        for (const char* name = features[f]; *name != '\0'; ++name) {
            if (*target++ != *name) return false;
        }
    }
    return *target == '\0';
}

static_assert(namesTheFeatures(VELDRIM_AVX2_TARGET, kAvx2Features,
                               sizeof kAvx2Features / sizeof kAvx2Features[0]),
              "the AVX2 path's target attribute and its run-time check name the same extensions");

#endif

// Every built path's vectors as wide as kSweepPathList says, so that the width
// caps checked against the list hold for the code built.
#define VELDRIM_PATH_WIDTH_LISTED(name, bytes, features, attribute)     \
    static_assert(vectorBytesOf(SweepPath::name) == (bytes),            \
                  "the built path's vectors are as wide as its row of " \
                  "kSweepPathList says");
VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_WIDTH_LISTED)
#undef VELDRIM_PATH_WIDTH_LISTED

}  // namespace

bool sweepPathBuilt(SweepPath path) {
#define VELDRIM_PATH_BUILT(name, bytes, features, attribute) \
    if (path == SweepPath::name) return true;
    VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_BUILT)
#undef VELDRIM_PATH_BUILT
    return false;
}

bool processorRunsSweepPath(SweepPath path) {
#if defined(__x86_64__)
    // The compilers' run-time libraries read the processor's identification and,
    // for the AVX extensions, also whether the operating system has enabled the
    // 256-bit register state; an extension counts as present only then.
    __builtin_cpu_init();
#define VELDRIM_FEATURE_PRESENT(name) &&__builtin_cpu_supports(#name)
#else
#define VELDRIM_FEATURE_PRESENT(name) &&false
#endif
#define VELDRIM_PATH_RUNS(name, bytes, features, attribute) \
    if (path == SweepPath::name) return true features(VELDRIM_FEATURE_PRESENT);
    VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_RUNS)
#undef VELDRIM_PATH_RUNS
#undef VELDRIM_FEATURE_PRESENT
    return false;
}

SweepPath sweepPathInUse() {
    static const SweepPath inUse = [] {
        SweepPath widest = SweepPath::generic;
#define VELDRIM_WIDER_PATH(name, bytes, features, attribute) \
    if (processorRunsSweepPath(SweepPath::name)) widest = SweepPath::name;
        VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_WIDER_PATH)
#undef VELDRIM_WIDER_PATH
        return widest;
    }();
    return inUse;
}

SweepPath sweepOnPath(SweepPath path, RunState& s, SweepCache& cache) {
    assert(processorRunsSweepPath(path));  // which holds only for a built path
#define VELDRIM_PATH_SWEEP(name, bytes, features, attribute) \
    if (path == SweepPath::name) return sweepOn(OnPath<SweepPath::name>{}, s, cache);
    VELDRIM_BUILT_SWEEP_PATHS(VELDRIM_PATH_SWEEP)
#undef VELDRIM_PATH_SWEEP
    return sweepOn(OnPath<SweepPath::generic>{}, s, cache);
}

}  // namespace veldrim
