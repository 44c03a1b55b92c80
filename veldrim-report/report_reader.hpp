#pragma once

#include <cstdint>
#include <cstdio>

#include "veldrim-report/saved_report.hpp"

namespace veldrim::report {

// Room for any line of a report: a row line holds at most 100 cells of two
// characters, the row sum's six and 74 concurrences of up to three (428 in all).
// Longer lines may stand outside the report and are passed over.
inline constexpr std::int32_t kLineCapacity = 1024;

// Room for one message, without the file's name.
inline constexpr std::int32_t kMessageCapacity = 320;

// How the reading of a run's output ended.
enum class ReadOutcome {
    whole,       // the last report was read whole; the check may compare its figures
    damaged,     // its lines do not have the shape that its diss line gives: it does not hold
    unreadable,  // no report could be read: cut short, no report, bad cells, binary
    notARun,     // neither the program's banner nor a diss line: empty, or some other file
};

struct ReadResult {
    ReadOutcome outcome;
    std::int64_t line;               // the line that the message names, 0 for none
    char message[kMessageCapacity];  // what was found, in one line; empty when whole
};

// Reads a run's whole output from in, once, one line at a time (LF, CRLF and CR
// line ends alike, blanks at a line's end passed over), and keeps the last report in it: the one
// after the last diss line. Memory stays within the fixed storage of the reader and the report
// whatever the length of the output. Afterwards the report is filled when the outcome is whole;
// otherwise result names the first fault of the last run's lines (or, when the
// input cannot be read, the cause the C library gives).
void readReport(std::FILE* in, SavedReport& report, ReadResult& result);

}  // namespace veldrim::report
