#include <cstdio>

#include "console/exact_output.hpp"
#include "veldrim-report/report_command.hpp"

int main(int argc, char** argv) {
    // Standard output's bytes as written, so that the CSV's CRLF line ends stay
    // CRLF on Windows too.
    veldrim::useExactOutput();
    return veldrim::report::runReportCommand(argc, argv, stdin, stdout, stderr);
}
