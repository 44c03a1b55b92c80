#pragma once

// What the processor running the program offers beyond its architecture's
// baseline, for the sweep paths that are compiled for more than the baseline.
// Every such path takes its list of instruction set extensions from here, so that
// the extensions it is compiled for and the extensions checked before it runs are
// the same list.

#if defined(__x86_64__)

// The AVX2 path is built on x86-64 only.
#define VELDRIM_AVX2_PATH_BUILT 1

// The extensions the AVX2 path is compiled for, as a list that the run-time check
// walks, feature(name) per extension...
#define VELDRIM_AVX2_FEATURES(feature) feature(avx2) feature(popcnt) feature(bmi)
// ... and as the string of the target attribute, which a compiler takes only as a
// literal. processor.cpp checks at compile time that the two name the same list.
#define VELDRIM_AVX2_TARGET "avx2,popcnt,bmi"

#endif

namespace veldrim {

// Whether this processor and its operating system run every instruction of the
// AVX2 path: each extension of VELDRIM_AVX2_FEATURES is present, and the operating
// system saves the 256-bit registers. Always false where the path is not built.
bool processorRunsAvx2();

}  // namespace veldrim
