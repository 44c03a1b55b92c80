#pragma once

#include <cstddef>
#include <cstdint>

namespace veldrim::testing {

// Whole seeded runs, from the banner to the exit prompt, with the length and the
// digest of their output as the x86-64 Linux build gives them. Every platform
// the program is built for must give the same bytes: the table is run on ARM
// under an emulator and on Windows as well. The shapes reach both sides of the
// 64-row and 64-column word boundaries, the largest shape, runs that end at the
// bound and runs that restart until their budget is spent.
struct TranscriptCase {
    const char* answers;
    std::uint32_t seed;
    std::size_t size;
    std::uint64_t digest;
};
inline constexpr TranscriptCase kTranscriptCases[] = {
    {"6 10 30 20\n\n", 1, 476, 0xbf65b5abe935ea75ull},
    {"6 10 30 20\n\n", 4294967295u, 476, 0xe9d63f5701ae4995ull},
    {"11 11 55 200\n\n", 3, 1580, 0xe9cce6a31b3469e6ull},
    {"13 26 78 100\n\n", 2026, 1887, 0x283956c2caa2ad2aull},
    {"30 40 400 30\n\n", 7, 5474, 0x4c6b3db40ad342aaull},
    {"10 15 45 300\n\n", 5, 16991, 0x5931dbb829efb005ull},
    {"75 1 40 10\n\n", 1, 6436, 0xcf7a1f1eff1f4fa1ull},
    {"64 65 2000 4\n\n", 11, 13390, 0x000f09458d89480bull},
    {"65 64 2000 4\n\n", 12, 13523, 0x00cfa98bea61943cull},
    {"75 100 3750 3\n\n", 1, 21676, 0xe744645d343e315eull},
    {"75 100 3750 3\n\n", 2026, 21676, 0x22239ccd37ad2a26ull},
};

}  // namespace veldrim::testing
