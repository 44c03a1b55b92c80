#pragma once

#include <cstdint>
#include <cstdio>

#include "veldrim-report/design_figures.hpp"
#include "veldrim-report/report_reader.hpp"

namespace veldrim::report {

// The colour in which the picture draws concurrence x: grey for the bound's
// values (two shades where there are two), blue below them and red above,
// darker the farther x lies; as 0xRRGGBB.
std::uint32_t shadeOf(std::int32_t x, const BalanceBound& bound);

// Draws the design with gnuplot into the PNG image at png: on the left the
// incidence matrix (a dark cell for each one, row 1 at the top), on the right the
// concurrence of every pair of rows in its shade (shadeOf), so that an uneven pair
// shows at a glance. The diagonal is left blank. When table is not null, gnuplot
// also writes there the values it draws, as its "set table" gives them, each
// curve after a line "# Curve N: ...": the cells and the concurrences, a line
// "x y value" per cell with 1-based x (column) and y (row), and the shades, a
// line "value red green blue" per concurrence value from the least drawn to the
// greatest.
// File names never reach gnuplot: it writes to its standard output, which is
// the file opened here, and reads its script and data from a pipe. Its messages
// are written to err, each line after "veldrim-report: gnuplot: ".
// Returns true when gnuplot drew the image; otherwise fills message with the
// file and the cause ("FILE: cause") and leaves neither file behind.
bool drawPicture(const char* png, const char* table, const IncidenceMatrix& cells,
                 const DesignFigures& figures, std::int32_t v, std::int32_t b, std::FILE* err,
                 char (&message)[kMessageCapacity]);

}  // namespace veldrim::report
