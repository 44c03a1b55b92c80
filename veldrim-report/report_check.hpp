#pragma once

#include <cstdint>

#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/report_reader.hpp"
#include "veldrim-report/saved_report.hpp"

namespace veldrim::report {

// Whether a report's printed figures are those of its cells.
struct CheckVerdict {
    bool holds;                      // every figure agrees
    std::int64_t line;               // the line of the first figure that does not, else 0
    char message[kMessageCapacity];  // that figure, printed and recomputed, in one line
    std::int32_t faults;             // how many figures do not agree
};

// Compares every figure of a whole report with the figures of its cells, in this
// order: the row sums (each rests on its own line alone, so a changed cell is
// named by its line), the column sums, the number of ones against u of the diss
// line, the concurrences line by line, the total Q, Q* of the diss line against
// computeBound for its v, b and u, and " OPTIMAL", which must stand exactly when Q
// equals Q*. The verdict names the first figure that does not hold.
void checkReport(const SavedReport& report, const DesignFigures& figures, CheckVerdict& verdict);

}  // namespace veldrim::report
