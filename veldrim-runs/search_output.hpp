#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "design/incidence_matrix.hpp"
#include "design/report_layout.hpp"

namespace veldrim::runs {

// What one search's standard output tells: its bound line, its last progress
// line and its final report. Outputs run to many megabytes (a progress line per
// sweep), and all of this stands in their first and last few kilobytes.
struct SearchOutput {
    std::optional<std::int32_t> qStar;      // from the bound line "diss(v,b,u) Q*"
    std::int32_t sweeps = 0;                // "it" of the last progress line; 0 without one
    std::optional<std::int32_t> lastBestQ;  // "bestQ" of the last progress line
    std::optional<std::int32_t> reportQ;    // the report's total: Q of the best matrix
    bool optimal = false;                   // " OPTIMAL" follows the report
    bool complete = false;                  // the output ends with the exit prompt
};

// The decimal digits of a whole number above 0.
constexpr std::size_t digitsOf(std::int32_t n) { return n < 10 ? 1 : 1 + digitsOf(n / 10); }

// The longest line of a report: at v = kMaxRows and b = kMaxColumns, with every
// cell 1, a matrix row is 100 cells of 2 characters, a row sum of 4, the
// separator of two blanks and 74 concurrences (the first row's v - 1) of 100
// each, 3 characters where the field is 2: 428 in all. How many bytes from each
// end of an output parseSearchOutput needs: the bound line comes first, and the
// last progress line, the report (at most 75 such lines and its column sums)
// and the closing lines come last.
constexpr std::size_t kLongestReportLine =
    layout::kCellWidth * kMaxColumns + layout::kRowSumWidth +
    (sizeof layout::kRowSumSeparator - 1) +
    std::max<std::size_t>(layout::kCellWidth, digitsOf(kMaxColumns)) * (kMaxRows - 1);
static_assert(kLongestReportLine == 428);
constexpr std::size_t kOutputHeadBytes = 4096;
constexpr std::size_t kOutputTailBytes = 64 * 1024;
static_assert(kOutputTailBytes > 80 * (kLongestReportLine + 1), "the tail holds a whole report");

// Reads an output given as its first and its last bytes (the same text twice for
// a short one); b is the design's number of columns, which fixes where the
// report's total starts on the line of column sums (a total of eight digits
// touches the last sum).
SearchOutput parseSearchOutput(std::string_view head, std::string_view tail, std::int32_t b);

// The progress line's bestQ from an output's last bytes while the search runs.
std::optional<std::int32_t> lastProgressBestQ(std::string_view tail);

// Gives up to length bytes of an output from offset on (fewer at its end).
using ReadOutput = std::function<std::string(std::uint64_t offset, std::size_t length)>;

// The sweep at which a search's bestQ came down to bestQ for the last time: "it"
// of the first progress line that shows it, or 0 when startQ (the starting
// matrix's Q, which is bestQ before the first sweep) is already as low. bestQ
// never rises from one line to the next, so the first such line is found by
// bisection over the output's size bytes, reading some 40 small pieces of a
// file of any size. Only whole lines (up to a line end) are read. Nothing when
// no progress line shows bestQ.
std::optional<std::int32_t> sweepReaching(const ReadOutput& read, std::uint64_t size,
                                          std::int32_t bestQ, std::int32_t startQ);

}  // namespace veldrim::runs
