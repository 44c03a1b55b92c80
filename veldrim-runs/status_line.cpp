#include "veldrim-runs/status_line.hpp"

#include <cstdio>

namespace veldrim::runs {

std::string statusLine(const BatchProgress& p) {
    char text[200];
    int n = std::snprintf(text, sizeof text, "veldrim-runs: %d done, %d running, %d left", p.done,
                          p.running, p.left);
    if (p.bestQ) {
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "; best Q %d",
                           *p.bestQ);
        if (p.qStar)
            n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " (Q* %d)",
                               *p.qStar);
        n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), " seed %u",
                           p.bestSeed);
    }
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), "; %.0f s", p.seconds);
    return text;
}

}  // namespace veldrim::runs
