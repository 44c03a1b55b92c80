#include "veldrim-report/design_picture.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "veldrim-report/design_summary.hpp"

namespace veldrim::report {

// gnuplot reads only a script, so nothing that comes from outside is written
// into one: the script holds numbers and fixed text alone. gnuplot writes the
// image (and, in a run of its own, the table) to its standard output, which is
// the file this command opened, and its messages to a temporary file, from which
// they are passed on under this command's name.

std::uint32_t shadeOf(std::int32_t x, const BalanceBound& bound) {
    const BoundValues at = boundValues(bound);
    if (x < at.lowest) {
        constexpr std::uint32_t kBlues[3] = {0x9ecae1, 0x4292c6, 0x08306b};
        const std::int32_t d = at.lowest - x;
        return kBlues[d < 3 ? d - 1 : 2];
    }
    if (x > at.highest) {
        constexpr std::uint32_t kReds[3] = {0xfcae91, 0xfb6a4a, 0xa50f15};
        const std::int32_t d = x - at.highest;
        return kReds[d < 3 ? d - 1 : 2];
    }
    if (at.lowest == at.highest) return 0xbdbdbd;
    return x == at.lowest ? 0xd9d9d9u : 0x969696u;
}

namespace {

// The columns of the two matrices as gnuplot reads them, which the table and
// the image plot alike. gnuplot numbers a matrix's columns and rows from 0: x + 1
// is the column, y + 1 the row; the diagonal of the concurrences is no pair.
constexpr const char* kPlace = "($1+1):($2+1)";
constexpr const char* kCellValue = "3";
constexpr const char* kPairValue = "($1==$2 ? NaN : $3)";

// The ticks of an axis of n whole values: a step from 1, 2, 5, 10, 20, 25 and 50
// that gives at most a dozen ticks, each on a whole value.
std::int32_t tickStep(std::int32_t n) {
    constexpr std::int32_t kSteps[] = {1, 2, 5, 10, 20, 25, 50};
    for (const std::int32_t step : kSteps) {
        if (n / step <= 12) return step;
    }
    return 50;
}

// The data: the cells, the concurrences, and the shade of every concurrence
// value from low to high.
void writeData(std::FILE* gp, const IncidenceMatrix& cells, const DesignFigures& figures,
               std::int32_t v, std::int32_t b, std::int32_t low, std::int32_t high) {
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
    std::fputs("EOD\n$shades << EOD\n", gp);
    for (std::int32_t x = low; x <= high; ++x) {
        const std::uint32_t rgb = shadeOf(x, figures.bound);
        std::fprintf(gp, "%d %u %u %u\n", x, static_cast<unsigned>(rgb >> 16),
                     static_cast<unsigned>((rgb >> 8) & 0xff), static_cast<unsigned>(rgb & 0xff));
    }
    std::fputs("EOD\n", gp);
}

// The least and the greatest concurrence value drawn: those of the pairs, and
// the bound's values, so that the key shows the bound whatever the pairs hold.
void valueRange(const DesignFigures& figures, std::int32_t v, std::int32_t& low,
                std::int32_t& high) {
    ValueCounts pairs{};
    countConcurrences(figures, v, pairs);
    const BoundValues at = boundValues(figures.bound);
    low = pairs.smallest < at.lowest ? pairs.smallest : at.lowest;
    high = pairs.largest > at.highest ? pairs.largest : at.highest;
}

// The table run: the three curves, each after a line "# Curve N: ...", written
// to standard output.
void writeTableScript(std::FILE* gp) {
    std::fprintf(gp,
                 "set table\nset print '-'\n"
                 "print '# Curve 0: the cells, x y value'\n"
                 "plot $cells matrix using %s:%s with table\n"
                 "print '# Curve 1: the concurrences, x y value'\n"
                 "plot $pairs matrix using %s:%s with table\n"
                 "print '# Curve 2: the shades, value red green blue'\n"
                 "plot $shades using 1:2:3:4 with table\n",
                 kPlace, kCellValue, kPlace, kPairValue);
}

// One panel: rows down from 1 at the top, columns across, whole-number ticks,
// each cell a box of its colour.
void writePanel(std::FILE* gp, std::int32_t rows, std::int32_t columns, const char* data,
                const char* value) {
    std::fprintf(gp,
                 "set xrange [0.5:%d.5]\nset yrange [%d.5:0.5]\n"
                 "set xtics %d\nset ytics %d\nunset mxtics\nunset mytics\n"
                 "plot %s matrix using %s:(0.5):(0.5):%s with boxxyerror fs solid 1.0 noborder "
                 "fc palette notitle\n",
                 columns, rows, tickStep(columns), tickStep(rows), data, kPlace, value);
}

// The palette of the concurrences: each whole value from low to high in its
// shade, with sharp steps half-way between values.
void writeShadePalette(std::FILE* gp, const BalanceBound& bound, std::int32_t low,
                       std::int32_t high) {
    std::fprintf(gp, "set cbrange [%g:%g]\nset cbtics %d\nset palette defined (", low - 0.5,
                 high + 0.5, tickStep(high - low + 1));
    for (std::int32_t x = low; x <= high; ++x) {
        const unsigned rgb = shadeOf(x, bound);
        std::fprintf(gp, "%s%g '#%06x', %g '#%06x'", x == low ? "" : ", ", x - 0.5, rgb, x + 0.5,
                     rgb);
    }
    std::fputs(")\n", gp);
}

// The image run: both panels side by side, as a PNG on standard output.
void writeImageScript(std::FILE* gp, const DesignFigures& figures, std::int32_t v, std::int32_t b,
                      std::int32_t low, std::int32_t high) {
    const BoundValues at = boundValues(figures.bound);
    std::fprintf(gp,
                 "set terminal pngcairo size 1600,720 font 'Sans,11'\n"
                 "set multiplot layout 1,2 title 'v, b, u = %d, %d, %d: Q = %d, the bound Q* = "
                 "%d' font 'Sans,13'\nset size ratio -1\n",
                 v, b, figures.ones, figures.Q, figures.bound.qStar);
    std::fprintf(gp,
                 "set title 'incidence: %d rows (treatments) by %d %s (blocks)'\n"
                 "set xlabel 'column'\nset ylabel 'row'\n"
                 "set cbrange [0:1]\nset palette defined (0 'white', 1 '#1f4e9a')\n"
                 "unset colorbox\n",
                 v, b, b == 1 ? "column" : "columns");
    writePanel(gp, v, b, "$cells", kCellValue);
    char values[40];
    std::snprintf(values, sizeof values, at.lowest == at.highest ? "%d" : "%d or %d", at.lowest,
                  at.highest);
    std::fprintf(gp,
                 "set title 'concurrences: grey at the bound (%s), blue below, red above'\n"
                 "set xlabel 'row'\nset colorbox\n",
                 values);
    writeShadePalette(gp, figures.bound, low, high);
    writePanel(gp, v, v, "$pairs", kPairValue);
    std::fputs("unset multiplot\n", gp);
}

enum class GnuplotEnd { done, missing, failed };

// The descriptor calls and the command that starts gnuplot, by their names on
// each system; startGnuplot below is the same sequence on both.
#if defined(_WIN32)
int duplicate(int fd) { return _dup(fd); }
void duplicateOnto(int from, int to) { _dup2(from, to); }
void closeDescriptor(int fd) { _close(fd); }
int descriptorOf(std::FILE* f) { return _fileno(f); }
std::FILE* openGnuplot() { return _popen("gnuplot", "wb"); }
#else
int duplicate(int fd) { return dup(fd); }
void duplicateOnto(int from, int to) { dup2(from, to); }
void closeDescriptor(int fd) { close(fd); }
int descriptorOf(std::FILE* f) { return fileno(f); }
// The shell says nothing of a gnuplot that is not there; its status, 127, says
// it for this command.
std::FILE* openGnuplot() {
    return popen("command -v gnuplot >/dev/null 2>&1 || exit 127; exec gnuplot", "w");
}
#endif

// Starts gnuplot with its standard output on output and its standard error on
// messages: both are put in place of this process's own while it starts, and
// given back at once. Returns the pipe to its standard input, or null.
std::FILE* startGnuplot(std::FILE* output, std::FILE* messages) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = duplicate(1);
    const int savedErr = duplicate(2);
    duplicateOnto(descriptorOf(output), 1);
    duplicateOnto(descriptorOf(messages), 2);
    std::FILE* gp = openGnuplot();
    duplicateOnto(savedOut, 1);
    duplicateOnto(savedErr, 2);
    closeDescriptor(savedOut);
    closeDescriptor(savedErr);
    return gp;
}

// Runs gnuplot on the script that write gives it, its output into output.
template <typename Write>
GnuplotEnd runGnuplot(std::FILE* output, std::FILE* messages, Write write) {
#if !defined(_WIN32)
    // A gnuplot that is missing, or that stops early, closes the pipe: its status
    // says so, where the signal of a write to a closed pipe would end this command.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    std::FILE* gp = startGnuplot(output, messages);
    if (gp == nullptr) return GnuplotEnd::failed;
    write(gp);
    const int written = std::ferror(gp);
#if defined(_WIN32)
    const int status = _pclose(gp);
    // cmd's status for a command it cannot find.
    const bool missing = status == 1;
#else
    const int status = pclose(gp);
    std::signal(SIGPIPE, SIG_DFL);
    const bool missing = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 127;
#endif
    if (missing) return GnuplotEnd::missing;
    return status == 0 && written == 0 ? GnuplotEnd::done : GnuplotEnd::failed;
}

// gnuplot's messages, each line on err after this command's name, its bytes
// other than printable ASCII shown as \xHH. Its empty lines are left out.
void passOnMessages(std::FILE* messages, std::FILE* err) {
    std::rewind(messages);
    bool lineStart = true;
    for (int c = std::getc(messages); c != EOF; c = std::getc(messages)) {
        if (c == '\n' || c == '\r') {
            if (!lineStart) std::fputc('\n', err);
            lineStart = true;
            continue;
        }
        if (lineStart) std::fputs("veldrim-report: gnuplot: ", err);
        lineStart = false;
        if (c >= 0x20 && c < 0x7f) {
            std::fputc(c, err);
        } else {
            std::fprintf(err, "\\x%02x", c);
        }
    }
    if (!lineStart) std::fputc('\n', err);
}

// A temporary file for gnuplot's messages, deleted when closed. Windows' own
// tmpfile makes it in the root of the drive, where a user may not write; there it
// goes in the user's temporary folder.
std::FILE* openMessagesFile() {
#if defined(_WIN32)
    char folder[MAX_PATH + 1];
    char name[MAX_PATH + 1];
    if (GetTempPathA(sizeof folder, folder) == 0 || GetTempFileNameA(folder, "vlr", 0, name) == 0) {
        return nullptr;
    }
    return std::fopen(name, "w+bD");
#else
    return std::tmpfile();
#endif
}

// Runs gnuplot into the file at name, which it opens and, when gnuplot does not
// finish, removes. True when gnuplot finished; else message holds why.
template <typename Write>
bool drawInto(const char* name, std::FILE* err, char (&message)[kMessageCapacity], Write write) {
    std::FILE* output = std::fopen(name, "wb");
    if (output == nullptr) {
        std::snprintf(message, kMessageCapacity, "%s: cannot be written: %s", name,
                      std::strerror(errno));
        return false;
    }
    std::FILE* messages = openMessagesFile();
    const GnuplotEnd end =
        messages == nullptr ? GnuplotEnd::failed : runGnuplot(output, messages, write);
    if (messages != nullptr && end != GnuplotEnd::missing) passOnMessages(messages, err);
    if (messages != nullptr) std::fclose(messages);
    const bool closed = std::fclose(output) == 0;
    if (end == GnuplotEnd::done && closed) return true;
    std::remove(name);
    std::snprintf(message, kMessageCapacity, "%s: %s", name,
                  end == GnuplotEnd::missing ? "gnuplot is not installed (Debian: gnuplot-nox)"
                  : messages == nullptr      ? "no temporary file for gnuplot's messages"
                                             : "gnuplot did not draw the picture");
    return false;
}

}  // namespace

bool drawPicture(const char* png, const char* table, const IncidenceMatrix& cells,
                 const DesignFigures& figures, std::int32_t v, std::int32_t b, std::FILE* err,
                 char (&message)[kMessageCapacity]) {
    std::int32_t low = 0;
    std::int32_t high = 0;
    valueRange(figures, v, low, high);
    if (table != nullptr) {
        const bool tabled = drawInto(table, err, message, [&](std::FILE* gp) {
            writeData(gp, cells, figures, v, b, low, high);
            writeTableScript(gp);
        });
        if (!tabled) return false;
    }
    const bool drawn = drawInto(png, err, message, [&](std::FILE* gp) {
        writeData(gp, cells, figures, v, b, low, high);
        writeImageScript(gp, figures, v, b, low, high);
    });
    if (!drawn && table != nullptr) std::remove(table);
    return drawn;
}

}  // namespace veldrim::report
