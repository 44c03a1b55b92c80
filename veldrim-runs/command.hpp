#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace veldrim::runs {

// The whole command: reads the arguments, checks them and what the batch needs
// before anything starts, runs the batch, writes DIR/summary.tsv and DIR/best.txt,
// and prints the table and the command that repeats the best search. Returns the
// exit status: 0 when every search ended by itself, 1 when one failed or a result
// could not be written, 2 for a usage error (nothing started, no folder left), 130
// after Ctrl-C.
int runCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace veldrim::runs
