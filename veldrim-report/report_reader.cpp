#include "veldrim-report/report_reader.hpp"

#include <cerrno>
#include <cstring>

#include "design/report_layout.hpp"

namespace veldrim::report {

// A run's output, as the program writes it, is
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
// lines are never empty.

namespace {

// The report's fields, as the printer writes them.
constexpr std::int32_t kCell = layout::kCellWidth;
constexpr std::int32_t kRowSum = layout::kRowSumWidth;
constexpr std::int32_t kSeparator = static_cast<std::int32_t>(sizeof layout::kRowSumSeparator) - 1;
constexpr std::int32_t kTotal = layout::kTotalWidth;

// Bytes read from the input at a time.
constexpr std::int32_t kBlockCapacity = 1 << 16;

// Where the lines come from: the input read a block at a time, and the current
// line, of which the first kLineCapacity bytes are kept.
struct LineSource {
    std::FILE* in;               // the input
    char block[kBlockCapacity];  // bytes read and not yet taken
    std::int32_t start;          // the first byte of block not yet taken
    std::int32_t end;            // the end of the bytes read into block
    char line[kLineCapacity];    // the current line without its line end
    std::int32_t length;         // bytes of the line kept in line
    bool overlong;               // the line had more bytes than line keeps
    bool ended;                  // the line ended with a line end (the last may not)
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

// Takes the next line into s.line; false at the end of the input, when a read
// has failed or a binary byte has been met (s.readError, s.binaryLine).
bool nextLine(LineSource& s) {
    s.length = 0;
    s.overlong = false;
    s.ended = false;
    bool any = false;
    std::int64_t column = 0;
    while (!s.ended) {
        if (s.start == s.end) {
            errno = 0;
            const std::size_t got = std::fread(s.block, 1, sizeof s.block, s.in);
            if (got == 0) {
                if (std::ferror(s.in)) s.readError = errno != 0 ? errno : EIO;
                break;
            }
            s.start = 0;
            s.end = static_cast<std::int32_t>(got);
            s.bytes += static_cast<std::int64_t>(got);
        }
        const char* from = s.block + s.start;
        const std::int32_t available = s.end - s.start;
        const void* lineEnd = std::memchr(from, '\n', static_cast<std::size_t>(available));
        const std::int32_t take =
            lineEnd != nullptr ? static_cast<std::int32_t>(static_cast<const char*>(lineEnd) - from)
                               : available;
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
        }
    }
    if (!any || s.readError != 0) return false;
    ++s.number;
    if (!s.overlong && s.length > 0 && s.line[s.length - 1] == '\r') --s.length;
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

// The line of row k: b cells, the row sum in four characters and two blanks,
// then a concurrence with each later row: " d", "dd" or "100" (a concurrence is
// at most kMaxColumns). No field starts
// with a 0 except " 0" itself, so the concurrences, which touch, part in one way
// only: a "10" followed by a 0 is 100.
// Returns false, with the fault set, when the line is not such a line.
static_assert(kCell == 2 && kMaxColumns == 100, "concurrences of one to three digits in two");
bool takeRowLine(Reader& r, SavedReport& report, std::int32_t k, std::int32_t& concurrences) {
    const LineSource& s = r.source;
    const char* t = s.line;
    const std::int32_t n = s.length;
    const std::int32_t b = report.b;
    const std::int32_t c = leadingCells(t, n);
    if (c < b) {
        // A number where a cell is due is a cell other than 0 and 1; anything else
        // (the row sum's blanks, the end of the line) ends the cells early.
        const std::int32_t at = kCell * c;
        std::int32_t x = 0;
        if (at + 1 < n && readField(t + at, kCell, kCell, x)) {
            std::snprintf(r.result->message, kMessageCapacity,
                          "cell %d of row %d reads \"%.2s\"; a cell is 0 or 1", c + 1, k + 1,
                          t + at);
        } else {
            std::snprintf(r.result->message, kMessageCapacity, "row %d holds %d of its %d cells",
                          k + 1, c, b);
        }
        fail(r, ReadOutcome::unreadable, s.number);
        return false;
    }
    std::int32_t rowSum = 0;
    if (n < kCell * b + kRowSum || !readField(t + kCell * b, kRowSum, kRowSum, rowSum)) {
        if (c > b) {
            std::snprintf(r.result->message, kMessageCapacity,
                          "row %d holds more than the %d cells of the diss line", k + 1, b);
        } else {
            std::snprintf(r.result->message, kMessageCapacity,
                          "the sum of row %d cannot be read after its %d cells", k + 1, b);
        }
        fail(r, ReadOutcome::unreadable, s.number);
        return false;
    }
    std::int32_t at = kCell * b + kRowSum;
    // An editor may have dropped the two blanks that end the last row's line.
    if (at < n) {
        if (n < at + kSeparator || std::memcmp(t + at, layout::kRowSumSeparator, kSeparator) != 0) {
            std::snprintf(r.result->message, kMessageCapacity,
                          "two blanks are due after the sum of row %d", k + 1);
            fail(r, ReadOutcome::unreadable, s.number);
            return false;
        }
        at += kSeparator;
    }
    for (std::int32_t j = 0; j < b; ++j) report.cells.cells[k][j] = t[kCell * j + 1] - '0';
    report.printedRowSum[k] = rowSum;
    report.rowLine[k] = s.number;
    concurrences = 0;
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
            std::snprintf(r.result->message, kMessageCapacity,
                          "the concurrences of row %d cannot be read at character %d", k + 1,
                          at + 1);
            fail(r, ReadOutcome::unreadable, s.number);
            return false;
        }
        const std::int32_t l = k + 1 + concurrences;
        if (l < kMaxRows) report.printedConcurrence[k][l] = x;
        ++concurrences;
    }
    return true;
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

// A line of the report (Stage::rows up to Stage::end).
void takeReportLine(Reader& r, SavedReport& report) {
    const LineSource& s = r.source;
    const bool empty = s.length == 0 && !s.overlong;
    const std::int32_t v = report.v;
    if (s.overlong) {
        std::snprintf(r.result->message, kMessageCapacity,
                      "the line is longer than any line of a report");
        fail(r, ReadOutcome::unreadable, s.number);
        return;
    }
    switch (r.stage) {
        case Stage::rows: {
            if (empty) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "an empty line where the line of row %d of %d is due", r.row + 1, v);
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            // The column sums, early: the cells of some row are not there.
            if (leadingCells(s.line, s.length) < report.b && readSumsLine(s, report)) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "the column sums stand where the line of row %d of %d is due",
                              r.row + 1, v);
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            std::int32_t concurrences = 0;
            if (!takeRowLine(r, report, r.row, concurrences)) return;
            const std::int32_t due = v - 1 - r.row;
            if (concurrences != due) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "row %d has %d concurrences printed where its %d later rows give "
                              "%d: a row line is missing or out of place",
                              r.row + 1, concurrences, due, due);
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            if (++r.row == v) r.stage = Stage::gapAfterRows;
            return;
        }
        case Stage::gapAfterRows:
            if (!empty) {
                std::snprintf(r.result->message, kMessageCapacity,
                              leadingCells(s.line, s.length) >= report.b
                                  ? "a row line more than the %d rows of the diss line"
                                  : "the empty line after the %d row lines is missing",
                              v);
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            r.stage = Stage::sums;
            return;
        case Stage::sums:
            if (empty) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "an empty line where the column sums are due");
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            if (!readSumsLine(s, report)) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "the %d column sums and the total cannot be read", report.b);
                fail(r, ReadOutcome::unreadable, s.number);
                return;
            }
            report.sumsLine = s.number;
            r.stage = Stage::gapAfterSums;
            return;
        case Stage::gapAfterSums:
        case Stage::gapAfterOptimal:
            if (!empty) {
                std::snprintf(r.result->message, kMessageCapacity,
                              "an empty line is due after the %s",
                              r.stage == Stage::gapAfterSums ? "column sums" : "\" OPTIMAL\"");
                fail(r, ReadOutcome::damaged, s.number);
                return;
            }
            r.stage = r.stage == Stage::gapAfterSums ? Stage::optimalOrEnd : Stage::end;
            return;
        case Stage::optimalOrEnd:
        case Stage::end:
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
            std::snprintf(r.result->message, kMessageCapacity,
                          "\"%s\" where %s\"Press any key to exit\" is due", shown,
                          r.stage == Stage::optimalOrEnd ? "\" OPTIMAL\" or " : "");
            fail(r, ReadOutcome::unreadable, s.number);
            return;
        default:
            return;
    }
}

// What is missing when the input ends in the given stage.
void endOfInput(Reader& r, const SavedReport& report) {
    const LineSource& s = r.source;
    ReadResult& result = *r.result;
    switch (r.stage) {
        case Stage::noRun:
            std::snprintf(result.message, kMessageCapacity,
                          s.bytes == 0 ? "the input is empty"
                                       : "no report: no diss line, so the run ended before its "
                                         "search");
            break;
        case Stage::beforeReport:
            std::snprintf(result.message, kMessageCapacity,
                          "no report: the output ends after the diss line of line %lld, "
                          "before its report",
                          static_cast<long long>(report.dissLine));
            result.line = s.number;
            break;
        case Stage::rows:
            std::snprintf(result.message, kMessageCapacity,
                          "the report is cut short: the output ends after %d of its %d row "
                          "lines",
                          r.row, report.v);
            result.line = s.number;
            break;
        case Stage::gapAfterRows:
        case Stage::sums:
            std::snprintf(result.message, kMessageCapacity,
                          "the report is cut short: the output ends before its column sums");
            result.line = s.number;
            break;
        case Stage::gapAfterSums:
        case Stage::optimalOrEnd:
        case Stage::gapAfterOptimal:
        case Stage::end:
            std::snprintf(result.message, kMessageCapacity,
                          "the output ends before \"Press any key to exit\": whether "
                          "\" OPTIMAL\" stands cannot be told");
            result.line = s.number;
            break;
        case Stage::done:
        case Stage::failed:
            return;
    }
    result.outcome = ReadOutcome::unreadable;
}

}  // namespace

void readReport(std::FILE* in, SavedReport& report, ReadResult& result) {
    static Reader r;
    r.source.in = in;
    r.source.start = 0;
    r.source.end = 0;
    r.source.number = 0;
    r.source.bytes = 0;
    r.source.binaryLine = 0;
    r.source.readError = 0;
    r.stage = Stage::noRun;
    r.row = 0;
    r.result = &result;
    result.outcome = ReadOutcome::unreadable;
    result.line = 0;
    result.message[0] = '\0';

    LineSource& s = r.source;
    while (nextLine(s)) {
        // A diss line too long to be one still starts a run, which cannot be read:
        // passed over, it would leave an earlier run's report as the file's.
        if (startsWith(s.line, s.length, layout::kBoundLineStart)) {
            takeDissLine(r, report);
            continue;
        }
        switch (r.stage) {
            case Stage::noRun:
            case Stage::done:
            case Stage::failed:
                break;
            case Stage::beforeReport:
                if (s.length == 0 && !s.overlong) {
                    r.stage = Stage::rows;
                    r.row = 0;
                }
                break;
            default:
                // The last line of a file cut short has no line end; only the exit
                // prompt may end the file so.
                if (!s.ended && r.stage != Stage::optimalOrEnd && r.stage != Stage::end) {
                    if (r.stage == Stage::rows && leadingCells(s.line, s.length) < report.b) {
                        takeReportLine(r, report);
                    } else {
                        std::snprintf(result.message, kMessageCapacity,
                                      "the report is cut short: the line ends without its "
                                      "line end");
                        fail(r, ReadOutcome::unreadable, s.number);
                    }
                    break;
                }
                takeReportLine(r, report);
                break;
        }
    }
    if (s.binaryLine != 0) {
        std::snprintf(result.message, kMessageCapacity,
                      "byte 0x%02x at character %lld: a binary file, not the output of a run",
                      s.binaryByte, static_cast<long long>(s.binaryColumn));
        result.outcome = ReadOutcome::unreadable;
        result.line = s.binaryLine;
        return;
    }
    if (s.readError != 0) {
        std::snprintf(result.message, kMessageCapacity, "cannot be read: %s",
                      std::strerror(s.readError));
        result.outcome = ReadOutcome::unreadable;
        result.line = 0;
        return;
    }
    endOfInput(r, report);
}

}  // namespace veldrim::report
