#pragma once

#include <cstdint>

#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/report_reader.hpp"

namespace veldrim::report {

// Draws the design with gnuplot into the PNG image at png: on the left the
// incidence matrix (a dark cell for each one, row 1 at the top), on the right the
// concurrence of every pair of rows. Concurrences at the bound's two values
// (concurrenceFloor and one more) are two shades of grey; any below them is blue
// and any above red, darker the farther they lie, so that an uneven pair shows at
// a glance. The diagonal is left blank. When table is not null, gnuplot also
// writes there the values it draws, as its "set table" gives them: one curve for
// the cells, one for the concurrences, a line "x y value" per cell, with 1-based
// x (column) and y (row). Returns true when gnuplot drew the image; otherwise
// fills message with the cause.
bool drawPicture(const char* png, const char* table, const IncidenceMatrix& cells,
                 const DesignFigures& figures, std::int32_t v, std::int32_t b,
                 char (&message)[kMessageCapacity]);

}  // namespace veldrim::report
