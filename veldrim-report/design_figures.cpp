/*
 * Derives a design's figures from its cells in one pass over the rows: each row yields its sum,
 * its share of the column sums and its overlap with the rows below it. The bound follows from v, b
 * and u alone.
 */
#include "veldrim-report/design_figures.hpp"

namespace veldrim::report {

void computeFigures(const IncidenceMatrix& cells, std::int32_t v, std::int32_t b, std::int32_t u,
                    DesignFigures& figures) {
    figures.ones = 0;
    figures.Q = 0;
    for (std::int32_t j = 0; j < b; ++j) figures.columnSum[j] = 0;
    for (std::int32_t k = 0; k < v; ++k) {
        const std::int32_t* row = cells.cells[k];
        std::int32_t sum = 0;
        for (std::int32_t j = 0; j < b; ++j) {
            sum += row[j];
            figures.columnSum[j] += row[j];
        }
        figures.rowSum[k] = sum;
        figures.concurrence[k][k] = sum;
        figures.ones += sum;
        for (std::int32_t l = k + 1; l < v; ++l) {
            const std::int32_t* other = cells.cells[l];
            std::int32_t x = 0;
            for (std::int32_t j = 0; j < b; ++j) x += row[j] * other[j];
            figures.concurrence[k][l] = x;
            figures.concurrence[l][k] = x;
            // A pair sharing three columns adds pairsOf(3) = 3; one sharing none or one adds
            // nothing.
            figures.Q += pairsOf(x);
        }
    }
    computeBound(v, b, u, figures.bound);
}

}  // namespace veldrim::report
