#include "veldrim-report/design_picture.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include "veldrim-report/design_summary.hpp"

namespace veldrim::report {

namespace {

// A file name as a gnuplot string in single quotes, in which a quote is doubled.
void writeQuoted(std::FILE* out, const char* name) {
    std::fputc('\'', out);
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\'') std::fputc('\'', out);
        std::fputc(*c, out);
    }
    std::fputc('\'', out);
}

// The two plots, which the table and the image draw alike. The cells are read
// as a matrix, whose columns gnuplot numbers from 0: x + 1 is the column, y + 1
// the row.
void writePlots(std::FILE* gp, std::int32_t v, std::int32_t b, const ValueCounts& pairs,
                std::int32_t floor) {
    std::fprintf(gp,
                 "set title 'incidence: %d rows (treatments) by %d columns (blocks)'\n"
                 "set xrange [0.5:%d.5]\nset yrange [%d.5:0.5]\n"
                 "set xlabel 'column'\nset ylabel 'row'\n"
                 "set cbrange [0:1]\nset palette defined (0 'white', 1 '#1f4e9a')\n"
                 "unset colorbox\n"
                 "plot $cells matrix using ($1+1):($2+1):3 with image notitle\n",
                 v, b, b, v);
    // The palette runs over the bound's two values, and as far below and above
    // them as the concurrences reach; the steps between whole values are sharp.
    const double low = (pairs.smallest < floor ? pairs.smallest : floor) - 0.5;
    const double high = (pairs.largest > floor + 1 ? pairs.largest : floor + 1) + 0.5;
    const double below = floor - 0.5;
    const double above = floor + 1.5;
    std::fprintf(gp,
                 "set title 'concurrences: grey at the bound (%d or %d), blue below, red above'\n"
                 "set xrange [0.5:%d.5]\nset yrange [%d.5:0.5]\nset xlabel 'row'\n"
                 "set cbrange [%g:%g]\nset colorbox\nset cbtics 1\n"
                 "set palette defined (%g '#08306b', %g '#9ecae1', %g '#d9d9d9', %g '#d9d9d9', "
                 "%g '#969696', %g '#969696', %g '#fcae91', %g '#a50f15')\n"
                 "plot $pairs matrix using ($1+1):($2+1):($1==$2 ? NaN : $3) with image "
                 "notitle\n",
                 floor, floor + 1, v, v, low, high, low, below, below, floor + 0.5, floor + 0.5,
                 above, above, high);
}

}  // namespace

bool drawPicture(const char* png, const char* table, const IncidenceMatrix& cells,
                 const DesignFigures& figures, std::int32_t v, std::int32_t b,
                 char (&message)[kMessageCapacity]) {
    // A file that cannot be written is named with its cause before gnuplot starts.
    std::FILE* image = std::fopen(png, "wb");
    if (image == nullptr) {
        std::snprintf(message, kMessageCapacity, "cannot be written: %s", std::strerror(errno));
        return false;
    }
    std::fclose(image);
#if defined(_WIN32)
    std::FILE* gp = _popen("gnuplot", "w");
#else
    // A gnuplot that is missing, or that stops early, closes the pipe: its status
    // says so, where the signal of a write to a closed pipe would end this command.
    std::signal(SIGPIPE, SIG_IGN);
    // The shell says nothing of a gnuplot that is not there; its status, 127,
    // says it for this command.
    std::FILE* gp = popen("command -v gnuplot >/dev/null 2>&1 || exit 127; exec gnuplot", "w");
#endif
    if (gp == nullptr) {
        std::snprintf(message, kMessageCapacity, "gnuplot cannot be started");
        return false;
    }
    ValueCounts pairs{};
    countConcurrences(figures, v, pairs);
    const std::int32_t floor = figures.bound.concurrenceFloor;

    std::fputs("$cells << EOD\n", gp);
    for (std::int32_t i = 0; i < v; ++i) {
        for (std::int32_t j = 0; j < b; ++j)
            std::fprintf(gp, j == 0 ? "%d" : " %d", cells.cells[i][j]);
        std::fputc('\n', gp);
    }
    std::fputs("EOD\n$pairs << EOD\n", gp);
    for (std::int32_t k = 0; k < v; ++k) {
        for (std::int32_t l = 0; l < v; ++l) {
            std::fprintf(gp, l == 0 ? "%d" : " %d", figures.concurrence[k][l]);
        }
        std::fputc('\n', gp);
    }
    std::fputs("EOD\n", gp);
    if (table != nullptr) {
        std::fputs("set table ", gp);
        writeQuoted(gp, table);
        std::fputc('\n', gp);
        writePlots(gp, v, b, pairs, floor);
        std::fputs("unset table\n", gp);
    }
    std::fputs("set terminal pngcairo size 1600,720 font 'Sans,11'\nset output ", gp);
    writeQuoted(gp, png);
    std::fprintf(gp,
                 "\nset multiplot layout 1,2 title 'v, b, u = %d, %d, %d: Q = %d, the bound Q* = "
                 "%d' font 'Sans,13'\nset size ratio -1\n",
                 v, b, figures.ones, figures.Q, figures.bound.qStar);
    writePlots(gp, v, b, pairs, floor);
    std::fputs("unset multiplot\nset output\n", gp);
    const int written = std::ferror(gp);
#if defined(_WIN32)
    const int status = _pclose(gp);
#else
    const int status = pclose(gp);
#endif
    if (status != 0 || written != 0) {
        // The shell's status for a command it cannot find is 127.
#if defined(_WIN32)
        const bool missing = status == 1;
#else
        const bool missing = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127;
#endif
        std::snprintf(message, kMessageCapacity, "%s",
                      missing ? "gnuplot is not installed (Debian: gnuplot-nox)"
                              : "gnuplot did not draw the picture");
        return false;
    }
    return true;
}

}  // namespace veldrim::report
