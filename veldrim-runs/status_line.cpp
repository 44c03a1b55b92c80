/*
 * Builds the whole line, then rebuilds it with one more field masked out until it fits, so each
 * field leaves together with its own separators.
 */
#include "veldrim-runs/status_line.hpp"

#include <cstdio>

namespace veldrim::runs {

namespace {

// The fields that a narrow line leaves out, least useful first.
enum Field : unsigned { name = 1, seed = 2, qStar = 4, counts = 8 };

std::string lineWith(const BatchProgress& p, unsigned dropped) {
    char text[64];
    std::string line = dropped & name ? "" : "veldrim-runs: ";
    if (!(dropped & counts)) {
        std::snprintf(text, sizeof text, "%d done, %d running, %d left; ", p.done, p.running,
                      p.left);
        line += text;
    }
    // Q* and the seed stand only beside a best Q; before there is one, dropping them leaves the
    // line as it was.
    if (p.bestQ) {
        line += "best Q " + std::to_string(*p.bestQ);
        if (p.qStar && !(dropped & qStar)) line += " (Q* " + std::to_string(*p.qStar) + ")";
        if (!(dropped & seed)) line += " seed " + std::to_string(p.bestSeed);
        line += "; ";
    }
    std::snprintf(text, sizeof text, "%.0f s", p.seconds);
    return line + text;
}

}  // namespace

std::string statusLine(const BatchProgress& p, std::size_t width) {
    unsigned dropped = 0;
    std::string line = lineWith(p, dropped);
    for (const Field next : {name, seed, qStar, counts}) {
        // The test comes before the drop: at width 50, a line of 73 characters shrinks to 59
        // without the name and 48 without the seed, and keeps the rest.
        if (width == 0 || line.size() <= width) return line;
        dropped |= next;
        line = lineWith(p, dropped);
    }
    if (width > 0 && line.size() > width) line.resize(width);
    return line;
}

}  // namespace veldrim::runs
