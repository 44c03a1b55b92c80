#include "veldrim-report/report_reader.hpp"

#include <cerrno>
#include <cstring>

#include "design/report_layout.hpp"

namespace veldrim::report {

// A run's output, as the program writes it, is (layout::Line)
//   the banner and the dialogue;
//   the diss line, "diss(v,b,u) Q*";
//   one progress line per sweep (and, where standard error went to the same
//   file, the program's own messages);
//   the report: an empty line, v row lines, an empty line, the line of the
//   column sums and the total, an empty line;
//   " OPTIMAL" and an empty line when the best matrix meets the bound;
//   "Press any key to exit".
// The reader follows these stages line by line. Any diss line starts a new run,
// so that of several runs in one file the last one counts; what follows a run's
// exit prompt is passed over. Between the diss line and the report's first empty
// line anything may stand (progress lines, messages, a terminal's ^C): progress
// lines are never empty, and none starts with a cell.
//
// What a copy of the output may have gained or lost on its way is read as the
// run printed it: line ends of LF, CRLF or CR alone; a UTF-8 byte-order mark
// before the first line; blanks at the end of any line, added (a console padded
// to its width) or dropped (an editor), since no line of the report ends in a
// figure that a blank could be part of.

namespace {

// The report's fields, as the printer writes them.
constexpr std::int32_t kCell = layout::kCellWidth;
constexpr std::int32_t kRowSum = layout::kRowSumWidth;
constexpr std::int32_t kSeparator = static_cast<std::int32_t>(sizeof layout::kRowSumSeparator) - 1;
constexpr std::int32_t kTotal = layout::kTotalWidth;

// The banner's first line, which the output of every run holds: "GENERATION
// OF VELDRIMs. ".
constexpr std::string_view kBannerText =
    std::string_view(layout::kBannerStart)
        .substr(std::string_view(layout::kBannerStart).find_first_not_of('\n'));

// Bytes read from the input at a time.
constexpr std::int32_t kBlockCapacity = 1 << 16;

// Where the lines come from: the input read a block at a time, and the current
// line, of which the first kLineCapacity bytes are kept.
struct LineSource {
    std::FILE* in;               // the input
    char block[kBlockCapacity];  // bytes read and not yet taken
    std::int32_t start;          // the first byte of block not yet taken
    std::int32_t end;            // the end of the bytes read into block
    char line[kLineCapacity];    // the current line without its line end and end blanks
    std::int32_t length;         // bytes of the line kept in line
    bool overlong;               // the line had more bytes than line keeps
    bool ended;                  // the line ended with a line end (the last may not)
    bool afterCarriageReturn;    // the last line ended at a CR: an LF next is part of it
    std::int64_t number;         // the current line's number, from 1
    std::int64_t bytes;          // bytes read so far
    unsigned char binaryByte;    // the first byte that text never holds
    std::int64_t binaryLine;     // its line, 0 while none was met
    std::int64_t binaryColumn;   // its place in the line, from 1
    int readError;               // errno of a failed read, 0 while none
};

// Bytes that no text file holds: the control characters other than those that
// a terminal's output may carry (backspace, tab, the line ends, form feed,
// escape), and delete. Bytes from 128 on may be any encoding's letters.
bool isBinaryByte(unsigned char c) {
    if (c == 0x7f) return true;
    if (c >= 0x20) return false;
    return c != '\b' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1b;
}

// Reads the next block when every byte read is taken; false at the end of the
// input or when the read failed (s.readError).
bool fillBlock(LineSource& s) {
    if (s.start < s.end) return true;
    errno = 0;
    const std::size_t got = std::fread(s.block, 1, sizeof s.block, s.in);
    if (got == 0) {
        if (std::ferror(s.in)) s.readError = errno != 0 ? errno : EIO;
        return false;
    }
    s.start = 0;
    s.end = static_cast<std::int32_t>(got);
    s.bytes += static_cast<std::int64_t>(got);
    return true;
}

// The bytes before the next line end (LF or CR) among the available ones at
// from; lineEnd is set to the line end, or null when none is among them.
std::int32_t bytesBeforeLineEnd(const char* from, std::int32_t available, const char*& lineEnd) {
    const void* lf = std::memchr(from, '\n', static_cast<std::size_t>(available));
    const std::int32_t upTo =
        lf != nullptr ? static_cast<std::int32_t>(static_cast<const char*>(lf) - from) : available;
    const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(upTo));
    lineEnd = static_cast<const char*>(cr != nullptr ? cr : lf);
    return lineEnd != nullptr ? static_cast<std::int32_t>(lineEnd - from) : available;
}

// Takes the next line into s.line; false at the end of the input, when a read
// has failed or a binary byte has been met (s.readError, s.binaryLine).
bool nextLine(LineSource& s) {
    s.length = 0;
    s.overlong = false;
    s.ended = false;
    bool any = false;
    std::int64_t column = 0;
    while (!s.ended && fillBlock(s)) {
        // The LF of a CRLF that a block's end parted from its CR.
        if (s.afterCarriageReturn) {
            s.afterCarriageReturn = false;
            if (s.block[s.start] == '\n') {
                ++s.start;
                continue;
            }
        }
        const char* from = s.block + s.start;
        const char* lineEnd = nullptr;
        const std::int32_t take = bytesBeforeLineEnd(from, s.end - s.start, lineEnd);
        for (std::int32_t i = 0; i < take; ++i) {
            if (isBinaryByte(static_cast<unsigned char>(from[i]))) {
                s.binaryByte = static_cast<unsigned char>(from[i]);
                s.binaryLine = s.number + 1;
                s.binaryColumn = column + i + 1;
                return false;
            }
        }
        const std::int32_t room = kLineCapacity - s.length;
        const std::int32_t kept = take < room ? take : room;
        std::memcpy(s.line + s.length, from, static_cast<std::size_t>(kept));
        s.length += kept;
        if (kept < take) s.overlong = true;
        column += take;
        s.start += take;
        any = true;
        if (lineEnd != nullptr) {
            s.start += 1;
            s.ended = true;
            s.afterCarriageReturn = *lineEnd == '\r';
        }
    }
    if (!any || s.readError != 0) return false;
    ++s.number;
    while (!s.overlong && s.length > 0 && s.line[s.length - 1] == ' ') --s.length;
    return true;
}

// How the input opens: a UTF-8 byte-order mark is passed over; UTF-16 (its mark,
// FF FE or FE FF) is not this reader's. False for UTF-16.
bool takeByteOrderMark(LineSource& s) {
    if (!fillBlock(s)) return true;
    const auto* b = reinterpret_cast<const unsigned char*>(s.block);
    const std::int32_t n = s.end - s.start;
    if (n >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff))) return false;
    if (n >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) s.start += 3;
    return true;
}

// Where the reader stands in the last run's lines.
enum class Stage {
    noRun,            // no diss line yet
    beforeReport,     // after the diss line, before the report's first empty line
    rows,             // the row lines, row by row
    gapAfterRows,     // the empty line after the row lines
    sums,             // the column sums and the total
    gapAfterSums,     // the empty line that ends the report
    optimalOrEnd,     // " OPTIMAL", or the exit prompt at once
    gapAfterOptimal,  // the empty line after " OPTIMAL"
    end,              // the exit prompt after " OPTIMAL"
    done,             // the run's output is whole; later lines are passed over
    failed,           // the run's lines hold a fault; later lines are passed over
};

struct Reader {
    LineSource source;   // the lines
    Stage stage;         // where the last run stands
    std::int32_t row;    // the row whose line is due, in Stage::rows
    bool runSeen;        // a banner or a diss line was met: the input is a run's output
    ReadResult* result;  // the outcome, set at the first fault of the run
};

// Ends the run's reading at a fault, whose message the caller has written.
void fail(Reader& r, ReadOutcome outcome, std::int64_t line) {
    r.stage = Stage::failed;
    r.result->outcome = outcome;
    r.result->line = line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool startsWith(const char* text, std::int32_t length, std::string_view prefix) {
    const std::size_t n = prefix.size();
    return static_cast<std::size_t>(length) >= n && std::memcmp(text, prefix.data(), n) == 0;
}

bool equals(const char* text, std::int32_t length, const char* word) {
    return static_cast<std::size_t>(length) == std::strlen(word) &&
           std::memcmp(text, word, static_cast<std::size_t>(length)) == 0;
}

// The first bytes of a line quoted in a message, which goes to a terminal: a
// byte other than printable ASCII (an escape, a carriage return, half of a
// character cut where the quote ends) is shown as \xHH, so that the message shows
// as it is and never acts on the terminal.
constexpr std::int32_t kQuotedBytes = 40;
constexpr std::int32_t kQuoteCapacity = 4 * kQuotedBytes + 1;

void quoteLine(const char* text, std::int32_t length, char (&quoted)[kQuoteCapacity]) {
    std::int32_t at = 0;
    for (std::int32_t i = 0; i < length && i < kQuotedBytes; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            quoted[at++] = static_cast<char>(c);
        } else {
            std::snprintf(quoted + at, 5, "\\x%02x", c);
            at += 4;
        }
    }
    quoted[at] = '\0';
}

// A decimal number in the length characters at text, exactly as "%*d" with the
// given field width prints it: right-aligned, without leading zeros, filling the
// field or wider than it. Values of more than nine digits are not read.
bool readField(const char* text, std::int32_t length, std::int32_t width, std::int32_t& value) {
    std::int32_t i = 0;
    while (i < length && text[i] == ' ') ++i;
    bool negative = false;
    if (i < length && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == length || length - i > 9) return false;
    std::int32_t x = 0;
    for (; i < length; ++i) {
        if (!isDigit(text[i])) return false;
        x = x * 10 + (text[i] - '0');
    }
    value = negative ? -x : x;
    char printed[24];
    const int n = std::snprintf(printed, sizeof printed, "%*d", static_cast<int>(width), value);
    return n == length && std::memcmp(printed, text, static_cast<std::size_t>(length)) == 0;
}

// An optionally signed decimal integer at text[i]; i moves past it. Digits past
// any 32-bit value are read, and the value stays beyond that range.
bool readInteger(const char* text, std::int32_t length, std::int32_t& i, std::int64_t& value) {
    bool negative = false;
    if (i < length && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::int32_t first = i;
    std::int64_t x = 0;
    while (i < length && isDigit(text[i])) {
        if (x < 10'000'000'000) x = x * 10 + (text[i] - '0');
        ++i;
    }
    if (i == first) return false;
    value = negative ? -x : x;
    return true;
}

// The bound line without its line ends, "diss(%d,%d,%d) %d".
constexpr std::string_view kBoundLine =
    std::string_view(layout::kBoundLineFormat).substr(1, sizeof layout::kBoundLineFormat - 3);
static_assert(layout::kBoundLineFormat[0] == '\n' &&
                  layout::kBoundLineFormat[sizeof layout::kBoundLineFormat - 2] == '\n',
              "the bound line stands after an empty line, on a line of its own");

// Reads the line against the bound line's format: its text as written, and a
// number for each "%d", four in all. True when the whole line has that shape.
bool readBoundLine(const char* text, std::int32_t length, std::int64_t (&values)[4]) {
    std::int32_t i = 0;
    std::int32_t count = 0;
    for (std::size_t f = 0; f < kBoundLine.size(); ++f) {
        if (kBoundLine[f] == '%') {
            if (count == 4 || !readInteger(text, length, i, values[count++])) return false;
            ++f;  // the conversion's 'd'
        } else if (i == length || text[i++] != kBoundLine[f]) {
            return false;
        }
    }
    return count == 4 && i == length;
}

// Why answers of a bound line are out of the data model's range, or null.
const char* answersOutOfRange(const std::int64_t (&field)[4], char (&why)[80]) {
    const std::int64_t v = field[0];
    const std::int64_t b = field[1];
    if (v < kMinRows || v > kMaxRows) {
        std::snprintf(why, sizeof why, "v is from %d to %d", kMinRows, kMaxRows);
    } else if (b < kMinColumns || b > kMaxColumns) {
        std::snprintf(why, sizeof why, "b is from %d to %d", kMinColumns, kMaxColumns);
    } else if (field[2] < 0 || field[2] > v * b) {
        std::snprintf(why, sizeof why, "u is from 0 to v*b");
    } else if (field[3] < INT32_MIN || field[3] > INT32_MAX) {
        std::snprintf(why, sizeof why, "Q* is a 32-bit number");
    } else {
        return nullptr;
    }
    return why;
}

// The bound line, the whole line, with v, b and u within the data model's limits
// and every number as the run prints it: no leading zero, no sign of its own.
void takeDissLine(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    std::int64_t field[4] = {0, 0, 0, 0};
    const bool shaped = !s.overlong && readBoundLine(s.line, s.length, field);
    char why[80];
    const char* wrong = shaped ? answersOutOfRange(field, why) : nullptr;
    if (shaped && wrong == nullptr) {
        char printed[80];
        const int n = std::snprintf(printed, sizeof printed, layout::kBoundLineFormat,
                                    static_cast<int>(field[0]), static_cast<int>(field[1]),
                                    static_cast<int>(field[2]), static_cast<int>(field[3]));
        const bool same = n == s.length + 2 &&
                          std::memcmp(printed + 1, s.line, static_cast<std::size_t>(s.length)) == 0;
        if (!same) wrong = "";
    }
    if (!shaped || (wrong != nullptr && wrong[0] == '\0')) {
        std::snprintf(r.result->message, kMessageCapacity,
                      "a diss line that is not \"diss(v,b,u) Q*\"");
        fail(r, ReadOutcome::unreadable, s.number);
        return;
    }
    if (wrong != nullptr) {
        std::snprintf(r.result->message, kMessageCapacity, "%.*s: answers out of range (%s)",
                      static_cast<int>(s.length < 80 ? s.length : 80), s.line, wrong);
        fail(r, ReadOutcome::unreadable, s.number);
        return;
    }
    report.v = static_cast<std::int32_t>(field[0]);
    report.b = static_cast<std::int32_t>(field[1]);
    report.u = static_cast<std::int32_t>(field[2]);
    report.printedQStar = static_cast<std::int32_t>(field[3]);
    report.dissLine = s.number;
    report.optimalLine = 0;
    r.stage = Stage::beforeReport;
    r.result->outcome = ReadOutcome::unreadable;
    r.result->line = 0;
    r.result->message[0] = '\0';
}

bool isCell(const char* field) { return field[0] == ' ' && (field[1] == '0' || field[1] == '1'); }

// The number of cells that open the line, each " 0" or " 1".
std::int32_t leadingCells(const char* text, std::int32_t length) {
    std::int32_t c = 0;
    while (kCell * c + 1 < length && isCell(text + kCell * c)) ++c;
    return c;
}

const char* plural(std::int32_t n, const char* one, const char* many) {
    return n == 1 ? one : many;
}

// How a row line whose cells do not stand in their places is misaligned, or
// null where its cells are not there at all: white space before them, or the
// blank before the first cell lost.
const char* misalignment(const char* t, std::int32_t n, std::int32_t b) {
    if (n > 0 && t[0] == '\t') return "it starts with a tab";
    for (std::int32_t shift = 1; shift <= 8 && shift < n; ++shift) {
        if (t[shift - 1] != ' ') break;
        if (leadingCells(t + shift, n - shift) >= b) return "its cells start late";
    }
    if (n > 0 && (t[0] == '0' || t[0] == '1')) {
        char shifted[kLineCapacity + 1];
        shifted[0] = ' ';
        const std::int32_t kept = n < kLineCapacity ? n : kLineCapacity;
        std::memcpy(shifted + 1, t, static_cast<std::size_t>(kept));
        if (leadingCells(shifted, kept + 1) >= b) return "the blank before its first cell is lost";
    }
    return nullptr;
}

// The fault of a row line whose first b cells are not all there: a number other
// than 0 and 1 where a cell is due, a misaligned line, or too few cells.
void failShortRow(Reader& r, std::int32_t k, std::int32_t b) {
    const LineSource& s = r.source;
    const char* t = s.line;
    const std::int32_t n = s.length;
    const std::int32_t c = leadingCells(t, n);
    const std::int32_t at = kCell * c;
    std::int32_t x = 0;
    const char* shifted = c == 0 ? misalignment(t, n, b) : nullptr;
    if (at + kCell <= n && readField(t + at, kCell, kCell, x)) {
        std::snprintf(r.result->message, kMessageCapacity,
                      "cell %d of row %d reads \"%.2s\"; a cell is 0 or 1", c + 1, k + 1, t + at);
    } else if (shifted != nullptr) {
        std::snprintf(r.result->message, kMessageCapacity, "the line of row %d is misaligned: %s",
                      k + 1, shifted);
    } else {
        std::snprintf(r.result->message, kMessageCapacity, "row %d holds %d of its %d %s", k + 1, c,
                      b, plural(b, "cell", "cells"));
    }
    fail(r, ReadOutcome::unreadable, s.number);
}

// The concurrences after a row's sum and its separator, from text[at]: each
// " d", "dd" or "100" (a concurrence is at most kMaxColumns). No field starts
// with a 0 except " 0" itself, so the concurrences, which touch, part in one
// way only: a "10" followed by a 0 is 100. Stores those of row k; returns how
// many there are, or -1 with at on the character that cannot be read.
static_assert(kCell == 2 && kMaxColumns == 100, "concurrences of one to three digits in two");
std::int32_t readConcurrences(const char* t, std::int32_t n, std::int32_t& at, std::int32_t k,
                              SavedReport& report) {
    std::int32_t count = 0;
    while (at < n) {
        std::int32_t x = 0;
        if (t[at] == ' ' && at + 1 < n && isDigit(t[at + 1])) {
            x = t[at + 1] - '0';
            at += 2;
        } else if (isDigit(t[at]) && t[at] != '0' && at + 1 < n && isDigit(t[at + 1])) {
            x = (t[at] - '0') * 10 + (t[at + 1] - '0');
            at += 2;
            if (x == 10 && at < n && t[at] == '0') {
                x = 100;
                ++at;
            }
        } else {
            return -1;
        }
        const std::int32_t l = k + 1 + count;
        if (l < kMaxRows) report.printedConcurrence[k][l] = x;
        ++count;
    }
    return count;
}

// The line of row k: b cells, the row sum and its separator, then a
// concurrence with each later row. Returns false, with the fault set, when the
// line is not such a line.
bool takeRowLine(Reader& r, SavedReport& report, std::int32_t k, std::int32_t& concurrences) {
    const LineSource& s = r.source;
    const char* t = s.line;
    const std::int32_t n = s.length;
    const std::int32_t b = report.b;
    if (leadingCells(t, n) < b) {
        failShortRow(r, k, b);
        return false;
    }
    std::int32_t rowSum = 0;
    const char* fault = nullptr;
    std::int32_t named = b;  // the message's second number
    std::int32_t at = kCell * b + kRowSum;
    if (n < at || !readField(t + kCell * b, kRowSum, kRowSum, rowSum)) {
        fault = leadingCells(t, n) > b ? "row %d holds more than the %d cells of the diss line"
                                       : "the sum of row %d cannot be read after its %d cells";
    } else if (at < n) {
        // Nothing after the sum: the blanks at the end of the line are gone.
        if (n < at + kSeparator || std::memcmp(t + at, layout::kRowSumSeparator, kSeparator) != 0) {
            fault = "two blanks are due after the sum of row %d";
        }
        at += kSeparator;
    }
    if (fault == nullptr) {
        for (std::int32_t j = 0; j < b; ++j) report.cells.cells[k][j] = t[kCell * j + 1] - '0';
        report.printedRowSum[k] = rowSum;
        report.rowLine[k] = s.number;
        concurrences = readConcurrences(t, n, at, k, report);
        if (concurrences >= 0) return true;
        fault = "the concurrences of row %d cannot be read at character %d";
        named = at + 1;
    }
    std::snprintf(r.result->message, kMessageCapacity, fault, k + 1, named);
    fail(r, ReadOutcome::unreadable, s.number);
    return false;
}

// The column sums, each in two characters, and the total right-aligned after
// them.
bool readSumsLine(const LineSource& s, SavedReport& report) {
    const std::int32_t b = report.b;
    if (s.length < kCell * b + 1) return false;
    for (std::int32_t j = 0; j < b; ++j) {
        if (!readField(s.line + kCell * j, kCell, kCell, report.printedColumnSum[j])) return false;
    }
    return readField(s.line + kCell * b, s.length - kCell * b, kTotal, report.printedTotal);
}

// Writes the message and ends the run's reading at the current line.
template <typename... Values>
void failHere(Reader& r, ReadOutcome outcome, const char* format, Values... values) {
    std::snprintf(r.result->message, kMessageCapacity, format, values...);
    fail(r, outcome, r.source.number);
}

void failHere(Reader& r, ReadOutcome outcome, const char* words) {
    failHere(r, outcome, "%s", words);
}

bool isEmpty(const LineSource& s) { return s.length == 0 && !s.overlong; }

// Between the diss line and the report: the empty line that opens the report
// starts the rows. A row line here is the report's first, its empty line lost.
void takeLineBeforeReport(Reader& r, const SavedReport& report) {
    const LineSource& s = r.source;
    if (isEmpty(s)) {
        r.stage = Stage::rows;
        r.row = 0;
    } else if (!s.overlong && leadingCells(s.line, s.length) >= report.b) {
        failHere(r, ReadOutcome::damaged,
                 "a row line where the empty line before the %d row lines is due", report.v);
    }
}

// A line where the line of row r.row is due.
void takeRowStage(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    const std::int32_t v = report.v;
    if (isEmpty(s)) {
        failHere(r, ReadOutcome::damaged, "an empty line where the line of row %d of %d is due",
                 r.row + 1, v);
        return;
    }
    // The column sums, early: the cells of some row are not there.
    if (leadingCells(s.line, s.length) < report.b && readSumsLine(s, report)) {
        failHere(r, ReadOutcome::damaged,
                 "the column sums stand where the line of row %d of %d is due", r.row + 1, v);
        return;
    }
    std::int32_t concurrences = 0;
    if (!takeRowLine(r, report, r.row, concurrences)) return;
    const std::int32_t due = v - 1 - r.row;
    if (concurrences != due) {
        failHere(r, ReadOutcome::damaged,
                 "row %d has %d %s printed where its %d later %s %d: a row line is missing or "
                 "out of place",
                 r.row + 1, concurrences, plural(concurrences, "concurrence", "concurrences"), due,
                 plural(due, "row gives", "rows give"), due);
        return;
    }
    if (++r.row == v) r.stage = Stage::gapAfterRows;
}

// The line of the column sums and the total.
void takeSumsStage(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    if (isEmpty(s)) {
        failHere(r, ReadOutcome::damaged, "an empty line where the column sums are due");
        return;
    }
    if (!readSumsLine(s, report)) {
        failHere(r, ReadOutcome::unreadable, "the %d column %s and the total cannot be read",
                 report.b, plural(report.b, "sum", "sums"));
        return;
    }
    report.sumsLine = s.number;
    r.stage = Stage::gapAfterSums;
}

// " OPTIMAL" or the exit prompt after the report, or the exit prompt after
// " OPTIMAL".
void takeClosingLine(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    if (equals(s.line, s.length, layout::kExitPrompt)) {
        report.endLine = s.number;
        r.stage = Stage::done;
        r.result->outcome = ReadOutcome::whole;
        return;
    }
    if (r.stage == Stage::optimalOrEnd && equals(s.line, s.length, layout::kOptimal)) {
        report.optimalLine = s.number;
        r.stage = Stage::gapAfterOptimal;
        return;
    }
    char shown[kQuoteCapacity];
    quoteLine(s.line, s.length, shown);
    failHere(r, ReadOutcome::unreadable, "\"%s\" where %s\"%s\" is due", shown,
             r.stage == Stage::optimalOrEnd ? "\" OPTIMAL\" or " : "", layout::kExitPrompt);
}

// A line of the report (Stage::rows up to Stage::end).
void takeReportLine(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    const bool empty = isEmpty(s);
    if (s.overlong) {
        failHere(r, ReadOutcome::unreadable, "the line is longer than any line of a report");
        return;
    }
    switch (r.stage) {
        case Stage::rows:
            takeRowStage(r, report);
            return;
        case Stage::gapAfterRows:
            if (empty) {
                r.stage = Stage::sums;
            } else {
                failHere(r, ReadOutcome::damaged,
                         leadingCells(s.line, s.length) >= report.b
                             ? "a row line more than the %d rows of the diss line"
                             : "the empty line after the %d row lines is missing",
                         report.v);
            }
            return;
        case Stage::sums:
            takeSumsStage(r, report);
            return;
        case Stage::gapAfterSums:
        case Stage::gapAfterOptimal:
            if (empty) {
                r.stage = r.stage == Stage::gapAfterSums ? Stage::optimalOrEnd : Stage::end;
            } else {
                failHere(r, ReadOutcome::damaged, "an empty line is due after the %s",
                         r.stage == Stage::gapAfterSums ? "column sums" : "\" OPTIMAL\"");
            }
            return;
        case Stage::optimalOrEnd:
        case Stage::end:
            takeClosingLine(r, report);
            return;
        default:
            return;
    }
}

// The message when the input ends in the given stage.
const char* endMessage(Stage stage) {
    switch (stage) {
        case Stage::beforeReport:
            return "no report: the output ends after the diss line of line %lld, before its "
                   "report";
        case Stage::rows:
            return "the report is cut short: the output ends after %d of its %d row lines";
        case Stage::gapAfterRows:
        case Stage::sums:
            return "the report is cut short: the output ends before its column sums";
        case Stage::gapAfterSums:
        case Stage::optimalOrEnd:
            return "the output ends before \"Press any key to exit\": whether \" OPTIMAL\" "
                   "stands cannot be told";
        case Stage::gapAfterOptimal:
        case Stage::end:
            return "the output ends after \" OPTIMAL\": its exit prompt \"Press any key to "
                   "exit\" is missing";
        default:
            return "";
    }
}

// What is missing when the input ends in the given stage.
void endOfInput(Reader& r, const SavedReport& report) {
    const LineSource& s = r.source;
    ReadResult& result = *r.result;
    if (r.stage == Stage::done || r.stage == Stage::failed) return;
    result.outcome = ReadOutcome::unreadable;
    result.line = s.number;
    if (r.stage == Stage::noRun) {
        result.line = 0;
        if (!r.runSeen) result.outcome = ReadOutcome::notARun;
        std::snprintf(result.message, kMessageCapacity, "%s",
                      s.bytes == 0 ? "the input is empty"
                      : r.runSeen  ? "no report: no diss line, so the run ended before its "
                                     "search"
                                   : "not the output of a run: neither the program's banner "
                                     "nor a diss line");
    } else if (r.stage == Stage::beforeReport) {
        std::snprintf(result.message, kMessageCapacity, endMessage(r.stage),
                      static_cast<long long>(report.dissLine));
    } else if (r.stage == Stage::rows) {
        std::snprintf(result.message, kMessageCapacity, endMessage(r.stage), r.row, report.v);
    } else {
        std::snprintf(result.message, kMessageCapacity, "%s", endMessage(r.stage));
    }
}

// One line of the input, in the stage the reader is in.
void takeLine(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    // A diss line too long to be one still starts a run, which cannot be read:
    // passed over, it would leave an earlier run's report as the file's.
    if (startsWith(s.line, s.length, layout::kBoundLineStart)) {
        r.runSeen = true;
        takeDissLine(r, report);
        return;
    }
    if (startsWith(s.line, s.length, kBannerText)) r.runSeen = true;
    switch (r.stage) {
        case Stage::noRun:
        case Stage::done:
        case Stage::failed:
            return;
        case Stage::beforeReport:
            takeLineBeforeReport(r, report);
            return;
        default:
            break;
    }
    // The last line of a file cut short has no line end; only the exit prompt
    // may end the file so. A row line cut short says so itself.
    const bool closing = r.stage == Stage::optimalOrEnd || r.stage == Stage::end;
    const bool cutRow = r.stage == Stage::rows && leadingCells(s.line, s.length) < report.b;
    if (!s.ended && !closing && !cutRow) {
        failHere(r, ReadOutcome::unreadable,
                 "the report is cut short: the line ends without its line end");
        return;
    }
    takeReportLine(r, report);
}

// The fault of an input whose reading stopped: a binary byte, or a failed read.
void stoppedReading(const Reader& r, ReadResult& result) {
    const LineSource& s = r.source;
    if (s.binaryLine != 0) {
        std::snprintf(result.message, kMessageCapacity,
                      "byte 0x%02x at character %lld: a binary file, not the output of a run",
                      s.binaryByte, static_cast<long long>(s.binaryColumn));
        result.outcome = r.runSeen ? ReadOutcome::unreadable : ReadOutcome::notARun;
        result.line = s.binaryLine;
        return;
    }
    std::snprintf(result.message, kMessageCapacity, "cannot be read: %s",
                  std::strerror(s.readError));
    result.outcome = ReadOutcome::unreadable;
    result.line = 0;
}

}  // namespace

void readReport(std::FILE* in, SavedReport& report, ReadResult& result) {
    static Reader r;
    r.source.in = in;
    r.source.start = 0;
    r.source.end = 0;
    r.source.number = 0;
    r.source.bytes = 0;
    r.source.afterCarriageReturn = false;
    r.source.binaryLine = 0;
    r.source.readError = 0;
    r.stage = Stage::noRun;
    r.row = 0;
    r.runSeen = false;
    r.result = &result;
    result.outcome = ReadOutcome::unreadable;
    result.line = 0;
    result.message[0] = '\0';
    if (!takeByteOrderMark(r.source)) {
        std::snprintf(result.message, kMessageCapacity,
                      "UTF-16 text: save it as UTF-8 (in PowerShell: Out-File -Encoding utf8)");
        result.line = 1;
        return;
    }
    while (nextLine(r.source)) takeLine(r, report);
    if (r.source.binaryLine != 0 || r.source.readError != 0) {
        stoppedReading(r, result);
        return;
    }
    endOfInput(r, report);
}

}  // namespace veldrim::report
