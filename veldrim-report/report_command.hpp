#pragma once

#include <cstdio>

namespace veldrim::report {

// The whole command: reads the command line, then each FILE in turn (in, when
// there is none or for "-"), and writes to out what the options ask for: for
// each file the verdict on its report and, when it holds, the design in plain
// words; or the one file's design in one form. A report that does not hold gets
// its verdict on out in the summary, on err with a form. Every line on err starts
// with "veldrim-report: " and names the file and line where there is one.
// Returns the exit status: 0 when every report holds, 1 when one does not, 2 when
// a file could not be read as a run's output, the picture could not be drawn,
// writing out failed, or the command line is wrong (and 0 for --help and
// --version).
int runReportCommand(int argc, char** argv, std::FILE* in, std::FILE* out, std::FILE* err);

}  // namespace veldrim::report
