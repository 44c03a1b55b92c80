#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace veldrim::runs {

// Where a batch stands, for its status line.
struct BatchProgress {
    std::int32_t done = 0;
    std::int32_t running = 0;
    std::int32_t left = 0;
    std::optional<std::int32_t> bestQ;  // the best search's bestQ so far, with its seed
    std::uint32_t bestSeed = 0;
    std::optional<std::int32_t> qStar;
    double seconds = 0;  // since the batch started
};

// One line without its line end, such as
// "veldrim-runs: 3 done, 8 running, 4 left; best Q 6 (Q* 0) seed 12345; 42 s",
// at most width characters when width is above 0. Where the whole line is
// wider, the fields go in this order until it fits: the command's name, the
// seed, Q*, the counts; best Q and the time stay ("best Q 6; 42 s"), cut to the
// width only where even they do not fit.
std::string statusLine(const BatchProgress& p, std::size_t width = 0);

}  // namespace veldrim::runs
