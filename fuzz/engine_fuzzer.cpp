// Runs the search on a shape, budget and seed taken from the input, once with the
// plain sweep and once with the fast sweep on every path this processor runs, and
// aborts at the first difference in the progress lines, the generator state, Q,
// bestQ or either matrix. The input's bytes, missing ones read as 0:
//   0     rows v = 2 + byte % 74
//   1     columns b = 1 + byte % 100, or with bit 0 of byte 9 set b = 49 + byte % 52
//   2, 3  ones u = (16-bit value) % (v b + 1)
//   4     budget Niter = byte % 12 - 2, so that no budget and a negative one occur
//   5..8  the generator seed, low byte first
//   9     bit 0: the shapes that judge rows by their bounds, with many rows
// Shapes are cut down until v^2 b^2, the draws of one sweep, is at most 250000, so
// that the plain sweep keeps an input to a fraction of a second; every width of the
// fast sweep's vectors (b up to 100) and both words of its row sets (v past 64)
// stay reachable. With bit 0 of byte 9 set the column count is one where rows are
// judged by their bounds (49 and more), and the rows are cut down until the draws
// of the whole budget, v^2 b^2 max(1, Niter), are at most 4000000: tens of rows
// (30 at 65 columns for one sweep), where the bounds reject most rows.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/engine_run.hpp"

namespace {

constexpr std::int64_t kMaxSweepDraws = 250000;
constexpr std::int64_t kMaxBoundedDraws = 4000000;

std::uint32_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
    return at < size ? data[at] : 0u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace veldrim;
    const bool bounded = (byteAt(data, size, 9) & 1) != 0;
    const auto v0 = static_cast<std::int32_t>(2 + byteAt(data, size, 0) % 74);
    const auto b = static_cast<std::int32_t>(bounded ? 49 + byteAt(data, size, 1) % 52
                                                     : 1 + byteAt(data, size, 1) % 100);
    const auto niter = static_cast<std::int32_t>(byteAt(data, size, 4) % 12) - 2;
    const std::int64_t sweeps = bounded && niter > 1 ? niter : 1;
    const std::int64_t maxDraws = bounded ? kMaxBoundedDraws : kMaxSweepDraws;
    std::int32_t v = v0;
    while (v > 2 && std::int64_t{v} * v * b * b * sweeps > maxDraws) --v;
    const std::uint32_t onesField = byteAt(data, size, 2) << 8 | byteAt(data, size, 3);
    const auto u = static_cast<std::int32_t>(onesField % static_cast<std::uint32_t>(v * b + 1));
    std::uint32_t seed = 0;
    for (std::size_t k = 0; k < 4; ++k) seed |= byteAt(data, size, 5 + k) << (8 * k);

    const std::string difference = testing::differenceFromPlain(seed, v, b, u, niter);
    if (!difference.empty()) {
        std::fprintf(stderr,
                     "the fast sweep differs from the plain one: v=%d b=%d u=%d Niter=%d seed=%u, "
                     "%s\n",
                     v, b, u, niter, seed, difference.c_str());
        std::abort();
    }
    return 0;
}
