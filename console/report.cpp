/*
 * Counts the concurrences of all row pairs first, then prints row by row while adding up the sums;
 * failed writes are left to the stream's error flag, which runSession checks.
 */
#include "console/report.hpp"

#include "design/report_layout.hpp"

namespace veldrim {

// Needs v <= kMaxRows and b <= kMaxColumns, the sizes of the local arrays.
void printReport(std::FILE* out, const IncidenceMatrix& m, std::int32_t v, std::int32_t b) {
    // Only entries with k < l are set or read.
    std::int32_t concurrence[kMaxRows][kMaxRows];
    std::int32_t columnSums[kMaxColumns];
    std::int32_t total = 0;

    std::fprintf(out, "\n");
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = k + 1; l < v; ++l) {
            std::int32_t x = 0;
            // Rows 1101 and 1011 share ones in two columns: x = 2, which adds pairsOf(2) = 1 to Q.
            for (std::int32_t j = 0; j < b; ++j) x += m.cells[k][j] * m.cells[l][j];
            concurrence[k][l] = x;
            total += pairsOf(x);
        }
    }
    for (std::int32_t j = 0; j < b; ++j) columnSums[j] = 0;
    for (std::int32_t k = 0; k < v; ++k) {
        std::int32_t rowSum = 0;
        for (std::int32_t j = 0; j < b; ++j) {
            rowSum += m.cells[k][j];
            columnSums[j] += m.cells[k][j];
            std::fprintf(out, "%*d", layout::kCellWidth, m.cells[k][j]);
        }
        std::fprintf(out, "%*d%s", layout::kRowSumWidth, rowSum, layout::kRowSumSeparator);
        // The last row has no later rows, so its line ends after the separator.
        for (std::int32_t l = k + 1; l < v; ++l) {
            std::fprintf(out, "%*d", layout::kCellWidth, concurrence[k][l]);
        }
        std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
    for (std::int32_t j = 0; j < b; ++j)
        std::fprintf(out, "%*d", layout::kCellWidth, columnSums[j]);
    std::fprintf(out, "%*d", layout::kTotalWidth, total);
    std::fprintf(out, "\n\n");
}

}  // namespace veldrim
