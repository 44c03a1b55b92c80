#include "search/processor.hpp"

namespace veldrim {

#if defined(VELDRIM_AVX2_PATH_BUILT)

namespace {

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

}  // namespace

bool processorRunsAvx2() {
    // The compilers' run-time libraries read the processor's identification and,
    // for the AVX extensions, also whether the operating system has enabled the
    // 256-bit register state; an extension counts as present only then.
    __builtin_cpu_init();
#define VELDRIM_FEATURE_PRESENT(name) &&__builtin_cpu_supports(#name)
    return true VELDRIM_AVX2_FEATURES(VELDRIM_FEATURE_PRESENT);
#undef VELDRIM_FEATURE_PRESENT
}

#else

bool processorRunsAvx2() { return false; }

#endif

}  // namespace veldrim
