/*
 * Holds the figures a report prints against those recomputed from its cells. checkReport resets
 * the verdict, then makes its comparisons one after another without stopping at a mismatch; a
 * mismatch goes to fault, which counts it and words a message for the first alone. The order of
 * the comparisons therefore decides which disagreement the verdict names.
 */
#include "veldrim-report/report_check.hpp"

#include <cstdio>

namespace veldrim::report {

namespace {

// Counts a figure that does not hold; the first one is named.
template <typename... Values>
void fault(CheckVerdict& verdict, std::int64_t line, const char* format, Values... values) {
    // The test sees the count from before this call: 0 lets the first fault through, while a
    // second raises the count to 2 and leaves line and message as they are.
    if (verdict.faults++ > 0) return;
    verdict.holds = false;
    verdict.line = line;
    std::snprintf(verdict.message, kMessageCapacity, format, values...);
}

}  // namespace

void checkReport(const SavedReport& report, const DesignFigures& figures, CheckVerdict& verdict) {
    verdict.holds = true;
    verdict.line = 0;
    verdict.message[0] = '\0';
    // Batch runs reuse one verdict, and a count left above 0 would make fault return before it
    // clears holds.
    verdict.faults = 0;
    const std::int32_t v = report.v;
    const std::int32_t b = report.b;

    for (std::int32_t k = 0; k < v; ++k) {
        if (report.printedRowSum[k] != figures.rowSum[k]) {
            fault(verdict, report.rowLine[k], "the sum of row %d is printed %d; the cells give %d",
                  k + 1, report.printedRowSum[k], figures.rowSum[k]);
        }
    }
    for (std::int32_t j = 0; j < b; ++j) {
        if (report.printedColumnSum[j] != figures.columnSum[j]) {
            fault(verdict, report.sumsLine, "the sum of column %d is printed %d; the cells give %d",
                  j + 1, report.printedColumnSum[j], figures.columnSum[j]);
        }
    }
    if (figures.ones != report.u) {
        fault(verdict, report.dissLine, "the diss line gives u = %d; the cells hold %d ones",
              report.u, figures.ones);
    }
    for (std::int32_t k = 0; k < v; ++k) {
        // Starting at k + 1 takes each pair once, so one wrong pair is one fault, placed at the
        // line of its lower-numbered row.
        for (std::int32_t l = k + 1; l < v; ++l) {
            if (report.printedConcurrence[k][l] != figures.concurrence[k][l]) {
                fault(verdict, report.rowLine[k],
                      "concurrence of rows %d and %d is printed %d; the cells give %d", k + 1,
                      l + 1, report.printedConcurrence[k][l], figures.concurrence[k][l]);
            }
        }
    }
    if (report.printedTotal != figures.Q) {
        fault(verdict, report.sumsLine, "the total Q is printed %d; the cells give %d",
              report.printedTotal, figures.Q);
    }
    const std::int32_t qStar = figures.bound.qStar;
    if (report.printedQStar != qStar) {
        fault(verdict, report.dissLine, "Q* is printed %d; v, b and u give %d", report.printedQStar,
              qStar);
    }
    // Both sides are recomputed values, so a misprinted total is not counted again here: with 40
    // printed, Q = Q* = 42 and the line present, only the total is at fault.
    if (report.optimalLine != 0 && figures.Q != qStar) {
        fault(verdict, report.optimalLine, "\" OPTIMAL\" stands, but Q = %d is above Q* = %d",
              figures.Q, qStar);
    } else if (report.optimalLine == 0 && figures.Q == qStar) {
        // An absent line has no number of its own, so endLine gives the place.
        fault(verdict, report.endLine, "\" OPTIMAL\" is missing before this line: Q = Q* = %d",
              qStar);
    }
}

}  // namespace veldrim::report
