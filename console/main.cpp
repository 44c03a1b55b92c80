/*
 * Hands control to runProgram and returns its result as exit status.
 */
#include "console/run_sequence.hpp"

int main() { return veldrim::runProgram(); }
